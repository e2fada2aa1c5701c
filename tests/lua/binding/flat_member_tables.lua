-- Every class's flat member tables (what the fast paths behind "__index" and "__newindex" read)
-- hold exactly what the full search finds first: the class's own ".get", ".fn" and ".set", then
-- each base's, depth first in base order, a getter's name hiding a method of that name, up to a
-- class that answers unknown names itself ("__getitem", "__setitem"). The class's own members are
-- its own closures; a base's bound function is the same function bound again for the class.
-- Checked for every class of the engine module, as its first lookup makes them after opening.
local check = require("support.assertions")

local classes = debug.getregistry().SWIG

-- A Lua closure's upvalue by name; a C closure's by position.
local function upvalue(f, wanted)
	for n = 1, 255 do
		local name, value = debug.getupvalue(f, n)
		if name == nil then return nil end
		if name == wanted or n == wanted then return value end
	end
end

-- The flat tables a metatable's fast paths read: methods, getters, setters.
local function flat_tables(mt)
	local index, newindex = rawget(mt, "__index"), rawget(mt, "__newindex")
	local fn, get
	if type(index) == "table" then
		-- A class without attributes reads its method table directly.
		fn, get = index, {}
	else
		fn, get = upvalue(index, "fn"), upvalue(index, "get")
	end
	return fn, get, upvalue(newindex, "set")
end

-- The record a class's bound functions carry (upvalue 2), read from its "__gc".
local function record_of(mt) return upvalue(rawget(mt, "__gc"), 2) end

-- The flat tables by the full search's rule: name -> { value, the metatable it came from }.
local function expected_tables(mt)
	local fn, get, set = {}, {}, {}
	local reading, writing = true, true
	local function claim(source, into, claimed, from)
		for name, value in pairs(source or {}) do
			local taken = type(value) ~= "function"
			for _, t in ipairs(claimed) do taken = taken or t[name] ~= nil end
			if not taken then into[name] = { value, from } end
		end
	end
	local function visit(cls, depth)
		if depth > 32 then return false end
		if reading then
			claim(rawget(cls, ".get"), get, { get, fn }, cls)
			claim(rawget(cls, ".fn"), fn, { get, fn }, cls)
			reading = rawget(cls, "__getitem") == nil
		end
		if writing then
			claim(rawget(cls, ".set"), set, { set }, cls)
			writing = rawget(cls, "__setitem") == nil
		end
		if not reading and not writing then return true end
		for _, base in ipairs(rawget(cls, ".bases")) do
			if visit(base, depth + 1) then return true end
		end
		return false
	end
	visit(mt, 0)
	return fn, get, set
end

local inherited_seen = false

local function compare(mt, class_name, kind, actual, expected)
	for name, entry in pairs(expected) do
		local value, from = entry[1], entry[2]
		local got = rawget(actual, name)
		local what = class_name .. " " .. kind .. " " .. tostring(name)
		if from == mt or type(value) ~= "function" or upvalue(value, 3) ~= nil or
			record_of(from) == nil or upvalue(value, 2) ~= record_of(from) then
			check.equal(rawequal(got, value), true, what .. ": the class's own value")
		else
			inherited_seen = true
			check.equal(type(got), "function", what .. ": bound again")
			check.equal(rawequal(got, value), false, what .. ": a closure of the class")
			check.equal(rawequal(upvalue(got, 1), mt), true, what .. ": over the class's metatable")
			check.equal(upvalue(got, 2), record_of(mt), what .. ": with the class's record")
		end
	end
	for name in pairs(actual) do
		check.equal(expected[name] ~= nil, true, class_name .. " " .. kind .. " " .. tostring(name) .. ": expected")
	end
end

local seen = {}
for class_name, mt in pairs(classes) do
	if type(class_name) == "string" and class_name:sub(1, 1) ~= "." and type(mt) == "table" then
		-- The first lookup makes the flat tables (and may go on to a "__getitem" that refuses it).
		pcall(rawget(mt, "__index"), nil, "")
		local fn, get, set = flat_tables(mt)
		local want_fn, want_get, want_set = expected_tables(mt)
		compare(mt, class_name, "method", fn, want_fn)
		compare(mt, class_name, "getter", get, want_get)
		compare(mt, class_name, "setter", set, want_set)
		seen[class_name] = true
	end
end
check.equal(seen["Vector3"], true, "the engine's classes were checked")
check.equal(inherited_seen, true, "inherited members were checked")
print("Flat member tables follow the full search")

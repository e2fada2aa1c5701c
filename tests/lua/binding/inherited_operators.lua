-- Every class's instance metatable holds, for each inheritable operator it does not define itself,
-- a proxy exactly when one of its direct bases' metatables holds that operator (its own, a proxy
-- of its own, or the default "__tostring" and "__eq" every class gets); a class without bases has
-- no proxy. A class defining none of "__tostring" and "__eq" and having no base with them gets the
-- defaults. Checked for every class of the engine module, as it stands after opening.
local check = require("support.assertions")

local classes = debug.getregistry().SWIG
local inheritable = classes[".library"].inheritable_metamethods

-- What stands under an operator name: nil, "proxy" (upvalues: the name, the class record),
-- "bound" (a function of the class: its metatable, its record) or "default" (no upvalues).
local function kind_of(mt, name)
	local value = rawget(mt, name)
	if value == nil then return nil end
	check.equal(type(value), "function", tostring(name) .. " is a function")
	local _, first = debug.getupvalue(value, 1)
	if first == nil then return "default" end
	if first == name then return "proxy" end
	check.equal(rawequal(first, mt), true, tostring(name) .. ": a function bound for the class")
	return "bound"
end

local counts = { proxy = 0, classes = 0, derived = 0 }
for class_name, mt in pairs(classes) do
	if type(class_name) == "string" and class_name:sub(1, 1) ~= "." and type(mt) == "table" then
		counts.classes = counts.classes + 1
		local bases = rawget(mt, ".bases")
		if #bases > 0 then counts.derived = counts.derived + 1 end
		for name, on in pairs(inheritable) do
			if on then
				local base_has = false
				for _, base in ipairs(bases) do
					base_has = base_has or rawget(base, name) ~= nil
				end
				local kind = kind_of(mt, name)
				local what = class_name .. " " .. name
				if kind == "proxy" then
					counts.proxy = counts.proxy + 1
					local _, record = debug.getupvalue(rawget(mt, name), 2)
					local _, own_record = debug.getupvalue(rawget(mt, "__gc"), 2)
					check.equal(record, own_record, what .. ": a proxy for the class's own record")
					check.equal(base_has, true, what .. ": a proxy only where a base has the operator")
				elseif kind == nil then
					check.equal(base_has, false, what .. ": a base's operator is reached through a proxy")
				elseif kind == "default" then
					check.equal(name == "__tostring" or name == "__eq", true, what .. ": only two defaults")
					check.equal(base_has, false, what .. ": a base's operator wins over the default")
				end
			end
		end
		for _, name in ipairs({ "__tostring", "__eq" }) do
			check.equal(rawget(mt, name) ~= nil, true, class_name .. " " .. name .. " is always present")
		end
	end
end
check.equal(counts.classes > 100 and counts.derived > 50 and counts.proxy > 50, true,
	"the engine's classes, derived ones and proxies were checked")
print("Inherited operators follow the bases")

-- BinaryBlob:WriteFloats against the same values written one by one with WriteFloat: the bytes,
-- the cursor and the data size agree for every kind of table (numbers of every size, numeric and
-- other strings, booleans, holes, keys built backwards, a metatable, a large random table), at
-- every cursor alignment and over data already there.
local check = require("support.assertions")
local Blob = vx.BinaryBlob

-- What lua_tonumber gives: numbers, numeric strings, and 0 for anything else.
local function as_number(v)
	if type(v) == "number" then return v end
	if type(v) == "string" then return tonumber(v) or 0 end
	return 0
end

local function bytes(blob)
	blob:SetCursor(0)
	return blob:ReadUnsignedBytes(blob:GetDataSize())
end

local function backwards(n)
	local t = {}
	for i = n, 1, -1 do t[i] = i / 7 - 3 end
	return t
end

local function random_table(n)
	math.randomseed(49)
	local t = {}
	for i = 1, n do
		local r = math.random(8)
		if r == 1 then t[i] = tostring(math.random(1000))
		elseif r == 2 then t[i] = true
		elseif r == 3 then t[i] = math.random() * 2 ^ math.random(-140, 140)
		else t[i] = (math.random(2000001) - 1000001) / 977 end
	end
	return t
end

local tables = {
	{ name = "numbers", t = { 1, 2.5, -3.75, 0, -0.0, 1e300, -1e300, 1e-300, 1 / 0, -1 / 0, 16777217, 2 ^ 40 } },
	{ name = "strings and others", t = { "3", " 0x10 ", "1e2", "x", "", true, false, {}, print } },
	{ name = "holes", t = { 1, nil, 3, nil, nil, 6 } },
	{ name = "built backwards", t = backwards(300) },
	{ name = "a metatable", t = setmetatable({ 1, nil, 3 }, { __index = function() return 42 end }) },
	{ name = "empty", t = {} },
	{ name = "large and mixed", t = random_table(20000) },
}

check.cases(tables, function(case)
	for _, start in ipairs({ 0, 1, 2, 3, 8193 }) do
		local fast, slow = Blob(), Blob()
		-- Data already there, longer than what the values overwrite for the small tables.
		for _, blob in ipairs({ fast, slow }) do
			for i = 1, 64 do blob:WriteUnsignedByte(i) end
			check.equal(blob:SetCursor(start), 1, case.name .. ": cursor")
		end
		check.equal(fast:WriteFloats(case.t), true, case.name .. ": written")
		for i = 1, #case.t do slow:WriteFloat(as_number(case.t[i])) end
		-- A write of no values still counts the data up to the cursor, as Commit(0) does.
		slow:Commit(0)
		check.equal({ fast:GetCursor(), fast:GetDataSize() }, { slow:GetCursor(), slow:GetDataSize() },
			case.name .. " from " .. start .. ": cursor and size")
		check.equal(bytes(fast), bytes(slow), case.name .. " from " .. start .. ": bytes")
	end
end)
print("WriteFloats writes what WriteFloat writes value by value")

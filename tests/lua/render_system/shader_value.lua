-- The Lua class ShaderValue: four 32-bit words read and written as signed, unsigned or float
-- components, the texture path, and the errors of the calling sequence.
local check = require("support.assertions")

local v = vx.ShaderValue()
check.equal({ v:GetInt4() }, { 0, 0, 0, 0 }, "a new value is zero")
check.equal(v:GetPath(), "", "a new value has no path")

-- Each case writes through one reading and reads back through another.
check.cases({
	{ name = "float 1 as int", set = function() v:SetFloat(1) end, get = function() return v:GetInt() end,
		want = { 1065353216 } },
	{ name = "float 1 as unsigned", set = function() v:SetFloat(1) end, get = function() return v:GetUnsigned() end,
		want = { 1065353216 } },
	{ name = "-1 as unsigned", set = function() v:SetInt(-1) end, get = function() return v:GetUnsigned() end,
		want = { 4294967295 } },
	{ name = "int truncates up", set = function() v:SetInt(2.9) end, get = function() return v:GetInt() end,
		want = { 2 } },
	{ name = "int truncates down", set = function() v:SetInt(-2.9) end, get = function() return v:GetInt() end,
		want = { -2 } },
	{ name = "numeric string", set = function() v:SetInt("7") end, get = function() return v:GetInt() end,
		want = { 7 } },
	{ name = "float narrowed", set = function() v:SetFloat3(0.1, 2, 3) end,
		get = function() return v:GetFloat3() end, want = { 0.10000000149011612, 2, 3 } },
	{ name = "unsigned four", set = function() v:SetUnsigned4(1, 2, 3, 4294967295) end,
		get = function() return v:GetUnsigned4() end, want = { 1, 2, 3, 4294967295 } },
	{ name = "float two", set = function() v:SetFloat2(0.5, -0.25) end, get = function() return v:GetFloat2() end,
		want = { 0.5, -0.25 } },
	{ name = "int three", set = function() v:SetInt3(-1, 0, 1) end, get = function() return v:GetInt3() end,
		want = { -1, 0, 1 } },
	{ name = "unsigned two and three", set = function() v:SetUnsigned3(7, 8, 9) end,
		get = function() return v:GetUnsigned2() end, want = { 7, 8 } },
	{ name = "float four", set = function() v:SetFloat4(1, 2, 3, 4) end, get = function() return v:GetFloat4() end,
		want = { 1, 2, 3, 4 } },
	{ name = "int two leaves the rest", set = function() v:SetInt4(1, 2, 3, 4); v:SetInt2(5, 6) end,
		get = function() return v:GetInt4() end, want = { 5, 6, 3, 4 } },
	{ name = "path from a number", set = function() v:SetPath(3) end, get = function() return v:GetPath() end,
		want = { "3" } },
	{ name = "nil empties the path", set = function() v:SetPath("a.png"); v:SetPath(nil) end,
		get = function() return v:GetPath() end, want = { "" } },
}, function(case)
	case.set()
	check.equal({ case.get() }, case.want, case.name)
end)

v:SetInt(-1)
local f = v:GetFloat()
check.equal(f ~= f, true, "all bits set read as a float is a NaN")

-- A negative or NaN component of an unsigned write changes nothing.
v:SetUnsigned2(11, 12)
check.raises("number must not be negative", v.SetUnsigned2, v, 1, -1)
check.raises("number must not be negative", v.SetUnsigned2, v, 0 / 0, 1)
check.equal({ v:GetUnsigned2() }, { 11, 12 }, "unchanged after a refused write")

local Q = "vx::core::ShaderValue::"
check.cases({
	{ function() return vx.ShaderValue(1) end, "Error in " .. Q .. "ShaderValue expected 0..0 args, got 1" },
	{ function() return v:SetInt4(1, 2, 3) end, "Error in " .. Q .. "SetInt4 expected 5..5 args, got 4" },
	{ function() return v.GetFloat(vx.Vector3()) end,
		"Error in ShaderValue_GetFloat (arg 1), expected 'vx::core::ShaderValue *' got 'vx::Vector3 *'" },
	{ function() return v.GetInt(nil) end, "(arg 1), expected 'vx::core::ShaderValue" },
	{ function() return v:SetFloat({}) end, "Error in " .. Q .. "SetFloat (arg 2), expected 'float' got 'table'" },
	{ function() return v:SetUnsigned("x") end, "Error in " .. Q .. "SetUnsigned (arg 2), expected 'uint' got 'string'" },
	{ function() return v:SetPath({}) end, "Error in " .. Q .. "SetPath (arg 2), expected 'char const *' got 'table'" },
}, function(case)
	check.raises(case[2], case[1])
end)

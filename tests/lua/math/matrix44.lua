-- The Lua classes Matrix44, Frustum, FrustumPlanes and the math arrays: rows and columns, the
-- inverse, the engine's identity, the bare constructors, and the errors of each member.
local check = require("support.assertions")
local M, V4 = vx.Matrix44, vx.Vector4

local function xyzw(v) return { x = v.x, y = v.y, z = v.z, w = v.w } end
local function row(m, i) return xyzw(m:GetRow(i)) end
local function column(m, i) return xyzw(m:GetColumn(i)) end
local function v(x, y, z, w) return { x = x, y = y, z = z, w = w } end

-- Set fills rows; columns are the contiguous groups
local m = M()
check.equal(row(m, 0), v(0, 0, 0, 0), "a new matrix is zero")
m:Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)
check.cases({
	{ row, 0, v(1, 2, 3, 4) }, { row, 3, v(13, 14, 15, 16) }, { row, 1.9, v(5, 6, 7, 8) },
	{ column, 0, v(1, 5, 9, 13) }, { column, 3, v(4, 8, 12, 16) }, { column, "2", v(3, 7, 11, 15) },
}, function(case) check.equal(case[1](m, case[2]), case[3]) end)
m:SetRow(1, { 1, 2, 3 })
check.equal(row(m, 1), v(1, 2, 3, 1), "a table of three sets w to 1")
m:SetColumn(2, V4(1, 2, 3, 4))
check.equal(column(m, 2), v(1, 2, 3, 4))
m:SetRow(3, { 9, 8, 7, 6 })
check.equal(row(m, 3), v(9, 8, 7, 6))

-- Inverse
local diagonal = M()
diagonal:Set(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1)
local out = M()
check.equal(diagonal:Inverse(out), true)
check.equal({ row(out, 0).x, row(out, 1).y, row(out, 2).z, row(out, 3).w }, { 0.5, 0.25, 0.125, 1 })
local singular = M()
singular:Set(1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 1, 1, 1, 1)
check.equal(singular:Inverse(out), false, "a zero row has no inverse")
local projection = vx.ComputePerspectiveProjectionMatrix(0.1, 100, 1.5, vx.Vector2(1.5, 1))
check.equal(projection:Inverse(out), true)
local back = M()
check.equal(out:Inverse(back), true)
for i = 0, 3 do check.near(row(back, i), row(projection, i), "inverse of the inverse row " .. i, 1e-4) end

-- The identity: the engine's own object, never changed by a script
check.equal(row(M.Identity, 0), v(1, 0, 0, 0))
check.equal(row(M.Identity, 3), v(0, 0, 0, 1), "a true identity")
check.equal(row(vx.Matrix44_Identity, 2), v(0, 0, 1, 0))
check.equal(M.Identity:Inverse(out), true)
check.equal(row(out, 3), v(0, 0, 0, 1))
check.raises_exactly("This variable is immutable", function() M.Identity = M() end)
check.raises_exactly("This variable is immutable", function() vx.Matrix44_Identity = M() end)
local constant = M.Identity
check.cases({
	function() constant:Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) end,
	function() constant:SetRow(0, { 5, 5, 5 }) end,
	function() constant:SetColumn(0, { 5, 5, 5 }) end,
}, function(write) check.raises_exactly("This variable is immutable", write) end)
check.equal(row(M.Identity, 0), v(1, 0, 0, 0), "the identity is unchanged")

-- Results are copies
local r = m:GetRow(0)
r.x = 99
check.equal(row(m, 0).x, 1)

-- Frusta, planes and the arrays: bare constructors that take nothing
check.equal(type(vx.Frustum()), "userdata")
local planes = vx.FrustumPlanes()
check.equal(vx.ClassifyPoint(planes, 1, { 5, 5, 5 }), vx.Inside, "zero planes leave every point inside")
for _, name in ipairs({ "ColorArray", "Vector2Array", "Vector3Array", "Vector4Array", "Matrix4Array", "MinMaxArray" }) do
	check.equal(type(vx[name]()), "userdata", name)
end

-- Errors
local arrays = {
	{ "Vector3Array", "vx::array< vx::Vector3 >::array" }, { "ColorArray", "vx::array< vx::Color >::array" },
	{ "Vector2Array", "vx::array< vx::Vector2 >::array" }, { "Vector4Array", "vx::array< vx::Vector4 >::array" },
	{ "Matrix4Array", "vx::array< vx::Matrix4 >::array" }, { "MinMaxArray", "vx::array< vx::MinMax >::array" },
	{ "Frustum", "vx::Frustum::Frustum" }, { "FrustumPlanes", "vx::FrustumPlanes::FrustumPlanes" },
	{ "Matrix44", "vx::Matrix44::Matrix44" },
}
for _, case in ipairs(arrays) do
	check.raises_exactly("Error in " .. case[2] .. " expected 0..0 args, got 1", function() return vx[case[1]](5) end)
end
check.cases({
	{ "Set count", function() return m:Set(1, 2, 3) end, "Error in vx::Matrix44::Set expected 17..17 args, got 4" },
	{ "GetRow count", function() return m:GetRow() end, "Error in vx::Matrix44::GetRow expected 2..2 args, got 1" },
	{ "SetColumn count", function() return m:SetColumn(1) end,
		"Error in vx::Matrix44::SetColumn expected 3..3 args, got 2" },
	{ "Inverse count", function() return m:Inverse() end, "Error in vx::Matrix44::Inverse expected 2..2 args, got 1" },
	{ "Set number", function() return m:Set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, "x") end,
		"Error in vx::Matrix44::Set (arg 17), expected 'float' got 'string'" },
	{ "index type", function() return m:GetRow({}) end,
		"Error in vx::Matrix44::GetRow (arg 2), expected 'uint' got 'table'" },
	{ "negative index", function() return m:GetRow(-1) end, "number must not be negative" },
	{ "index above 3", function() return m:GetColumn(4) end, "index 4 out of range 0..3" },
	{ "set index above 3", function() return m:SetRow(2 ^ 40, { 1, 2, 3 }) end, "index 4294967295 out of range 0..3" },
	{ "vector", function() return m:SetRow(0, { 1, 2 }) end,
		"Error in Matrix44_SetRow (arg 3), expected 'vx::Vector4 const &' got 'table'" },
	{ "out type", function() return m:Inverse({}) end,
		"Error in vx::Matrix44::Inverse (arg 2), expected 'vx::Matrix44 &' got 'table'" },
	{ "out class", function() return m:Inverse(vx.Matrix4()) end,
		"Error in Matrix44_Inverse (arg 2), expected 'vx::Matrix44 *' got 'vx::Matrix4 *'" },
	{ "nil object", function() return m.GetRow(nil, 0) end,
		"Error in vx::Matrix44::GetRow (arg 1), expected 'vx::Matrix44 const *' got 'nil'" },
	{ "nil in-place object", function() return m.SetRow(nil, 0, { 1, 2, 3 }) end,
		"Error in vx::Matrix44::SetRow (arg 1), expected 'vx::Matrix44 *' got 'nil'" },
	{ "another class", function() return m.GetRow(vx.Matrix4(), 0) end,
		"Error in Matrix44_GetRow (arg 1), expected 'vx::Matrix44 *' got 'vx::Matrix4 *'" },
}, function(case) check.raises_exactly(case[3], case[2]) end)
print("Matrix44, frusta and math arrays bind their members")

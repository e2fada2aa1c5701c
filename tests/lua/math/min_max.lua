-- The Lua class MinMax: construction, the corner attributes and their aliases, the inline
-- members, growing, inside and overlap tests, the transform, and the errors of each member.
local check = require("support.assertions")
local B, V3, M4 = vx.MinMax, vx.Vector3, vx.Matrix4

local function xyz(v) return { x = v.x, y = v.y, z = v.z } end
local function corners(b) return { xyz(b.mn), xyz(b.mx) } end
local function same_box(b, mn, mx, what)
	check.equal(xyz(b.mn), { x = mn[1], y = mn[2], z = mn[3] }, (what or "box") .. " mn")
	check.equal(xyz(b.mx), { x = mx[1], y = mx[2], z = mx[3] }, (what or "box") .. " mx")
end

-- Construction and the inline members
local empty = B()
same_box(empty, { 0, 0, 0 }, { 0, 0, 0 }, "MinMax()")
check.equal(empty:GetArea(), 0)
local b = B(V3(0, 0, 0), { 2, 3, 4 })
check.equal(b:GetArea(), 24)
check.equal(xyz(b:GetCenter()), { x = 1, y = 1.5, z = 2 })
check.cases({
	{ "GetMin", vx.AxisX, 0 }, { "GetMin", vx.AxisY, 0 }, { "GetMin", vx.AxisZ, 0 },
	{ "GetMax", vx.AxisX, 2 }, { "GetMax", vx.AxisY, 3 }, { "GetMax", vx.AxisZ, 4 },
	{ "GetMax", 1.9, 3 }, { "GetMin", "2", 0 },
}, function(case) check.equal(b[case[1]](b, case[2]), case[3], case[1] .. " " .. tostring(case[2])) end)

-- Attributes: reads refer into the box, writes copy a vector or a table
local c = B({ 0, 0, 0 }, { 2, 3, 4 })
c.mn.x = 5
check.equal(c:GetMin(vx.AxisX), 5, "written through the alias")
local top = c.mx
c:Reset()
check.equal(xyz(top), { x = 0, y = 0, z = 0 }, "the alias follows Reset")
c.mx = { 7, 8, 9 }
check.equal(xyz(top), { x = 7, y = 8, z = 9 }, "written from a table")
local source = V3(1, 1, 1)
c.mn = source
source.x = 100
check.equal(c.mn.x, 1, "the write copied the vector")
-- An alias keeps its box alive after the script lets go of the box
local alias = B({ 1, 2, 3 }, { 4, 5, 6 }).mx
collectgarbage()
collectgarbage()
check.equal(xyz(alias), { x = 4, y = 5, z = 6 }, "the alias outlives its last name")

-- Set, SetFromPositionSize, Reset
local d = B()
d:Set({ 3, 3, 3 }, V3(1, 1, 1))
same_box(d, { 3, 3, 3 }, { 1, 1, 1 }, "Set keeps what it is given")
check.equal(d:GetArea(), -8, "an inverted box has a negative volume")
d:SetFromPositionSize({ 1, 2, 3 }, { 2, 4, 6 })
same_box(d, { 0, 0, 0 }, { 2, 4, 6 }, "from position and size")
d:Reset()
same_box(d, { 0, 0, 0 }, { 0, 0, 0 }, "Reset")

-- Grow by a point (a vector or a table) or by a box
local g = B({ 0, 0, 0 }, { 1, 1, 1 })
g:Grow({ 0.5, 0.5, 0.5 })
same_box(g, { 0, 0, 0 }, { 1, 1, 1 }, "a point inside changes nothing")
g:Grow(V3(-1, 2, 0.5))
same_box(g, { -1, 0, 0 }, { 1, 2, 1 }, "grown by a point")
g:Grow(B({ 0, -3, 0 }, { 0, 0, 5 }))
same_box(g, { -1, -3, 0 }, { 1, 2, 5 }, "grown by a box")

-- Inside and overlap
local box = B({ 0, 0, 0 }, { 2, 3, 4 })
check.cases({
	{ { 0, 0, 0 }, true }, { { 2, 3, 4 }, true }, { { 1, 1, 1 }, true }, { { 2.001, 1, 1 }, false },
	{ V3(1, -0.1, 1), false }, { { 1, 1, 4.5 }, false },
}, function(case) check.equal(box:IsInside(case[1]), case[2]) end)
local touching = B({ 2, 0, 0 }, { 3, 3, 4 })
local apart_on_y = B({ 1, 5, 0 }, { 3, 6, 4 })
check.cases({
	{ touching, nil, true }, { apart_on_y, nil, false }, { apart_on_y, vx.AxisNone, false },
	{ apart_on_y, vx.AxisX, true }, { apart_on_y, vx.AxisY, false }, { apart_on_y, vx.AxisZ, true },
	{ B({ 2.5, 0, 0 }, { 3, 1, 1 }), vx.AxisX, false },
}, function(case)
	local result
	if case[2] then result = box:TestOverlap(case[1], case[2]) else result = box:TestOverlap(case[1]) end
	check.equal(result, case[3])
end)

-- Transformed: the box around the transformed box
same_box(box:Transformed(M4.Identity), { 0, 0, 0 }, { 2, 3, 4 }, "by the identity")
same_box(box:Transformed(M4.TranslationMatrix({ 1, -1, 2 })), { 1, -1, 2 }, { 3, 2, 6 }, "by a translation")
same_box(box:Transformed(M4.ScaleMatrix({ -1, 2, 1 })), { -2, 0, 0 }, { 0, 6, 4 }, "by a mirror and a scale")
check.equal(box:Transformed(M4.Identity) == box, true)

-- Equality: exact, box against box
check.equal(B({ 1, 2, 3 }, { 4, 5, 6 }) == B({ 1, 2, 3 }, { 4, 5, 6 }), true)
check.equal(B({ 1, 2, 3 }, { 4, 5, 6 }) == B({ 1, 2, 3 }, { 4, 5, 6.0001 }), false)
check.equal(B({ 0 / 0, 0, 0 }, { 0, 0, 0 }) == B({ 0 / 0, 0, 0 }, { 0, 0, 0 }), false, "NaN equals nothing")
check.equal(box == V3(), false)

-- Results are new objects
local center = box:GetCenter()
center.x = 50
check.equal(box:GetCenter().x, 1)
local moved = box:Transformed(M4.Identity)
moved.mn.x = -9
check.equal(box.mn.x, 0)

-- Errors
local grow = "Wrong arguments for overloaded function 'MinMax_Grow'\n  Possible C/C++ prototypes are:\n" ..
	"    vx::MinMax::Grow(vx::MinMax const &)\n    vx::MinMax::Grow(vx::Vector3 const &)\n"
local overlap = "Wrong arguments for overloaded function 'MinMax_TestOverlap'\n  Possible C/C++ prototypes are:\n" ..
	"    vx::MinMax::TestOverlap(vx::MinMax const &,vx::math::Axis) const\n" ..
	"    vx::MinMax::TestOverlap(vx::MinMax const &) const\n"
local new = "Wrong arguments for overloaded function 'new_MinMax'\n  Possible C/C++ prototypes are:\n" ..
	"    vx::MinMax::MinMax()\n    vx::MinMax::MinMax(vx::Vector3 const &,vx::Vector3 const &)\n"
check.cases({
	{ "constructor count", function() return B({ 1, 2, 3 }) end, new },
	{ "constructor vector", function() return B({ 1, 2 }, { 1, 2, 3 }) end,
		"Error in new_MinMax (arg 1), expected 'vx::Vector3 const &' got 'table'" },
	{ "GetArea count", function() return box:GetArea(1) end, "Error in vx::MinMax::GetArea expected 1..1 args, got 2" },
	{ "Set count", function() return box:Set({ 1, 2, 3 }) end, "Error in vx::MinMax::Set expected 3..3 args, got 2" },
	{ "eq count", function() return box.__eq(box) end, "Error in vx::MinMax::operator == expected 2..2 args, got 1" },
	{ "mn read count", function() return getmetatable(box)[".get"].mn() end,
		"Error in vx::MinMax::mn expected 1..1 args, got 0" },
	{ "Grow count", function() return box:Grow() end, grow },
	{ "TestOverlap count", function() return box:TestOverlap() end, overlap },
	{ "axis type", function() return box:GetMin("x") end,
		"Error in vx::MinMax::GetMin (arg 2), expected 'vx::math::Axis' got 'string'" },
	{ "axis out of range", function() return box:GetMax(3) end, "axis 3 out of range 0..2" },
	{ "negative axis", function() return box:GetMin(-1) end, "axis -1 out of range 0..2" },
	{ "overlap axis out of range", function() return box:TestOverlap(box, 4) end, "axis 4 out of range 0..3" },
	{ "overlap axis type", function() return box:TestOverlap(box, {}) end,
		"Error in vx::MinMax::TestOverlap (arg 3), expected 'vx::math::Axis' got 'table'" },
	{ "other box type", function() return box:TestOverlap({}) end,
		"Error in vx::MinMax::TestOverlap (arg 2), expected 'vx::MinMax const &' got 'table'" },
	{ "matrix type", function() return box:Transformed(1) end,
		"Error in vx::MinMax::Transformed (arg 2), expected 'vx::Matrix4 const &' got 'number'" },
	{ "matrix class", function() return box:Transformed(box) end,
		"Error in MinMax_Transformed (arg 2), expected 'vx::Matrix4 *' got 'vx::MinMax *'" },
	{ "point", function() return box:IsInside({ 1 }) end,
		"Error in MinMax_IsInside (arg 2), expected 'vx::Vector3 const &' got 'table'" },
	{ "grow point", function() return box:Grow(true) end,
		"Error in MinMax_Grow (arg 2), expected 'vx::Vector3 const &' got 'boolean'" },
	{ "nil object", function() return box.GetArea(nil) end,
		"Error in vx::MinMax::GetArea (arg 1), expected 'vx::MinMax const *' got 'nil'" },
	{ "nil in-place object", function() return box.Reset(nil) end,
		"Error in vx::MinMax::Reset (arg 1), expected 'vx::MinMax *' got 'nil'" },
	{ "object of another class", function() return box.GetArea(V3()) end,
		"Error in MinMax_GetArea (arg 1), expected 'vx::MinMax *' got 'vx::Vector3 *'" },
	{ "eq with a number on the left", function() return box.__eq(1, box) end,
		"Error in vx::MinMax::operator == (arg 1), expected 'vx::MinMax const *' got 'number'" },
	{ "mn write", function() box.mn = 5 end, "Error in MinMax_mn_set (arg 2), expected 'vx::Vector3 *' got 'number'" },
	{ "mx write", function() box.mx = { 1, 2 } end,
		"Error in MinMax_mx_set (arg 2), expected 'vx::Vector3 *' got 'table'" },
}, function(case) check.raises_exactly(case[3], case[2]) end)
print("MinMax binds its members")

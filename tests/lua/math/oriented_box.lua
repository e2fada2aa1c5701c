-- The Lua class OBB: the constructor forms, the attributes and their aliases, the transforms,
-- and the errors of each member.
local check = require("support.assertions")
local OBB, V3, M3, M4 = vx.OBB, vx.Vector3, vx.Matrix3, vx.Matrix4

local function xyz(v) return { x = v.x, y = v.y, z = v.z } end
local function v(x, y, z) return { x = x, y = y, z = z } end
local function axes(m) return { xyz(m:GetX()), xyz(m:GetY()), xyz(m:GetZ()) } end
local function same_axes(m, expected, what)
	local actual = axes(m)
	for i = 1, 3 do check.near(actual[i], expected[i], what, 1e-6) end
end
local unit = { v(1, 0, 0), v(0, 1, 0), v(0, 0, 1) }

-- Constructors
local b = OBB({ 1, 2, 3 }, { 2, 2, 2 })
check.equal(b.position.x, 1)
check.equal(xyz(b.scale), v(2, 2, 2))
check.equal(xyz(b.rotation:GetX()), v(1, 0, 0))
same_axes(OBB().rotation, unit, "OBB()")
check.equal(xyz(OBB().position), v(0, 0, 0), "an unset position is zero")
same_axes(OBB({ 0, 0, 0 }, { 1, 1, 1 }, nil).rotation, unit, "nil rotation")
local turn = M3.RotationMatrixZAxis(1)
local turned = OBB(V3(0, 0, 0), { 1, 1, 1 }, turn)
same_axes(turned.rotation, axes(turn), "given rotation")
turn:SetX({ 9, 9, 9 })
same_axes(turned.rotation, axes(M3.RotationMatrixZAxis(1)), "the rotation was copied")

-- Attributes: reads refer into the box, writes copy
b.position.x = 5
check.equal(b.position.x, 5)
local p = b.scale
p.y = 7
check.equal(b.scale.y, 7)
b.position = { 4, 5, 6 }
check.equal(xyz(b.position), v(4, 5, 6))
b.scale = V3(1, 2, 3)
check.equal(xyz(p), v(1, 2, 3), "the alias sees the write")
local r = M3.RotationMatrixZAxis(1)
b.rotation = r
r:SetX({ 0, 0, 0 })
same_axes(b.rotation, axes(M3.RotationMatrixZAxis(1)), "rotation written by copy")
local alias = OBB({ 1, 1, 1 }, { 3, 3, 3 }).scale
collectgarbage()
collectgarbage()
check.equal(xyz(alias), v(3, 3, 3), "the alias keeps its box alive")

-- Transform and Transformed
local box = OBB({ 1, 2, 3 }, { 2, 2, 2 })
local moved = box:Transformed(M4.TranslationMatrix({ 1, 0, 0 }))
check.equal(xyz(moved.position), v(2, 2, 3))
check.equal(xyz(box.position), v(1, 2, 3), "Transformed leaves the box alone")
box:Transform(M4.TranslationMatrix({ 1, 0, 0 }))
check.equal(xyz(box.position), v(2, 2, 3))
box:Transform(M4.ScaleMatrix({ 2, 2, 2 }))
check.equal(xyz(box.position), v(4, 4, 6))
check.equal(xyz(box.scale), v(2, 2, 2), "the scale stays")
same_axes(box.rotation, { v(2, 0, 0), v(0, 2, 0), v(0, 0, 2) }, "the scaling goes into the rotation")
local spun = OBB({ 1, 0, 0 }, { 1, 1, 1 }):Transformed(M4.RotationMatrix({ 0, 0, math.pi / 2 }))
check.near(xyz(spun.position), v(0, 1, 0), "rotated position", 1e-6)

-- Conversions with MinMax
local from = vx.OBBFromMinMax(vx.MinMax({ 0, 0, 0 }, { 2, 4, 6 }))
check.equal(xyz(from.position), v(1, 2, 3))
check.equal(xyz(from.scale), v(2, 4, 6))
local around = vx.MinMaxFromOBB(from)
check.equal(xyz(around.mn), v(0, 0, 0))
check.equal(xyz(around.mx), v(2, 4, 6))

-- Errors
local new = "Wrong arguments for overloaded function 'new_OBB'\n  Possible C/C++ prototypes are:\n" ..
	"    vx::OBB::OBB()\n    vx::OBB::OBB(vx::Vector3 const &,vx::Vector3 const &,vx::Matrix3 const *)\n" ..
	"    vx::OBB::OBB(vx::Vector3 const &,vx::Vector3 const &)\n"
check.cases({
	{ "one argument", function() return OBB({ 1, 2, 3 }) end, new },
	{ "four arguments", function() return OBB({ 1, 2, 3 }, { 1, 1, 1 }, nil, 1) end, new },
	{ "vector", function() return OBB({ 1, 2 }, { 1, 1, 1 }) end,
		"Error in new_OBB (arg 1), expected 'vx::Vector3 const &' got 'table'" },
	{ "rotation type", function() return OBB({ 1, 2, 3 }, { 1, 1, 1 }, 5) end,
		"Error in vx::OBB::OBB (arg 3), expected 'vx::Matrix3 const *' got 'number'" },
	{ "rotation class", function() return OBB({ 1, 2, 3 }, { 1, 1, 1 }, M4()) end,
		"Error in new_OBB (arg 3), expected 'vx::Matrix3 *' got 'vx::Matrix4 *'" },
	{ "Transform count", function() return b:Transform() end, "Error in vx::OBB::Transform expected 2..2 args, got 1" },
	{ "Transformed count", function() return b:Transformed(M4(), 1) end,
		"Error in vx::OBB::Transformed expected 2..2 args, got 3" },
	{ "matrix type", function() return b:Transform({}) end,
		"Error in vx::OBB::Transform (arg 2), expected 'vx::Matrix4 const &' got 'table'" },
	{ "matrix class", function() return b:Transformed(M3()) end,
		"Error in OBB_Transformed (arg 2), expected 'vx::Matrix4 *' got 'vx::Matrix3 *'" },
	{ "nil object", function() return b.Transformed(nil, M4()) end,
		"Error in vx::OBB::Transformed (arg 1), expected 'vx::OBB const *' got 'nil'" },
	{ "nil in-place object", function() return b.Transform(nil, M4()) end,
		"Error in vx::OBB::Transform (arg 1), expected 'vx::OBB *' got 'nil'" },
	{ "position write", function() b.position = 1 end,
		"Error in OBB_position_set (arg 2), expected 'vx::Vector3 *' got 'number'" },
	{ "scale write", function() b.scale = { 1 } end,
		"Error in OBB_scale_set (arg 2), expected 'vx::Vector3 *' got 'table'" },
	{ "rotation write", function() b.rotation = M4() end,
		"Error in OBB_rotation_set (arg 2), expected 'vx::Matrix3 *' got 'vx::Matrix4 *'" },
	{ "rotation write nil", function() b.rotation = nil end,
		"Error in vx::OBB::rotation (arg 2), expected 'vx::Matrix3 *' got 'nil'" },
}, function(case) check.raises_exactly(case[3], case[2]) end)
print("OBB binds its members")

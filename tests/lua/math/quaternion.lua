-- The Lua class Quaternion: construction, components, operators, conversions to and from angles
-- and matrices, interpolation, and the errors each refuses wrong arguments with.
local check = require("support.assertions")
local Q, V = vx.Quaternion, vx.Vector3
local inf = math.huge
local half_pi = math.pi / 2
local r = math.sqrt(0.5)

local function xyzw(q) return { x = q.x, y = q.y, z = q.z, w = q.w } end
local function same(q, x, y, z, w, what) check.near(q, { x = x, y = y, z = z, w = w }, what) end

-- Constructors
check.cases({
	{ name = "none", make = function() return Q() end, 0, 0, 0, 1 },
	{ name = "x", make = function() return Q(0.5) end, 0.5, 0, 0, 1 },
	{ name = "x, y", make = function() return Q(1, 2) end, 1, 2, 0, 1 },
	{ name = "x, y, z", make = function() return Q(1, 2, 3) end, 1, 2, 3, 1 },
	{ name = "four", make = function() return Q(1, 2, 3, 4) end, 1, 2, 3, 4 },
	{ name = "numeric string", make = function() return Q("2") end, 2, 0, 0, 1 },
	{ name = "copy", make = function() return Q(Q(1, 2, 3, 4)) end, 1, 2, 3, 4 },
}, function(case) check.equal(xyzw(case.make()), { x = case[1], y = case[2], z = case[3], w = case[4] }) end)

check.cases({
	{ name = "five", call = function() return Q(1, 2, 3, 4, 5) end,
		message = "Wrong arguments for overloaded function 'new_Quaternion'\n  Possible C/C++ prototypes are:\n" ..
			"    vx::Quaternion::Quaternion(float,float,float,float)\n" ..
			"    vx::Quaternion::Quaternion(float,float,float)\n" ..
			"    vx::Quaternion::Quaternion(float,float)\n" ..
			"    vx::Quaternion::Quaternion(float)\n" ..
			"    vx::Quaternion::Quaternion()\n" ..
			"    vx::Quaternion::Quaternion(vx::Quaternion const &)\n" },
	{ name = "other class", call = function() return Q(V()) end,
		message = "Error in vx::Quaternion::Quaternion (arg 1), expected 'float' got 'vx::Vector3 *'" },
	{ name = "table", call = function() return Q({}) end,
		message = "Error in vx::Quaternion::Quaternion (arg 1), expected 'float' got 'table'" },
	{ name = "text", call = function() return Q(1, "x") end,
		message = "Error in vx::Quaternion::Quaternion (arg 2), expected 'float' got 'string'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Components
local q = Q()
q.x, q.y, q.z, q.w = "1.5", 2, 3, 4
check.equal(xyzw(q), { x = 1.5, y = 2, z = 3, w = 4 })
q.x = 1 / 3
check.equal(q.x, 0.3333333432674408, "a component keeps single precision")
check.raises_exactly("Error in vx::Quaternion::x (arg 2), expected 'float' got 'table'", function() q.x = {} end)
check.raises_exactly("Error in vx::Quaternion::w (arg 2), expected 'float' got 'boolean'", function() q.w = true end)

-- Operators
local a, b = Q(1, 2, 3, 4), Q(0.5, -1, 2, 1)
check.cases({
	{ name = "add", value = function() return a + b end, 1.5, 1, 5, 5 },
	{ name = "add number", value = function() return a + 1 end, 2, 3, 4, 5 },
	{ name = "sub", value = function() return a - a end, 0, 0, 0, 0 },
	{ name = "sub number", value = function() return a - "1" end, 0, 1, 2, 3 },
	{ name = "mul number", value = function() return a * 2 end, 2, 4, 6, 8 },
	{ name = "div number", value = function() return a / 4 end, 0.25, 0.5, 0.75, 1 },
	{ name = "div by zero", value = function() return a / 0 end, inf, inf, inf, inf },
	-- Hamilton products of the unit quaternions: i·j = k, j·i = −k
	{ name = "i times j", value = function() return Q(1, 0, 0, 0) * Q(0, 1, 0, 0) end, 0, 0, 1, 0 },
	{ name = "j times i", value = function() return Q(0, 1, 0, 0) * Q(1, 0, 0, 0) end, 0, 0, -1, 0 },
	{ name = "product", value = function() return a * b end,
		4 * 0.5 + 1 * 1 + 2 * 2 - 3 * -1, 4 * -1 + 2 * 1 + 3 * 0.5 - 1 * 2, 4 * 2 + 3 * 1 + 1 * -1 - 2 * 0.5,
		4 * 1 - (1 * 0.5 + 2 * -1 + 3 * 2) },
	{ name = "identity product", value = function() return a * Q() end, 1, 2, 3, 4 },
	{ name = "operator as method", value = function() return a:__add(b) end, 1.5, 1, 5, 5 },
}, function(case)
	same(case.value(), case[1], case[2], case[3], case[4])
	check.equal(xyzw(a), { x = 1, y = 2, z = 3, w = 4 }, "the left operand is unchanged")
end)

-- Identity comparison only
check.equal(a == Q(a), false, "equal values in two objects")
check.equal(a == a, true, "an object with itself")
check.raises("attempt to perform arithmetic", function() return -a end)

local function operator_prototypes(symbol, sign)
	return "Wrong arguments for overloaded function '" .. symbol .. "'\n  Possible C/C++ prototypes are:\n" ..
		"    vx::Quaternion::operator " .. sign .. "(vx::Quaternion const &) const\n" ..
		"    vx::Quaternion::operator " .. sign .. "(float) const\n"
end
check.cases({
	{ name = "number on the left", call = function() return 1 + a end,
		message = "Error in vx::Quaternion::operator + (arg 1), expected 'vx::Quaternion const *' got 'number'" },
	{ name = "divide by a quaternion", call = function() return a / b end,
		message = "Error in vx::Quaternion::operator / (arg 2), expected 'float' got 'vx::Quaternion *'" },
	{ name = "times a vector", call = function() return a * V() end,
		message = "Error in vx::Quaternion::operator * (arg 2), expected 'float' got 'vx::Vector3 *'" },
	{ name = "minus a table", call = function() return a - {} end,
		message = "Error in vx::Quaternion::operator - (arg 2), expected 'float' got 'table'" },
	{ name = "div count", call = function() return a:__div() end,
		message = "Error in vx::Quaternion::operator / expected 2..2 args, got 1" },
	{ name = "add count", call = function() return a:__add() end, message = operator_prototypes("Quaternion___add", "+") },
	{ name = "sub count", call = function() return a:__sub(1, 2) end, message = operator_prototypes("Quaternion___sub", "-") },
	{ name = "mul count", call = function() return a.__mul() end, message = operator_prototypes("Quaternion___mul", "*") },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Members
check.cases({
	{ name = "Dot", value = function() return a:Dot(b) end, expected = 0.5 - 2 + 6 + 4 },
	{ name = "Distance", value = function() return Q.Distance(Q(0, 0, 0, 0), Q(1, 1, 1, 1)) end, expected = 2 },
	{ name = "Distance module", value = function() return vx.Quaternion_Distance(Q(), Q(0, 0, 3, -3)) end, expected = 5 },
}, function(case) check.equal(case.value(), case.expected) end)

local turn_z = Q.FromAxisAngle(half_pi, V(0, 0, 1))
check.cases({
	{ name = "Normalized", value = function() return Q(0, 0, 3, 4):Normalized() end, 0, 0, 0.6, 0.8 },
	-- the engine's answer for a quaternion without direction: the identity
	{ name = "Normalized zero", value = function() return Q(0, 0, 0, 0):Normalized() end, 0, 0, 0, 1 },
	{ name = "Normalized NaN", value = function() return Q(0 / 0, 0, 0, 0):Normalized() end, 0, 0, 0, 1 },
	{ name = "Inversed", value = function() return Q(0, 0, 0, 2):Inversed() end, 0, 0, 0, 0.5 },
	{ name = "Inversed conjugate", value = function() return Q(1, 1, 1, 1):Inversed() end, -0.25, -0.25, -0.25, 0.25 },
	{ name = "Inversed zero", value = function() return Q(0, 0, 0, 0):Inversed() end, 0, 0, 0, 0 },
	{ name = "FromAxisAngle", value = function() return turn_z end, 0, 0, r, r },
	{ name = "FromAxisAngle table", value = function() return Q.FromAxisAngle(math.pi, { 2, 0, 0 }) end, 1, 0, 0, 0 },
	{ name = "FromEuler", value = function() return Q.FromEuler(0, 0, half_pi) end, 0, 0, r, r },
	{ name = "FromEuler order", value = function() return vx.Quaternion_FromEuler(half_pi, 0, 0, 0) end, r, 0, 0, r },
	{ name = "LookAt ahead", value = function() return Q.LookAt(V(0, 0, 1)) end, 0, 0, 0, 1 },
	{ name = "LookAt table", value = function() return Q.LookAt({ 0, 0, 5 }) end, 0, 0, 0, 1 },
	{ name = "Slerp start", value = function() return Q.Slerp(0, Q(), turn_z) end, 0, 0, 0, 1 },
	{ name = "Slerp end", value = function() return Q.Slerp(1, Q(), turn_z) end, 0, 0, r, r },
	{ name = "Slerp half", value = function() return Q.Slerp(0.5, Q(), turn_z) end, 0, 0, math.sin(math.pi / 8), math.cos(math.pi / 8) },
	{ name = "Slerp shorter arc", value = function() return vx.Quaternion_Slerp(1, Q(), Q(0, 0, 0, -1)) end, 0, 0, 0, 1 },
}, function(case) same(case.value(), case[1], case[2], case[3], case[4]) end)

-- A quarter turn about Z takes X to Y through its Euler angles and its matrix
local angles = V(0.1, 0.2, 0.3)
check.cases({
	{ name = "ToEuler", value = function() return Q.FromEuler(0.1, 0.2, 0.3):ToEuler() end },
	{ name = "ToEuler order 4", value = function() return Q.FromEuler(0.1, 0.2, 0.3, 4):ToEuler(4) end },
	{ name = "ToEuler order 0", value = function() return Q.FromEuler(0.1, 0.2, 0.3, 0):ToEuler(0) end },
	{ name = "ToEuler order 5", value = function() return Q.FromEuler(0.1, 0.2, 0.3, 5):ToEuler("5") end },
}, function(case) check.near(case.value(), { x = 0.1, y = 0.2, z = 0.3 }) end)
check.equal(xyzw(Q.FromEuler(0.1, 0.2, 0.3)), xyzw(Q.FromEuler(0.1, 0.2, 0.3, 4)), "FromEuler defaults to YXZ")
local e1, e2 = turn_z:ToEuler(), turn_z:ToEuler(4)
check.equal({ e1.x, e1.y, e1.z }, { e2.x, e2.y, e2.z }, "ToEuler defaults to YXZ")
check.near(V(1, 0, 0) * vx.Matrix4.RotationMatrix(turn_z:ToEuler()), { x = 0, y = 1, z = 0 })
if vx.Matrix3 then
	local m = Q.FromEuler(0.1, 0.2, 0.3):ToMatrix3()
	check.near(Q.FromMatrix3(m), xyzw(Q.FromEuler(0.1, 0.2, 0.3)), "FromMatrix3 undoes ToMatrix3")
	check.near(Q(0, 0, 0, 2):ToMatrix3():GetRow(0), { x = 1, y = 0, z = 0 }, "ToMatrix3 divides by the squared length")
end
check.near(Q.FromEuler(angles.x, angles.y, angles.z):ToEuler(), { x = 0.1, y = 0.2, z = 0.3 })

-- Degenerate input gives values, never a fault
for _, call in ipairs({
	function() return Q.LookAt({ 0, 0, 0 }) end,
	function() return Q.FromAxisAngle(1, V()) end,
	function() return Q.Slerp(0.5, Q(0, 0, 0, 0), Q(0 / 0, 0, 0, 1)) end,
	function() return Q(0, 0, 0, 0):ToEuler(6) end,
	function() return Q.FromEuler(math.huge, 0, 0, 6) end,
}) do
	check.equal(type(call()), "userdata")
end

-- Set
check.cases({
	{ name = "Set()", run = function(x) x:Set() end, 0, 0, 0, 1 },
	{ name = "Set(x)", run = function(x) x:Set(0.5) end, 0.5, 0, 0, 1 },
	{ name = "Set(x, y)", run = function(x) x:Set(1, 2) end, 1, 2, 0, 1 },
	{ name = "Set(x, y, z)", run = function(x) x:Set(1, 2, 3) end, 1, 2, 3, 1 },
	{ name = "Set(x, y, z, w)", run = function(x) x:Set(1, 2, 3, 4) end, 1, 2, 3, 4 },
}, function(case)
	local x = Q(9, 8, 7, 6)
	check.equal(select("#", case.run(x)), 0, "returns nothing")
	check.equal(xyzw(x), { x = case[1], y = case[2], z = case[3], w = case[4] })
end)

-- Wrong counts and types
local function prototypes(symbol, ...)
	return "Wrong arguments for overloaded function '" .. symbol .. "'\n  Possible C/C++ prototypes are:\n" ..
		table.concat({ ... }, "\n") .. "\n"
end
check.cases({
	{ name = "Dot count", call = function() return a:Dot() end, message = "Error in vx::Quaternion::Dot expected 2..2 args, got 1" },
	{ name = "Normalized count", call = function() return a:Normalized(1) end,
		message = "Error in vx::Quaternion::Normalized expected 1..1 args, got 2" },
	{ name = "Slerp count", call = function() return Q.Slerp(0, a) end, message = "Error in vx::Quaternion::Slerp expected 3..3 args, got 2" },
	{ name = "LookAt count", call = function() return Q.LookAt() end, message = "Error in vx::Quaternion::LookAt expected 1..1 args, got 0" },
	{ name = "Dot number", call = function() return a:Dot(1) end,
		message = "Error in vx::Quaternion::Dot (arg 2), expected 'vx::Quaternion const &' got 'number'" },
	{ name = "Dot other class", call = function() return a:Dot(V()) end,
		message = "Error in Quaternion_Dot (arg 2), expected 'vx::Quaternion *' got 'vx::Vector3 *'" },
	{ name = "Slerp number", call = function() return Q.Slerp("x", a, b) end,
		message = "Error in vx::Quaternion::Slerp (arg 1), expected 'float' got 'string'" },
	{ name = "Slerp table", call = function() return Q.Slerp(0, a, {}) end,
		message = "Error in vx::Quaternion::Slerp (arg 3), expected 'vx::Quaternion const &' got 'table'" },
	{ name = "FromMatrix3 number", call = function() return Q.FromMatrix3(1) end,
		message = "Error in vx::Quaternion::FromMatrix3 (arg 1), expected 'vx::Matrix3 const &' got 'number'" },
	{ name = "FromMatrix3 other class", call = function() return Q.FromMatrix3(a) end,
		message = "Error in Quaternion_FromMatrix3 (arg 1), expected 'vx::Matrix3 *' got 'vx::Quaternion *'" },
	{ name = "LookAt number", call = function() return Q.LookAt(1) end,
		message = "Error in Quaternion_LookAt (arg 1), expected 'vx::Vector3 const &' got 'number'" },
	{ name = "FromAxisAngle short table", call = function() return Q.FromAxisAngle(1, { 1 }) end,
		message = "Error in Quaternion_FromAxisAngle (arg 2), expected 'vx::Vector3 const &' got 'table'" },
	{ name = "ToEuler order", call = function() return a:ToEuler({}) end,
		message = "Error in vx::Quaternion::ToEuler (arg 2), expected 'vx::math::RotationOrder' got 'table'" },
	{ name = "object number", call = function() return a.Normalized(5) end,
		message = "Error in vx::Quaternion::Normalized (arg 1), expected 'vx::Quaternion const *' got 'number'" },
	{ name = "object nil", call = function() return a.Dot(nil, a) end,
		message = "Error in vx::Quaternion::Dot (arg 1), expected 'vx::Quaternion const *' got 'nil'" },
	{ name = "in-place object nil", call = function() return a.Set(nil, 1) end,
		message = "Error in vx::Quaternion::Set (arg 1), expected 'vx::Quaternion *' got 'nil'" },
	{ name = "object other class", call = function() return a.Inversed(V()) end,
		message = "Error in Quaternion_Inversed (arg 1), expected 'vx::Quaternion *' got 'vx::Vector3 *'" },
	{ name = "Set count", call = function() return a:Set(1, 2, 3, 4, 5) end, message = prototypes("Quaternion_Set",
		"    vx::Quaternion::Set(float,float,float,float)", "    vx::Quaternion::Set(float,float,float)",
		"    vx::Quaternion::Set(float,float)", "    vx::Quaternion::Set(float)", "    vx::Quaternion::Set()") },
	{ name = "ToEuler count", call = function() return a:ToEuler(1, 2) end, message = prototypes("Quaternion_ToEuler",
		"    vx::Quaternion::ToEuler(vx::math::RotationOrder) const", "    vx::Quaternion::ToEuler() const") },
	{ name = "FromEuler count", call = function() return Q.FromEuler(1, 2) end, message = prototypes("Quaternion_FromEuler",
		"    vx::Quaternion::FromEuler(float,float,float,vx::math::RotationOrder)",
		"    vx::Quaternion::FromEuler(float,float,float)") },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Results are new objects: changing one leaves the source alone
local source = Q(0, 0, 3, 4)
local unit = source:Normalized()
unit.x = 100
check.equal(source.x, 0)
print("Quaternion binds its members")

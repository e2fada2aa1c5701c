-- The overloaded members of the vector, quaternion and rectangle classes: which form each call
-- reaches, the prototype list of every dispatcher, the errors of the chosen form, and the edge
-- values (NaN in clamps, rotation orders past 8 bits, integer division limits).
local check = require("support.assertions")
local V2, I2, V3, V4, Q = vx.Vector2, vx.iVector2, vx.Vector3, vx.Vector4, vx.Quaternion
local F, IR = vx.fRect, vx.iRect
local inf, nan = math.huge, 0 / 0

local function components(v)
	local t = {}
	for _, key in ipairs({ "x", "y", "z", "w", "sx", "sy", "ex", "ey" }) do
		local ok, value = pcall(function() return v[key] end)
		if ok and value ~= nil then
			t[key] = value
		end
	end
	return t
end

local function overload(symbol, prototypes)
	local lines = { "Wrong arguments for overloaded function '" .. symbol .. "'\n  Possible C/C++ prototypes are:\n" }
	for _, prototype in ipairs(prototypes) do
		lines[#lines + 1] = "    " .. prototype .. "\n"
	end
	return table.concat(lines)
end

-- Every dispatcher lists its forms in this order when no form takes the count.
local function operator_forms(class, sign, operand, number, extra)
	local forms = {
		class .. "::operator " .. sign .. "(" .. operand .. ") const",
		class .. "::operator " .. sign .. "(" .. number .. ") const",
	}
	for _, e in ipairs(extra or {}) do
		forms[#forms + 1] = class .. "::operator " .. sign .. "(" .. e .. ") const"
	end
	return forms
end
local v2, i2 = "vx::tVector2< float >", "vx::tVector2< int >"
check.cases({
	{ "Quaternion_Set", function() Q():Set(1, 2, 3, 4, 5) end, {
		"vx::Quaternion::Set(float,float,float,float)", "vx::Quaternion::Set(float,float,float)",
		"vx::Quaternion::Set(float,float)", "vx::Quaternion::Set(float)", "vx::Quaternion::Set()" } },
	{ "Quaternion_ToEuler", function() Q():ToEuler(1, 2) end, {
		"vx::Quaternion::ToEuler(vx::math::RotationOrder) const", "vx::Quaternion::ToEuler() const" } },
	{ "Quaternion_FromEuler", function() Q.FromEuler(1, 2) end, {
		"vx::Quaternion::FromEuler(float,float,float,vx::math::RotationOrder)",
		"vx::Quaternion::FromEuler(float,float,float)" } },
	{ "Quaternion_FromEuler", function() vx.Quaternion_FromEuler(1, 2, 3, 4, 5) end, {
		"vx::Quaternion::FromEuler(float,float,float,vx::math::RotationOrder)",
		"vx::Quaternion::FromEuler(float,float,float)" } },
	{ "Quaternion___add", function() Q():__add() end,
		operator_forms("vx::Quaternion", "+", "vx::Quaternion const &", "float") },
	{ "Quaternion___sub", function() Q():__sub(1, 2) end,
		operator_forms("vx::Quaternion", "-", "vx::Quaternion const &", "float") },
	{ "Quaternion___mul", function() Q():__mul() end,
		operator_forms("vx::Quaternion", "*", "vx::Quaternion const &", "float") },
	{ "Vector2___add", function() V2():__add() end, operator_forms(v2, "+", v2 .. " const &", "float const") },
	{ "Vector2___sub", function() V2():__sub() end, operator_forms(v2, "-", v2 .. " const &", "float const") },
	{ "Vector2___mul", function() V2():__mul() end,
		operator_forms(v2, "*", v2 .. " const &", "float const", { "vx::Matrix3 const &" }) },
	{ "Vector2___div", function() V2():__div() end, operator_forms(v2, "/", v2 .. " const &", "float const") },
	{ "iVector2___add", function() I2():__add() end, operator_forms(i2, "+", i2 .. " const &", "int const") },
	{ "iVector2___sub", function() I2():__sub() end, operator_forms(i2, "-", i2 .. " const &", "int const") },
	{ "iVector2___mul", function() I2():__mul() end,
		operator_forms(i2, "*", i2 .. " const &", "int const", { "vx::Matrix3 const &" }) },
	{ "iVector2___div", function() I2():__div() end, operator_forms(i2, "/", i2 .. " const &", "int const") },
	{ "Vector3_Set", function() V3():Set(1, 2, 3, 4) end, {
		"vx::Vector3::Set(float,float,float)", "vx::Vector3::Set(float,float)", "vx::Vector3::Set(float)",
		"vx::Vector3::Set()", "vx::Vector3::Set(vx::Vector3 &)", "vx::Vector3::Set(vx::array< float > const &)" } },
	{ "Vector3_Clamped", function() V3():Clamped() end, {
		"vx::Vector3::Clamped(float,float) const",
		"vx::Vector3::Clamped(vx::Vector3 const &,vx::Vector3 const &) const" } },
	{ "Vector3_Random", function() V3.Random(1, 2, 3) end, {
		"vx::Vector3::Random(float,float)", "vx::Vector3::Random(float)", "vx::Vector3::Random()",
		"vx::Vector3::Random(vx::Vector3 const &,vx::Vector3 const &)" } },
	{ "Vector3_Random", function() vx.Vector3_Random(1, 2, 3) end, {
		"vx::Vector3::Random(float,float)", "vx::Vector3::Random(float)", "vx::Vector3::Random()",
		"vx::Vector3::Random(vx::Vector3 const &,vx::Vector3 const &)" } },
	{ "Vector3_Refracted", function() V3():Refracted() end, {
		"vx::Vector3::Refracted(vx::Vector3 const &,float,float) const",
		"vx::Vector3::Refracted(vx::Vector3 const &,float) const",
		"vx::Vector3::Refracted(vx::Vector3 const &) const" } },
	{ "Vector3___add", function() V3():__add() end,
		operator_forms("vx::Vector3", "+", "vx::Vector3 const &", "float const") },
	{ "Vector3___sub", function() V3():__sub() end,
		operator_forms("vx::Vector3", "-", "vx::Vector3 const &", "float const") },
	{ "Vector3___mul", function() V3():__mul() end, operator_forms("vx::Vector3", "*", "vx::Vector3 const &",
		"float const", { "vx::Matrix3 const &", "vx::Matrix4 const &" }) },
	{ "Vector3___div", function() V3():__div() end,
		operator_forms("vx::Vector3", "/", "vx::Vector3 const &", "float const") },
	{ "Vector4_Set", function() V4():Set(1, 2, 3, 4) end, {
		"vx::Vector4::Set(float,float,float)", "vx::Vector4::Set(float,float)", "vx::Vector4::Set(float)",
		"vx::Vector4::Set()", "vx::Vector4::Set(vx::array< float > const &)" } },
	{ "Vector4___add", function() V4():__add() end,
		operator_forms("vx::Vector4", "+", "vx::Vector4 const &", "float const") },
	{ "Vector4___sub", function() V4():__sub() end,
		operator_forms("vx::Vector4", "-", "vx::Vector4 const &", "float const") },
	{ "Vector4___mul", function() V4():__mul() end,
		operator_forms("vx::Vector4", "*", "vx::Vector4 const &", "float const", { "vx::Matrix4 const &" }) },
	{ "Vector4___div", function() V4():__div() end,
		operator_forms("vx::Vector4", "/", "vx::Vector4 const &", "float const") },
	{ "fRect_Set", function() F():Set(1, 2, 3) end, {
		"vx::Rect< float >::Set(float,float,float,float)", "vx::Rect< float >::Set(float,float)",
		"vx::Rect< float >::Set(float)", "vx::Rect< float >::Set()" } },
	{ "fRect_Set", function() F():Set(1, 2, 3, 4, 5) end, {
		"vx::Rect< float >::Set(float,float,float,float)", "vx::Rect< float >::Set(float,float)",
		"vx::Rect< float >::Set(float)", "vx::Rect< float >::Set()" } },
	{ "iRect_Set", function() IR():Set(1, 2, 3) end, {
		"vx::Rect< int >::Set(int,int,int,int)", "vx::Rect< int >::Set(int,int)",
		"vx::Rect< int >::Set(int)", "vx::Rect< int >::Set()" } },
}, function(case) check.raises_exactly(overload(case[1], case[3]), case[2]) end)

-- Values: each call reaches the form the dispatcher picks for its count and operand
local function q(x, y, z, w) return { x = x, y = y, z = z, w = w } end
local function v3(x, y, z) return { x = x, y = y, z = z } end
local function v4(x, y, z, w) return { x = x, y = y, z = z, w = w } end
local function rect(sx, sy, ex, ey) return { sx = sx, sy = sy, ex = ex, ey = ey } end
local function set(make, ...)
	local object, args = make(), { ... }
	return function()
		object:Set(unpack(args))
		return object
	end
end
check.cases({
	{ "Quaternion Set()", set(function() return Q(5, 6, 7, 8) end), q(0, 0, 0, 1) },
	{ "Quaternion Set(x)", set(function() return Q(5, 6, 7, 8) end, 0.5), q(0.5, 0, 0, 1) },
	{ "Quaternion Set(x, y, z)", set(function() return Q(5, 6, 7, 8) end, 1, 2, 3), q(1, 2, 3, 1) },
	{ "Quaternion Set(x, y, z, w)", set(function() return Q() end, 1, 2, 3, 4), q(1, 2, 3, 4) },
	{ "Quaternion plus number adds to w", function() return Q() + 1 end, q(1, 1, 1, 2) },
	{ "Quaternion minus number", function() return Q(1, 2, 3, 4) - "1" end, q(0, 1, 2, 3) },
	{ "Quaternion times number", function() return Q(1, 2, 3, 4) * 2 end, q(2, 4, 6, 8) },
	{ "Hamilton product", function() return Q(1, 0, 0, 0) * Q(0, 1, 0, 0) end, q(0, 0, 1, 0) },
	{ "Hamilton product order", function() return Q(0, 1, 0, 0) * Q(1, 0, 0, 0) end, q(0, 0, -1, 0) },
	{ "Vector3 plus number", function() return V3(1, 2, 3) + 1 end, v3(2, 3, 4) },
	{ "Vector3 times numeric text", function() return V3(1, 2, 3) * "2" end, v3(2, 4, 6) },
	{ "Vector3 by Matrix3", function() return V3(1, 2, 3) * vx.Matrix3(0, 1, 0, -1, 0, 0, 0, 0, 1) end, v3(-2, 1, 3) },
	{ "Vector3 by Matrix4 adds translation", function()
		return V3(1, 2, 3) * vx.Matrix4(1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30)
	end, v3(11, 22, 33) },
	{ "Vector3 Set(table)", set(function() return V3(5, 6, 7) end, { 1, 2, 3 }), v3(1, 2, 3) },
	{ "Vector3 Set(short table)", set(function() return V3(5, 6, 7) end, { 1, 2 }), v3(5, 6, 7) },
	{ "Vector3 Set(long table)", set(function() return V3(5, 6, 7) end, { 1, 2, 3, 4 }), v3(5, 6, 7) },
	{ "Vector3 Set(vector)", set(function() return V3(5, 6, 7) end, V3(1, 2, 3)), v3(1, 2, 3) },
	{ "Vector3 Set(x, y)", set(function() return V3(5, 6, 7) end, 1, 2), v3(1, 2, 0) },
	{ "Refracted(n)", function() return V3(1, 2, 3):Refracted(V3(4, 5, 6)) end, v3(1, 2, 3) },
	{ "Refracted(n, 2, 1)", function() return V3(1, 2, 3):Refracted(V3(4, 5, 6), 2, 1) end, v3(6, 9, 12) },
	{ "Refracted(n, 1, 2)", function() return V3(2, 4, 6):Refracted(V3(2, 2, 2), 1, 2) end, v3(0, 1, 2) },
	{ "Vector4 Set(x, y, z) sets w to 1", set(function() return V4(5, 6, 7, 8) end, 1, 2, 3), v4(1, 2, 3, 1) },
	{ "Vector4 Set()", set(function() return V4(5, 6, 7, 8) end), v4(0, 0, 0, 1) },
	{ "Vector4 Set(x)", set(function() return V4(5, 6, 7, 8) end, "9"), v4(9, 0, 0, 1) },
	{ "Vector4 Set(table)", set(function() return V4(5, 6, 7, 8) end, { 1, 2, 3, 4 }), v4(1, 2, 3, 4) },
	{ "Vector4 Set(table of three)", set(function() return V4(5, 6, 7, 8) end, { 1, 2, 3 }), v4(5, 6, 7, 8) },
	{ "Vector4 plus number includes w", function() return V4(1, 2, 3, 4) + 1 end, v4(2, 3, 4, 5) },
	{ "Vector4 by Matrix4 keeps w", function()
		return V4(1, 2, 3, 2) * vx.Matrix4(1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30)
	end, v4(21, 42, 63, 2) },
	{ "Vector2 by Matrix3", function() return V2(1, 2) * vx.Matrix3(1, 0, 0, 0, 1, 0, 5, 7, 1) end, { x = 6, y = 9 } },
	{ "iVector2 divided", function() return I2(7, -7) / 2 end, { x = 3, y = -3 } },
	{ "iVector2 plus truncated", function() return I2(1, 1) + 2.9 end, { x = 3, y = 3 } },
	{ "fRect Set(x, y)", set(function() return F(9, 9, 9, 9) end, 2, 3), rect(2, 3, 2, 3) },
	{ "fRect Set(x)", set(function() return F(9, 9, 9, 9) end, 2), rect(2, 0, 2, 0) },
	{ "fRect Set()", set(function() return F(9, 9, 9, 9) end), rect(0, 0, 0, 0) },
	{ "fRect Set(four)", set(function() return F() end, 1.5, 2, 3, "4"), rect(1.5, 2, 3, 4) },
	{ "iRect Set(four) truncates", set(function() return IR() end, 1.9, -1.9, 3, 4), rect(1, -1, 3, 4) },
	{ "iRect Set(x, y) truncates", set(function() return IR(9, 9, 9, 9) end, -2.5, 7.99), rect(-2, 7, -2, 7) },
	{ "iRect Set(x)", set(function() return IR(9, 9, 9, 9) end, 2), rect(2, 0, 2, 0) },
	{ "iRect Set past 32 bits", set(function() return IR() end, 2 ^ 33, -2 ^ 33, 2 ^ 31, 0),
		rect(2147483647, -2147483648, 2147483647, 0) },
}, function(case)
	check.near(case[2](), case[3], case[1])
end)

-- Division of float vectors by a zero number: Vector2 multiplies by the infinite reciprocal;
-- Vector3 and Vector4 answer the zero vector.
local d2 = V2(1, 0) / 0
check.equal(d2.x, inf)
check.equal(d2.y ~= d2.y, true, "0 times the infinite reciprocal is NaN")
check.equal(components(V3(1, 0, 2) / 0), v3(0, 0, 0))
check.equal(components(V4(1, 0, 2, 3) / 0), v4(0, 0, 0, 0))

-- Rotation orders: the number truncated to an int, of which the low 8 bits count
local turned = Q.FromEuler(0.1, 0.2, 0.3, 5)
local function euler(v) return { v.x, v.y, v.z } end
check.cases({
	{ "order 261 is XYZ", 261, 5 },
	{ "order -251 is XYZ", -251, 5 },
	{ "order 5.9 is XYZ", 5.9, 5 },
	{ "order 256 is ZYX", 256, 0 },
	{ "order 260 is YXZ", 260, 4 },
	{ "numeric text", "5", 5 },
	{ "past 32 bits: the largest int, low byte 255", 2 ^ 40, 255 },
	{ "NaN is 0", 0 / 0, 0 },
}, function(case)
	check.equal(euler(turned:ToEuler(case[2])), euler(turned:ToEuler(case[3])), "ToEuler")
	check.equal(components(Q.FromEuler(0.1, 0.2, 0.3, case[2])), components(Q.FromEuler(0.1, 0.2, 0.3, case[3])),
		"FromEuler")
end)
check.near(turned:ToEuler(5), v3(0.1, 0.2, 0.3))
check.equal(euler(turned:ToEuler()), euler(turned:ToEuler(4)), "the default order is YXZ")
check.equal(components(vx.Quaternion_FromEuler(0.1, 0.2, 0.3)), components(Q.FromEuler(0.1, 0.2, 0.3, 4)))

-- NaN in clamps: a NaN component stays NaN, a NaN bound clamps nothing on its side
local function nan_aware(v)
	local t = components(v)
	for k, value in pairs(t) do
		if value ~= value then
			t[k] = "nan"
		end
	end
	return t
end
check.cases({
	{ "NaN component", function() return V3(nan, 2, -1):Clamped(0, 1) end, v3("nan", 1, 0) },
	{ "NaN lower bound", function() return V3(0.5, 2, -1):Clamped(nan, 1) end, v3(0.5, 1, -1) },
	{ "NaN upper bound", function() return V3(0.5, 2, -1):Clamped(0, nan) end, v3(0.5, 2, 0) },
	{ "NaN bounds", function() return V3(0.5, 2, -1):Clamped(nan, nan) end, v3(0.5, 2, -1) },
	{ "NaN vector component", function() return V3(nan, 2, -1):Clamped(V3(0, 0, 0), V3(1, 1, 1)) end, v3("nan", 1, 0) },
	{ "NaN vector bounds", function() return V3(0.5, 2, -1):Clamped(V3(nan, 0, nan), V3(1, nan, nan)) end,
		v3(0.5, 2, -1) },
	{ "crossed bounds: the lower one first", function() return V3(-5, 0.5, 5):Clamped(1, 0) end, v3(1, 1, 0) },
}, function(case) check.equal(nan_aware(case[2]()), case[3], case[1]) end)

-- Random: each component is a + (b - a) * u with u in [0, 1)
for _ = 1, 200 do
	for _, c in ipairs({
		{ V3.Random(), -1, 1, false },
		{ V3.Random(5), 1, 5, true },
		{ vx.Vector3_Random(2, 3), 2, 3, false },
	}) do
		for _, value in pairs(components(c[1])) do
			if c[4] then
				check.equal(value > c[2] and value <= c[3], true, "Random(5) lies in (1, 5]")
			else
				check.equal(value >= c[2] and value < c[3], true, "Random lies in [a, b)")
			end
		end
	end
	local r = V3.Random(V3(0, 10, -2), V3(1, 11, -2))
	check.equal(r.x >= 0 and r.x < 1 and r.y >= 10 and r.y < 11 and r.z == -2, true, "per-component bounds")
end

-- Errors of the chosen form: count, the type test of each argument in order, then conversion
local color, clock = vx.Color(), vx.Clock()
check.cases({
	{ "number on the left", function() return 1 + V3(1, 2, 3) end,
		"Error in vx::Vector3::operator + (arg 1), expected 'vx::Vector3 const *' got 'number'" },
	{ "Vector3 times Quaternion", function() return V3() * Q() end,
		"Error in vx::Vector3::operator * (arg 2), expected 'float const' got 'vx::Quaternion *'" },
	{ "Quaternion times Vector3", function() return Q() * V3() end,
		"Error in vx::Quaternion::operator * (arg 2), expected 'float' got 'vx::Vector3 *'" },
	{ "Quaternion plus text", function() return Q() + "x" end,
		"Error in vx::Quaternion::operator + (arg 2), expected 'float' got 'string'" },
	{ "number minus Quaternion", function() return 1 - Q() end,
		"Error in vx::Quaternion::operator - (arg 1), expected 'vx::Quaternion const *' got 'number'" },
	{ "Color as Quaternion operand", function() return Q().__add(color, Q()) end,
		"Error in Quaternion___add (arg 1), expected 'vx::Quaternion *' got 'vx::Color *'" },
	{ "Vector2 plus table", function() return V2() + {} end,
		"Error in vx::tVector2< float >::operator + (arg 2), expected 'float const' got 'table'" },
	{ "nil times Vector2", function() return V2().__mul(nil, 2) end,
		"Error in vx::tVector2< float >::operator * (arg 1), expected 'vx::tVector2< float > const *' got 'nil'" },
	{ "iVector2 minus iPoint", function() return I2() - vx.iPoint() end,
		"Error in vx::tVector2< int >::operator - (arg 2), expected 'int const' got 'vx::iPoint *|vx::Point< int > *'" },
	{ "Vector2 as iVector2 operand", function() return I2().__div(V2(), 2) end,
		"Error in iVector2___div (arg 1), expected 'vx::iVector2 *|vx::tVector2< int > *' got 'vx::Vector2 *|vx::tVector2< float > *'" },
	{ "Vector4 times Matrix3", function() return V4() * vx.Matrix3() end,
		"Error in vx::Vector4::operator * (arg 2), expected 'float const' got 'vx::Matrix3 *'" },
	{ "Vector4 Set(Vector4)", function() V4():Set(V4()) end, "Expected a table of float, got userdata" },
	{ "Vector4 Set(nil)", function() V4():Set(nil) end, "Expected a table of float, got nil" },
	{ "Vector3 Set(nil)", function() V3():Set(nil) end, "Expected a table of float, got nil" },
	{ "Vector3 Set on nil", function() V3().Set(nil) end,
		"Error in vx::Vector3::Set (arg 1), expected 'vx::Vector3 *' got 'nil'" },
	{ "Vector3 Set on a Color", function() V3().Set(color) end,
		"Error in Vector3_Set (arg 1), expected 'vx::Vector3 *' got 'vx::Color *'" },
	{ "Vector3 Set(x, text)", function() V3():Set(1, "y") end,
		"Error in vx::Vector3::Set (arg 3), expected 'float' got 'string'" },
	{ "Vector4 Set(x, y, text)", function() V4():Set(1, 2, {}) end,
		"Error in vx::Vector4::Set (arg 4), expected 'float' got 'table'" },
	{ "Vector4 Set on a Vector3", function() V4().Set(V3()) end,
		"Error in Vector4_Set (arg 1), expected 'vx::Vector4 *' got 'vx::Vector3 *'" },
	{ "Quaternion Set(Quaternion)", function() Q():Set(Q()) end,
		"Error in vx::Quaternion::Set (arg 2), expected 'float' got 'vx::Quaternion *'" },
	{ "Quaternion Set on nil", function() Q().Set(nil, 1) end,
		"Error in vx::Quaternion::Set (arg 1), expected 'vx::Quaternion *' got 'nil'" },
	{ "ToEuler(text)", function() Q():ToEuler("x") end,
		"Error in vx::Quaternion::ToEuler (arg 2), expected 'vx::math::RotationOrder' got 'string'" },
	{ "ToEuler on a Vector4", function() Q().ToEuler(V4()) end,
		"Error in Quaternion_ToEuler (arg 1), expected 'vx::Quaternion *' got 'vx::Vector4 *'" },
	{ "FromEuler(text)", function() Q.FromEuler(1, "y", 3) end,
		"Error in vx::Quaternion::FromEuler (arg 2), expected 'float' got 'string'" },
	{ "FromEuler order nil", function() Q.FromEuler(1, 2, 3, nil) end,
		"Error in vx::Quaternion::FromEuler (arg 4), expected 'vx::math::RotationOrder' got 'nil'" },
	{ "Clamped vector and number", function() V3():Clamped(V3(), 1) end,
		"Error in vx::Vector3::Clamped (arg 2), expected 'float' got 'vx::Vector3 *'" },
	{ "Clamped number and vector", function() V3():Clamped(0, V3()) end,
		"Error in vx::Vector3::Clamped (arg 3), expected 'float' got 'vx::Vector3 *'" },
	{ "Clamped on nil", function() V3().Clamped(nil, 0, 1) end,
		"Error in vx::Vector3::Clamped (arg 1), expected 'vx::Vector3 const *' got 'nil'" },
	{ "Random vector and number", function() V3.Random(V3(), 1) end,
		"Error in vx::Vector3::Random (arg 1), expected 'float' got 'vx::Vector3 *'" },
	{ "Random(text)", function() V3.Random("a") end,
		"Error in vx::Vector3::Random (arg 1), expected 'float' got 'string'" },
	{ "Refracted(number)", function() V3():Refracted(1) end,
		"Error in vx::Vector3::Refracted (arg 2), expected 'vx::Vector3 const &' got 'number'" },
	{ "Refracted(Color)", function() V3():Refracted(color, 1) end,
		"Error in Vector3_Refracted (arg 2), expected 'vx::Vector3 *' got 'vx::Color *'" },
	{ "Refracted(n, 1, text)", function() V3():Refracted(V3(), 1, "z") end,
		"Error in vx::Vector3::Refracted (arg 4), expected 'float' got 'string'" },
	{ "fRect Set on nil", function() F().Set(nil, 1) end,
		"Error in vx::Rect< float >::Set (arg 1), expected 'vx::Rect< float > *' got 'nil'" },
	{ "fRect Set on an iRect", function() F().Set(IR(), 1, 2) end,
		"Error in fRect_Set (arg 1), expected 'vx::Rect< float > *|vx::fRect *' got 'vx::iRect *|vx::Rect< int > *'" },
	{ "iRect Set on a Clock", function() IR().Set(clock) end,
		"Error in iRect_Set (arg 1), expected 'vx::iRect *|vx::Rect< int > *' got 'vx::Clock *'" },
	{ "iRect Set(text)", function() IR():Set("x") end,
		"Error in vx::Rect< int >::Set (arg 2), expected 'int' got 'string'" },
	{ "fRect Set(1, 2, 3, nil)", function() F():Set(1, 2, 3, nil) end,
		"Error in vx::Rect< float >::Set (arg 5), expected 'float' got 'nil'" },
}, function(case) check.raises_exactly(case[3], case[2]) end)

-- A failed call changes nothing
local kept = F(1, 2, 3, 4)
pcall(function() kept:Set(5, 6, 7, "x") end)
check.equal(components(kept), rect(1, 2, 3, 4))
local kept3 = V3(1, 2, 3)
pcall(function() kept3:Set(4, "y", 6) end)
check.equal(components(kept3), v3(1, 2, 3))

-- Set through a view writes into the object that holds the rectangle
local glyph = vx.GlyphInfo()
local view = glyph.rect
check.cases({
	{ "four", { 1.9, 2, 3, 4 }, rect(1, 2, 3, 4) },
	{ "two", { 5, 6 }, rect(5, 6, 5, 6) },
	{ "one", { 7 }, rect(7, 0, 7, 0) },
	{ "none", {}, rect(0, 0, 0, 0) },
}, function(case)
	view:Set(unpack(case[2]))
	check.equal(components(glyph.rect), case[3])
end)
print("overloaded math members dispatch and refuse as declared")

-- Creating the math values by calling their classes: the form each argument list reaches, the
-- values it gives, the prototype list of every constructor, and the errors of the chosen form.
local check = require("support.assertions")
local V2, I2, V3, V4, Q, C = vx.Vector2, vx.iVector2, vx.Vector3, vx.Vector4, vx.Quaternion, vx.Color
local M3, M4, FP, IP, FR, IR = vx.Matrix3, vx.Matrix4, vx.fPoint, vx.iPoint, vx.fRect, vx.iRect

local function fields(object, names)
	local t = {}
	for _, name in ipairs(names) do
		t[name] = object[name]
	end
	return t
end
local function xy(v) return fields(v, { "x", "y" }) end
local function xyz(v) return fields(v, { "x", "y", "z" }) end
local function xyzw(v) return fields(v, { "x", "y", "z", "w" }) end
local function rgba(c) return fields(c, { "r", "g", "b", "a" }) end
local function corners(r) return fields(r, { "sx", "sy", "ex", "ey" }) end
-- A Matrix3 as its nine values in constructor order (X axis, Y axis, Z axis).
local function nine(m)
	local x, y, z = m:GetX(), m:GetY(), m:GetZ()
	return { x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z }
end
local function twelve(m)
	local x, y, z, t = m:GetX(), m:GetY(), m:GetZ(), m:GetTranslation()
	return { x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z, t.x, t.y, t.z }
end
local function list(t)
	local out = {}
	for i = 1, table.maxn(t) do
		out[i] = t[i]
	end
	return out
end
local identity3 = { 1, 0, 0, 0, 1, 0, 0, 0, 1 }
local identity4 = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0 }

-- Values: { name, constructor call, reading, expected }
local v2, iv2, v3, v4 = V2(1.5, -2), I2(3, 4), V3(1, 2, 3), V4(5, 6, 7, 8)
local color = C(0.5, 0.25, 1, 0.75)
check.cases({
	{ "Color()", function() return C() end, rgba, { r = 0, g = 0, b = 0, a = 1 } },
	{ "Color(r, g, b)", function() return C(1, 0, 0) end, rgba, { r = 1, g = 0, b = 0, a = 1 } },
	{ "Color(r, g, b, a)", function() return C(0.5, 0.25, 1, 0) end, rgba, { r = 0.5, g = 0.25, b = 1, a = 0 } },
	{ "Quaternion()", function() return Q() end, xyzw, { x = 0, y = 0, z = 0, w = 1 } },
	{ "Quaternion(x)", function() return Q(0.5) end, xyzw, { x = 0.5, y = 0, z = 0, w = 1 } },
	{ "Quaternion(x, y)", function() return Q(1, 2) end, xyzw, { x = 1, y = 2, z = 0, w = 1 } },
	{ "Quaternion(x, y, z)", function() return Q(1, 2, "3") end, xyzw, { x = 1, y = 2, z = 3, w = 1 } },
	{ "Quaternion(x, y, z, w)", function() return Q(1, 2, 3, 4) end, xyzw, { x = 1, y = 2, z = 3, w = 4 } },
	{ "Quaternion copy", function() return Q(Q(1, 2, 3, 4)) end, xyzw, { x = 1, y = 2, z = 3, w = 4 } },
	{ "Vector2()", function() return V2() end, xy, { x = 0, y = 0 } },
	{ "Vector2(x, y)", function() return V2(0.1, 2) end, xy, { x = 0.10000000149011612, y = 2 } },
	{ "Vector2 copy", function() return V2(v2) end, xy, { x = 1.5, y = -2 } },
	{ "iVector2()", function() return I2() end, xy, { x = 0, y = 0 } },
	{ "iVector2 truncates", function() return I2(1.7, -2.9) end, xy, { x = 1, y = -2 } },
	{ "iVector2 copy", function() return I2(iv2) end, xy, { x = 3, y = 4 } },
	{ "iVector2 past 32 bits saturates", function() return I2(2 ^ 40, -2 ^ 40) end, xy,
		{ x = 2147483647, y = -2147483648 } },
	{ "iVector2 of NaN", function() return I2(0 / 0, 2 ^ 31) end, xy, { x = 0, y = 2147483647 } },
	{ "Vector3()", function() return V3() end, xyz, { x = 0, y = 0, z = 0 } },
	{ "Vector3(x, y, z)", function() return V3(1, 2, 3) end, xyz, { x = 1, y = 2, z = 3 } },
	{ "Vector3 of Vector2", function() return V3(v2) end, xyz, { x = 1.5, y = -2, z = 1 } },
	{ "Vector3 of iVector2", function() return V3(iv2) end, xyz, { x = 3, y = 4, z = 1 } },
	{ "Vector3 of Vector4", function() return V3(v4) end, xyz, { x = 5, y = 6, z = 7 } },
	{ "Vector3 of Color", function() return V3(color) end, xyz, { x = 0.5, y = 0.25, z = 1 } },
	{ "Vector3 of three values", function() return V3({ 1, 2, 3 }) end, xyz, { x = 1, y = 2, z = 3 } },
	{ "Vector3 of four values", function() return V3({ 1, 2, 3, 4 }) end, xyz, { x = 1, y = 2, z = 3 } },
	{ "Vector3 copy", function() return V3(v3) end, xyz, { x = 1, y = 2, z = 3 } },
	{ "Vector3 copy of a constant", function() return V3(V3.Zero) end, xyz, { x = 0, y = 0, z = 0 } },
	{ "Vector3 of numeric texts", function() return V3({ 1, "2", 3 }) end, xyz, { x = 1, y = 2, z = 3 } },
	{ "Vector3 of four values and more", function() return V3({ 1, 2, 3, 4, "x" }) end, xyz,
		{ x = 1, y = 2, z = 3 } },
	{ "Vector4()", function() return V4() end, xyzw, { x = 0, y = 0, z = 0, w = 1 } },
	{ "Vector4(x, y, z, w)", function() return V4(1, 2, 3, 4) end, xyzw, { x = 1, y = 2, z = 3, w = 4 } },
	{ "Vector4 of Vector2", function() return V4(v2) end, xyzw, { x = 1.5, y = -2, z = 1, w = 1 } },
	{ "Vector4 of iVector2", function() return V4(iv2) end, xyzw, { x = 3, y = 4, z = 1, w = 1 } },
	{ "Vector4 of Vector3", function() return V4(v3) end, xyzw, { x = 1, y = 2, z = 3, w = 1 } },
	{ "Vector4 of four values reads three", function() return V4({ 1, 2, 3, 4 }) end, xyzw,
		{ x = 1, y = 2, z = 3, w = 1 } },
	{ "Vector4 of three values", function() return V4({ 1, 2, 3 }) end, xyzw, { x = 1, y = 2, z = 3, w = 1 } },
	{ "Vector4 of Color", function() return V4(color) end, xyzw, { x = 0.5, y = 0.25, z = 1, w = 0.75 } },
	{ "Vector4 copy", function() return V4(v4) end, xyzw, { x = 5, y = 6, z = 7, w = 8 } },
	{ "fPoint()", function() return FP() end, xy, { x = 0, y = 0 } },
	{ "fPoint(x, y)", function() return FP(1.5, -2) end, xy, { x = 1.5, y = -2 } },
	{ "iPoint()", function() return IP() end, xy, { x = 0, y = 0 } },
	{ "iPoint truncates", function() return IP(-1.5, 2.5) end, xy, { x = -1, y = 2 } },
	{ "fRect()", function() return FR() end, corners, { sx = 0, sy = 0, ex = 0, ey = 0 } },
	{ "fRect(x, y)", function() return FR(2, 3) end, corners, { sx = 2, sy = 3, ex = 2, ey = 3 } },
	{ "fRect(four)", function() return FR(1, 2, 3.5, 4) end, corners, { sx = 1, sy = 2, ex = 3.5, ey = 4 } },
	{ "fRect copy", function() return FR(FR(1, 2, 3, 4)) end, corners, { sx = 1, sy = 2, ex = 3, ey = 4 } },
	{ "iRect()", function() return IR() end, corners, { sx = 0, sy = 0, ex = 0, ey = 0 } },
	{ "iRect(x, y) truncates", function() return IR(1.7, 2.2) end, corners, { sx = 1, sy = 2, ex = 1, ey = 2 } },
	{ "iRect(four)", function() return IR(1, -2.5, 3, 4) end, corners, { sx = 1, sy = -2, ex = 3, ey = 4 } },
	{ "iRect copy", function() return IR(IR(1, 2, 3, 4)) end, corners, { sx = 1, sy = 2, ex = 3, ey = 4 } },
	{ "Matrix3()", function() return M3() end, nine, identity3 },
	{ "Matrix3(table of three)", function() return M3({ 1, 2, 3 }) end, nine, identity3 },
	{ "Matrix3(table of nine)", function() return M3({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }) end, nine,
		{ 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
	{ "Matrix3(2)", function() return M3(2) end, nine, { 2, 0, 0, 0, 1, 0, 0, 0, 1 } },
	{ "Matrix3(1, 2)", function() return M3(1, 2) end, nine, { 1, 2, 0, 0, 1, 0, 0, 0, 1 } },
	{ "Matrix3(five)", function() return M3(9, 8, 7, 6, 5) end, nine, { 9, 8, 7, 6, 5, 0, 0, 0, 1 } },
	{ "Matrix3(eight)", function() return M3(1, 2, 3, 4, 5, 6, 7, 8) end, nine, { 1, 2, 3, 4, 5, 6, 7, 8, 1 } },
	{ "Matrix3(nine)", function() return M3(1, 2, 3, 4, 5, 6, 7, 8, 9) end, nine, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
	{ "Matrix3(three numbers)", function() return M3(4, 5, 6) end, nine, { 4, 5, 6, 0, 1, 0, 0, 0, 1 } },
	{ "Matrix3 of three tables", function() return M3({ 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }) end, nine, identity3 },
	{ "Matrix3 of three vectors", function() return M3(V3(1, 2, 3), V3(4, 5, 6), { 7, 8, 9 }) end, nine,
		{ 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
	{ "Matrix3 of Matrix4", function() return M3(M4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)) end, nine,
		{ 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
	{ "Matrix3 copy", function() return M3(M3(1, 2, 3, 4, 5, 6, 7, 8, 9)) end, nine, { 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
	{ "Matrix4()", function() return M4() end, twelve, identity4 },
	{ "Matrix4(twelve)", function() return M4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12) end, twelve,
		{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } },
	{ "Matrix4(table of twelve)", function() return M4({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 }) end, twelve,
		{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } },
	{ "Matrix4(table of eleven)", function() return M4({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }) end, twelve, identity4 },
	{ "Matrix4(empty table)", function() return M4({}) end, twelve, identity4 },
	{ "Matrix4 of Matrix3", function() return M4(M3(1, 2, 3, 4, 5, 6, 7, 8, 9)) end, twelve,
		{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0 } },
	{ "Matrix4 copy", function() return M4(M4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)) end, twelve,
		{ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 } },
}, function(case)
	local read = case[3]
	local value = read(case[2]())
	if read == nine or read == twelve then
		value = list(value)
	end
	check.equal(value, case[4], case[1])
end)

-- Copies share nothing with what they copy
local copies = {
	{ V3(v3), v3, "x" }, { V4(v4), v4, "w" }, { V2(v2), v2, "y" }, { I2(iv2), iv2, "x" },
	{ Q(Q(1, 2, 3, 4)), nil, "w" }, { FR(FR(1, 2, 3, 4)), nil, "ex" }, { IR(IR(1, 2, 3, 4)), nil, "sy" },
}
for _, c in ipairs(copies) do
	local before = c[2] and c[2][c[3]]
	c[1][c[3]] = 42
	check.equal(c[1][c[3]], 42)
	if c[2] then
		check.equal(c[2][c[3]], before, "the copied value is unchanged")
	end
end
local original3 = M3(1, 2, 3, 4, 5, 6, 7, 8, 9)
local copy3 = M3(original3)
copy3:SetX(V3(0, 0, 0))
check.equal(list(nine(original3)), { 1, 2, 3, 4, 5, 6, 7, 8, 9 })

-- Prototype lists of the dispatchers, for a count no form takes
local function overload(symbol, prototypes)
	return "Wrong arguments for overloaded function '" .. symbol .. "'\n  Possible C/C++ prototypes are:\n    " ..
		table.concat(prototypes, "\n    ") .. "\n"
end
local function floats(class, name, count)
	local forms = {}
	for n = count, 1, -1 do
		forms[#forms + 1] = class .. "::" .. name .. "(" .. string.rep("float", n, ",") .. ")"
	end
	return forms
end
local matrix3_forms = floats("vx::Matrix3", "Matrix3", 9)
for _, p in ipairs({ "", "vx::Matrix4 const &", "vx::Vector3 const &,vx::Vector3 const &,vx::Vector3 const &",
	"vx::array< float > const &", "vx::Matrix3 const &" }) do
	matrix3_forms[#matrix3_forms + 1] = "vx::Matrix3::Matrix3(" .. p .. ")"
end
local f2, i2 = "vx::tVector2< float >::tVector2", "vx::tVector2< int >::tVector2"
check.cases({
	{ "new_Color", function() return C(1, 0) end,
		{ "vx::Color::Color(float,float,float,float)", "vx::Color::Color(float,float,float)", "vx::Color::Color()" } },
	{ "new_Color", function() return C(1) end,
		{ "vx::Color::Color(float,float,float,float)", "vx::Color::Color(float,float,float)", "vx::Color::Color()" } },
	{ "new_Matrix3", function() return M3(1, 2, 3, 4, 5, 6, 7, 8, 9, 10) end, matrix3_forms },
	{ "new_Matrix4", function() return M4(1, 2) end, {
		"vx::Matrix4::Matrix4(float,float,float,float,float,float,float,float,float,float,float,float)",
		"vx::Matrix4::Matrix4(vx::Matrix3 const &)", "vx::Matrix4::Matrix4(vx::array< float > const &)",
		"vx::Matrix4::Matrix4(vx::Matrix4 const &)", "vx::Matrix4::Matrix4()" } },
	{ "new_Quaternion", function() return Q(1, 2, 3, 4, 5) end, {
		"vx::Quaternion::Quaternion(float,float,float,float)", "vx::Quaternion::Quaternion(float,float,float)",
		"vx::Quaternion::Quaternion(float,float)", "vx::Quaternion::Quaternion(float)",
		"vx::Quaternion::Quaternion()", "vx::Quaternion::Quaternion(vx::Quaternion const &)" } },
	{ "new_Vector2", function() return V2(1, 2, 3) end,
		{ f2 .. "(float,float)", f2 .. "()", f2 .. "(vx::tVector2< float > const &)" } },
	{ "new_iVector2", function() return I2(1, 2, 3) end,
		{ i2 .. "(int,int)", i2 .. "()", i2 .. "(vx::tVector2< int > const &)" } },
	{ "new_Vector3", function() return V3(1, 2) end, {
		"vx::Vector3::Vector3(float,float,float)", "vx::Vector3::Vector3(vx::tVector2< float > const &)",
		"vx::Vector3::Vector3(vx::tVector2< int > const &)", "vx::Vector3::Vector3(vx::Vector4 const &)",
		"vx::Vector3::Vector3(float const *)", "vx::Vector3::Vector3(vx::Color const &)",
		"vx::Vector3::Vector3(vx::Vector3 const &)", "vx::Vector3::Vector3()" } },
	{ "new_Vector4", function() return V4(1, 2, 3) end, {
		"vx::Vector4::Vector4(float,float,float,float)", "vx::Vector4::Vector4(vx::tVector2< float > const &)",
		"vx::Vector4::Vector4(vx::tVector2< int > const &)", "vx::Vector4::Vector4(vx::Vector3 const &)",
		"vx::Vector4::Vector4(float const *)", "vx::Vector4::Vector4(vx::Color const &)",
		"vx::Vector4::Vector4(vx::Vector4 const &)", "vx::Vector4::Vector4()" } },
	{ "new_fPoint", function() return FP(1) end, { "vx::Point< float >::Point(float,float)", "vx::Point< float >::Point()" } },
	{ "new_iPoint", function() return IP(1, 2, 3) end, { "vx::Point< int >::Point(int,int)", "vx::Point< int >::Point()" } },
	{ "new_fRect", function() return FR(1, 2, 3) end, {
		"vx::Rect< float >::Rect(vx::Rect< float > const &)", "vx::Rect< float >::Rect(float,float,float,float)",
		"vx::Rect< float >::Rect(float,float)", "vx::Rect< float >::Rect()" } },
	{ "new_iRect", function() return IR(1, 2, 3, 4, 5) end, {
		"vx::Rect< int >::Rect(vx::Rect< int > const &)", "vx::Rect< int >::Rect(int,int,int,int)",
		"vx::Rect< int >::Rect(int,int)", "vx::Rect< int >::Rect()" } },
}, function(case) check.raises_exactly(overload(case[1], case[3]), case[2]) end)

-- Errors of the chosen form: a wrong class falls through to the last form of its count
local q, clock = Q(), vx.Clock()
check.cases({
	{ "Vector3(nil)", function() return V3(nil) end,
		"Error in new_Vector3 (arg 1), expected 'vx::Color const &' got 'nil'" },
	{ "Vector3(Quaternion)", function() return V3(q) end,
		"Error in new_Vector3 (arg 1), expected 'vx::Color const &' got 'vx::Quaternion *'" },
	{ "Vector3 of two values", function() return V3({ 1, 2 }) end,
		"Error in new_Vector3 (arg 1), expected 'vx::Color const &' got 'table'" },
	{ "Vector3(number)", function() return V3(5) end,
		"Error in new_Vector3 (arg 1), expected 'vx::Color const &' got 'number'" },
	{ "Vector3(text)", function() return V3("5") end,
		"Error in new_Vector3 (arg 1), expected 'vx::Color const &' got 'string'" },
	{ "Vector3(true)", function() return V3(true) end,
		"Error in new_Vector3 (arg 1), expected 'vx::Color const &' got 'boolean'" },
	{ "Vector3(file)", function() return V3(io.stdout) end,
		"Error in new_Vector3 (arg 1), expected 'vx::Color const &' got 'userdata (unknown type)'" },
	{ "Vector3 of no values", function() return V3({}) end,
		"Error in new_Vector3 (arg 1), expected 'vx::Color const &' got 'table'" },
	{ "Vector3 of a text third", function() return V3({ 1, 2, "z" }) end,
		"Error in new_Vector3 (arg 1), expected 'vx::Color const &' got 'table'" },
	{ "Vector3 of a text fourth", function() return V3({ 1, 2, 3, "w" }) end,
		"Error in new_Vector3 (arg 1), expected 'vx::Color const &' got 'table'" },
	{ "Vector3 of three tables", function() return V3({}, {}, {}) end,
		"Error in vx::Vector3::Vector3 (arg 1), expected 'float' got 'table'" },
	{ "Vector3(x, y, text)", function() return V3(1, 2, "z") end,
		"Error in vx::Vector3::Vector3 (arg 3), expected 'float' got 'string'" },
	{ "Vector4(nil)", function() return V4(nil) end,
		"Error in new_Vector4 (arg 1), expected 'vx::Color const &' got 'nil'" },
	{ "Vector4(Quaternion)", function() return V4(q) end,
		"Error in new_Vector4 (arg 1), expected 'vx::Color const &' got 'vx::Quaternion *'" },
	{ "Vector4 of two values", function() return V4({ 1, 2 }) end,
		"Error in new_Vector4 (arg 1), expected 'vx::Vector3 const &' got 'table'" },
	{ "Vector4(text at 4)", function() return V4(1, 2, 3, {}) end,
		"Error in vx::Vector4::Vector4 (arg 4), expected 'float' got 'table'" },
	{ "Vector2(5)", function() return V2(5) end,
		"Error in vx::tVector2< float >::tVector2 (arg 1), expected 'vx::tVector2< float > const &' got 'number'" },
	{ "Vector2(iVector2)", function() return V2(iv2) end,
		"Error in new_Vector2 (arg 1), expected 'vx::Vector2 *|vx::tVector2< float > *' got 'vx::iVector2 *|vx::tVector2< int > *'" },
	{ "iVector2(x, text)", function() return I2(1, "y") end,
		"Error in vx::tVector2< int >::tVector2 (arg 2), expected 'int' got 'string'" },
	{ "Color(r, text, b)", function() return C(1, "g", 0) end,
		"Error in vx::Color::Color (arg 2), expected 'float' got 'string'" },
	{ "Quaternion(Vector3)", function() return Q(v3) end,
		"Error in vx::Quaternion::Quaternion (arg 1), expected 'float' got 'vx::Vector3 *'" },
	{ "Quaternion(nil)", function() return Q(nil) end,
		"Error in vx::Quaternion::Quaternion (arg 1), expected 'float' got 'nil'" },
	{ "Quaternion(x, y, text)", function() return Q(1, 2, "z") end,
		"Error in vx::Quaternion::Quaternion (arg 3), expected 'float' got 'string'" },
	{ "Matrix3(1, 2, text)", function() return M3(1, 2, "x") end,
		"Error in new_Matrix3 (arg 1), expected 'vx::Vector3 const &' got 'number'" },
	{ "Matrix3 of a short row", function() return M3({ 1, 0, 0 }, { 0, 1 }, { 0, 0, 1 }) end,
		"Error in new_Matrix3 (arg 2), expected 'vx::Vector3 const &' got 'table'" },
	{ "Matrix3 of a nil row", function() return M3(v3, v3, nil) end,
		"Error in new_Matrix3 (arg 3), expected 'vx::Vector3 const &' got 'nil'" },
	{ "Matrix3(Vector3)", function() return M3(v3) end, "Expected a table of float, got userdata" },
	{ "Matrix3(nil)", function() return M3(nil) end, "Expected a table of float, got nil" },
	{ "Matrix3(two, text)", function() return M3(1, "y") end,
		"Error in vx::Matrix3::Matrix3 (arg 2), expected 'float' got 'string'" },
	{ "Matrix4(5)", function() return M4(5) end, "Expected a table of float, got number" },
	{ "Matrix4(Quaternion)", function() return M4(q) end, "Expected a table of float, got userdata" },
	{ "Matrix4(twelve, text)", function() return M4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, "l") end,
		"Error in vx::Matrix4::Matrix4 (arg 12), expected 'float' got 'string'" },
	{ "fPoint(x, text)", function() return FP(1, "y") end,
		"Error in vx::Point< float >::Point (arg 2), expected 'float' got 'string'" },
	{ "iPoint(nil, y)", function() return IP(nil, 1) end,
		"Error in vx::Point< int >::Point (arg 1), expected 'int' got 'nil'" },
	{ "fRect(5)", function() return FR(5) end,
		"Error in vx::Rect< float >::Rect (arg 1), expected 'vx::Rect< float > const &' got 'number'" },
	{ "fRect(iRect)", function() return FR(IR()) end,
		"Error in new_fRect (arg 1), expected 'vx::Rect< float > *|vx::fRect *' got 'vx::iRect *|vx::Rect< int > *'" },
	{ "iRect(Clock)", function() return IR(clock) end,
		"Error in new_iRect (arg 1), expected 'vx::iRect *|vx::Rect< int > *' got 'vx::Clock *'" },
	{ "iRect(x, text)", function() return IR(1, "y") end,
		"Error in vx::Rect< int >::Rect (arg 2), expected 'int' got 'string'" },
}, function(case) check.raises_exactly(case[3], case[2]) end)
print("math constructors pick their forms and refuse as declared")

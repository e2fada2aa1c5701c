-- The Lua class Vector4: construction from every form, attributes, operators, Abs, Set and the
-- constant values, and the errors each refuses wrong arguments with.
local check = require("support.assertions")
local V = vx.Vector4
local inf = math.huge

local function xyzw(v) return { x = v.x, y = v.y, z = v.z, w = v.w } end
local function same(v, x, y, z, w, what) check.equal(xyzw(v), { x = x, y = y, z = z, w = w }, what) end

-- Constructors
check.cases({
	{ "none", function() return V() end, 0, 0, 0, 1 },
	{ "numbers", function() return V(1, 2, "3", 4) end, 1, 2, 3, 4 },
	{ "copy", function() return V(V(5, 6, 7, 8)) end, 5, 6, 7, 8 },
	{ "Vector2", function() return V(vx.Vector2(1, 2)) end, 1, 2, 1, 1 },
	{ "iVector2", function() return V(vx.iVector2(-1, 2)) end, -1, 2, 1, 1 },
	{ "Vector3", function() return V(vx.Vector3(1, 2, 3)) end, 1, 2, 3, 1 },
	{ "table of three", function() return V({ 1, 2, 3 }) end, 1, 2, 3, 1 },
	{ "table of four drops the fourth", function() return V({ 1, 2, 3, 4 }) end, 1, 2, 3, 1 },
}, function(case) same(case[2](), case[3], case[4], case[5], case[6], case[1]) end)

local new_prototypes = "Wrong arguments for overloaded function 'new_Vector4'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::Vector4::Vector4(float,float,float,float)\n" ..
	"    vx::Vector4::Vector4(vx::tVector2< float > const &)\n" ..
	"    vx::Vector4::Vector4(vx::tVector2< int > const &)\n" ..
	"    vx::Vector4::Vector4(vx::Vector3 const &)\n" ..
	"    vx::Vector4::Vector4(float const *)\n" ..
	"    vx::Vector4::Vector4(vx::Color const &)\n" ..
	"    vx::Vector4::Vector4(vx::Vector4 const &)\n" ..
	"    vx::Vector4::Vector4()\n"
check.cases({
	{ name = "two", call = function() return V(1, 2) end, message = new_prototypes },
	{ name = "three", call = function() return V(1, 2, 3) end, message = new_prototypes },
	{ name = "five", call = function() return V(1, 2, 3, 4, 5) end, message = new_prototypes },
	{ name = "short table", call = function() return V({ 1, 2 }) end,
		message = "Error in new_Vector4 (arg 1), expected 'vx::Vector3 const &' got 'table'" },
	{ name = "table with text", call = function() return V({ 1, "a", 3 }) end,
		message = "Error in new_Vector4 (arg 1), expected 'vx::Vector3 const &' got 'table'" },
	{ name = "nil", call = function() return V(nil) end,
		message = "Error in new_Vector4 (arg 1), expected 'vx::Color const &' got 'nil'" },
	{ name = "number", call = function() return V(5) end,
		message = "Error in new_Vector4 (arg 1), expected 'vx::Color const &' got 'number'" },
	{ name = "other class", call = function() return V(vx.fRect()) end,
		message = "Error in new_Vector4 (arg 1), expected 'vx::Color const &' got 'vx::Rect< float > *|vx::fRect *'" },
	{ name = "text", call = function() return V(1, 2, "x", 4) end,
		message = "Error in vx::Vector4::Vector4 (arg 3), expected 'float' got 'string'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Attributes
local v = V()
v.x, v.y, v.z, v.w = 1, "2", 3.5, -4
same(v, 1, 2, 3.5, -4)
check.raises_exactly("Error in vx::Vector4::w (arg 2), expected 'float' got 'table'", function() v.w = {} end)

-- Operators
local a, b = V(1, 2, 3, 4), V(2, -1, 0.5, 8)
check.cases({
	{ "add vector", function() return a + b end, 3, 1, 3.5, 12 },
	{ "add number", function() return a + 1 end, 2, 3, 4, 5 },
	{ "sub vector", function() return a - b end, -1, 3, 2.5, -4 },
	{ "sub number", function() return a - "1" end, 0, 1, 2, 3 },
	{ "mul vector", function() return a * b end, 2, -2, 1.5, 32 },
	{ "mul number", function() return a * 2 end, 2, 4, 6, 8 },
	{ "div vector", function() return a / b end, 0.5, -2, 6, 0.5 },
	{ "div vector by zero", function() return a / V(0, 1, 1, 1) end, inf, 2, 3, 4 },
	{ "div number", function() return a / 2 end, 0.5, 1, 1.5, 2 },
	{ "div by zero", function() return a / 0 end, 0, 0, 0, 0 },
	{ "as method", function() return a:__sub(b) end, -1, 3, 2.5, -4 },
}, function(case)
	same(case[2](), case[3], case[4], case[5], case[6], case[1])
	same(a, 1, 2, 3, 4, "the left operand is unchanged")
end)
check.equal(V(1, 2, 3, 4) == V(1, 2, 3, 5), true, "w is not compared")
check.equal(V(1, 2, 3, 4) == V(1, 2, 4, 4), false)
check.equal(a == 1, false)

local function operator_prototypes(op, sign, extra)
	return "Wrong arguments for overloaded function 'Vector4___" .. op .. "'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    vx::Vector4::operator " .. sign .. "(vx::Vector4 const &) const\n" ..
		"    vx::Vector4::operator " .. sign .. "(float const) const\n" .. (extra or "")
end
check.cases({
	{ name = "number on the left", call = function() return 2 * a end,
		message = "Error in vx::Vector4::operator * (arg 1), expected 'vx::Vector4 const *' got 'number'" },
	{ name = "text", call = function() return a + "x" end,
		message = "Error in vx::Vector4::operator + (arg 2), expected 'float const' got 'string'" },
	{ name = "other class times", call = function() return a * vx.Vector3() end,
		message = "Error in vx::Vector4::operator * (arg 2), expected 'float const' got 'vx::Vector3 *'" },
	{ name = "equality count", call = function() return a:__eq() end,
		message = "Error in vx::Vector4::operator == expected 2..2 args, got 1" },
	{ name = "add count", call = function() return a:__add() end, message = operator_prototypes("add", "+") },
	{ name = "sub count", call = function() return a:__sub(1, 2) end, message = operator_prototypes("sub", "-") },
	{ name = "div count", call = function() return a:__div() end, message = operator_prototypes("div", "/") },
	{ name = "mul count", call = function() return a:__mul() end,
		message = operator_prototypes("mul", "*", "    vx::Vector4::operator *(vx::Matrix4 const &) const\n") },
}, function(case) check.raises_exactly(case.message, case.call) end)
check.raises("attempt to perform arithmetic", function() return -a end)

-- Abs keeps a zero's sign flipped as the engine does: c when c > 0, else -c
local abs = V(0, -1, 2, -3):Abs()
same(abs, 0, 1, 2, 3)
check.equal(1 / abs.x, -inf, "the first component is a negative zero")
check.raises_exactly("Error in vx::Vector4::Abs expected 1..1 args, got 2", function() return a:Abs(1) end)
check.raises_exactly("Error in vx::Vector4::Abs (arg 1), expected 'vx::Vector4 const *' got 'nil'", function() return a.Abs(nil) end)

-- Set
check.cases({
	{ "Set()", function(w) w:Set() end, 0, 0, 0, 1 },
	{ "Set(s)", function(w) w:Set(5) end, 5, 0, 0, 1 },
	{ "Set(text)", function(w) w:Set("5") end, 5, 0, 0, 1 },
	{ "Set(s1, s2)", function(w) w:Set(1, 2) end, 1, 2, 0, 1 },
	{ "Set(s1, s2, s3)", function(w) w:Set(1, 2, 3) end, 1, 2, 3, 1 },
	{ "Set(table of four)", function(w) w:Set({ 1, 2, 3, 4 }) end, 1, 2, 3, 4 },
	{ "Set(table of three)", function(w) w:Set({ 1, 2, 3 }) end, 9, 8, 7, 6 },
	{ "Set(table of five)", function(w) w:Set({ 1, 2, 3, 4, 5 }) end, 9, 8, 7, 6 },
	{ "Set(table with text)", function(w) w:Set({ 1, "a", 3, 4 }) end, 1, 0, 3, 4 },
}, function(case)
	local w = V(9, 8, 7, 6)
	check.equal(select("#", case[2](w)), 0, "returns nothing")
	same(w, case[3], case[4], case[5], case[6], case[1])
end)
check.cases({
	{ name = "four numbers", call = function() return a:Set(1, 2, 3, 4) end,
		message = "Wrong arguments for overloaded function 'Vector4_Set'\n  Possible C/C++ prototypes are:\n" ..
			"    vx::Vector4::Set(float,float,float)\n" ..
			"    vx::Vector4::Set(float,float)\n" ..
			"    vx::Vector4::Set(float)\n" ..
			"    vx::Vector4::Set()\n" ..
			"    vx::Vector4::Set(vx::array< float > const &)\n" },
	{ name = "boolean", call = function() return a:Set(true) end, message = "Expected a table of float, got boolean" },
	{ name = "text in pair", call = function() return a:Set(1, "x") end,
		message = "Error in vx::Vector4::Set (arg 3), expected 'float' got 'string'" },
	{ name = "object nil", call = function() return a.Set(nil, 1) end,
		message = "Error in vx::Vector4::Set (arg 1), expected 'vx::Vector4 *' got 'nil'" },
	{ name = "other object", call = function() return a.Set(vx.Vector3(), 1) end,
		message = "Error in Vector4_Set (arg 1), expected 'vx::Vector4 *' got 'vx::Vector3 *'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Constant values: the engine's own objects, never changed by a script
for _, case in ipairs({ { "Zero", 0 }, { "One", 1 } }) do
	local name, c = case[1], case[2]
	same(V[name], c, c, c, c, name)
	same(vx["Vector4_" .. name], c, c, c, c, "Vector4_" .. name)
	check.raises_exactly("This variable is immutable", function() V[name] = V() end)
	check.raises_exactly("This variable is immutable", function() vx["Vector4_" .. name] = V() end)
	local constant = V[name]
	check.raises_exactly("This variable is immutable", function() constant.w = 5 end)
	check.raises_exactly("This variable is immutable", function() constant:Set(5) end)
	same(constant + constant, 2 * c, 2 * c, 2 * c, 2 * c)
	same(V[name], c, c, c, c, name .. " unchanged")
end
print("Vector4 binds its members")

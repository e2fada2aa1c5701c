-- The Lua class Vector3: construction, attributes, operators, members, statics and constant
-- values, and the errors each refuses wrong arguments with.
local check = require("support.assertions")
local V = vx.Vector3
local inf = math.huge

local function xyz(v) return { x = v.x, y = v.y, z = v.z } end
local function same(v, x, y, z, what) check.near(v, { x = x, y = y, z = z }, what) end

-- Constructors
check.cases({
	{ name = "none", make = function() return V() end, x = 0, y = 0, z = 0 },
	{ name = "numbers", make = function() return V(1, 2, 3) end, x = 1, y = 2, z = 3 },
	{ name = "numeric strings", make = function() return V("1", "2.5", "-3") end, x = 1, y = 2.5, z = -3 },
	{ name = "copy", make = function() return V(V(4, 5, 6)) end, x = 4, y = 5, z = 6 },
	{ name = "table of three", make = function() return V({ 1, 2, 3 }) end, x = 1, y = 2, z = 3 },
	{ name = "table of four", make = function() return V({ 1, 2, 3, 4 }) end, x = 1, y = 2, z = 3 },
	{ name = "single precision", make = function() return V(0.1, 0, 0) end, x = 0.10000000149011612, y = 0, z = 0 },
}, function(case)
	local v = case.make()
	check.equal(xyz(v), { x = case.x, y = case.y, z = case.z })
end)

local new_prototypes = "Wrong arguments for overloaded function 'new_Vector3'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::Vector3::Vector3(float,float,float)\n" ..
	"    vx::Vector3::Vector3(vx::tVector2< float > const &)\n" ..
	"    vx::Vector3::Vector3(vx::tVector2< int > const &)\n" ..
	"    vx::Vector3::Vector3(vx::Vector4 const &)\n" ..
	"    vx::Vector3::Vector3(float const *)\n" ..
	"    vx::Vector3::Vector3(vx::Color const &)\n" ..
	"    vx::Vector3::Vector3(vx::Vector3 const &)\n" ..
	"    vx::Vector3::Vector3()\n"

check.cases({
	{ name = "two numbers", call = function() return V(1, 2) end, message = new_prototypes },
	{ name = "four numbers", call = function() return V(1, 2, 3, 4) end, message = new_prototypes },
	{ name = "short table", call = function() return V({ 1, 2 }) end,
		message = "Error in new_Vector3 (arg 1), expected 'vx::Color const &' got 'table'" },
	{ name = "nil", call = function() return V(nil) end,
		message = "Error in new_Vector3 (arg 1), expected 'vx::Color const &' got 'nil'" },
	{ name = "boolean", call = function() return V(true) end,
		message = "Error in new_Vector3 (arg 1), expected 'vx::Color const &' got 'boolean'" },
	{ name = "other class", call = function() return V(vx.Clock()) end,
		message = "Error in new_Vector3 (arg 1), expected 'vx::Color const &' got 'vx::Clock *'" },
	{ name = "float array without three floats", call = function() return V(vx.FloatArray()) end,
		message = "Error in vx::Vector3::Vector3 (arg 1), expected 'float const *' got 'vx::array< float > *'" },
	{ name = "text", call = function() return V(1, "x", 3) end,
		message = "Error in vx::Vector3::Vector3 (arg 2), expected 'float' got 'string'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Attributes
local v = V(1, 2, 3)
v.x, v.y, v.z = 4, "5", 6.5
check.equal(xyz(v), { x = 4, y = 5, z = 6.5 })
v.x = 1 / 3
check.equal(v.x, 0.3333333432674408, "a component keeps single precision")
check.raises_exactly("Error in vx::Vector3::x (arg 2), expected 'float' got 'string'", function() v.x = "a" end)
check.raises_exactly("Error in vx::Vector3::y (arg 2), expected 'float' got 'table'", function() v.y = {} end)

-- Operators
local a, b = V(1, 2, 3), V(4, -5, 0.5)
check.cases({
	{ name = "add vector", value = function() return a + b end, x = 5, y = -3, z = 3.5 },
	{ name = "add number", value = function() return a + 1 end, x = 2, y = 3, z = 4 },
	{ name = "add numeric string", value = function() return a + "1" end, x = 2, y = 3, z = 4 },
	{ name = "sub vector", value = function() return a - b end, x = -3, y = 7, z = 2.5 },
	{ name = "sub number", value = function() return a - 1 end, x = 0, y = 1, z = 2 },
	{ name = "mul vector", value = function() return a * b end, x = 4, y = -10, z = 1.5 },
	{ name = "mul number", value = function() return a * 2 end, x = 2, y = 4, z = 6 },
	{ name = "div vector", value = function() return a / V(2, 4, 0.5) end, x = 0.5, y = 0.5, z = 6 },
	{ name = "div number", value = function() return a / 2 end, x = 0.5, y = 1, z = 1.5 },
	{ name = "div by zero", value = function() return a / 0 end, x = 0, y = 0, z = 0 },
	{ name = "div by zero vector", value = function() return a / V(0, 1, 1) end, x = inf, y = 2, z = 3 },
	{ name = "operator as method", value = function() return a:__add(b) end, x = 5, y = -3, z = 3.5 },
}, function(case)
	same(case.value(), case.x, case.y, case.z)
	check.equal(xyz(a), { x = 1, y = 2, z = 3 }, "the left operand is unchanged")
end)

check.equal(V(1, 2, 3) == V(1, 2, 3), true)
check.equal(V(1, 2, 3) == V(1, 2, 3.5), false)
check.equal(a == 5, false)
check.equal(V.Zero == V.Zero, true)
check.equal(V.Zero == V(), true)

local function operator_prototypes(symbol, sign, extra)
	return "Wrong arguments for overloaded function '" .. symbol .. "'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    vx::Vector3::operator " .. sign .. "(vx::Vector3 const &) const\n" ..
		"    vx::Vector3::operator " .. sign .. "(float const) const\n" .. (extra or "")
end
check.cases({
	{ name = "number on the left", call = function() return 1 + a end,
		message = "Error in vx::Vector3::operator + (arg 1), expected 'vx::Vector3 const *' got 'number'" },
	{ name = "number on the left of *", call = function() return 2 * a end,
		message = "Error in vx::Vector3::operator * (arg 1), expected 'vx::Vector3 const *' got 'number'" },
	{ name = "another class", call = function() return a + vx.time() end,
		message = "Error in vx::Vector3::operator + (arg 2), expected 'float const' got 'vx::time *'" },
	{ name = "text", call = function() return a - "x" end,
		message = "Error in vx::Vector3::operator - (arg 2), expected 'float const' got 'string'" },
	{ name = "text times", call = function() return a * "x" end,
		message = "Error in vx::Vector3::operator * (arg 2), expected 'float const' got 'string'" },
	{ name = "table", call = function() return a / {} end,
		message = "Error in vx::Vector3::operator / (arg 2), expected 'float const' got 'table'" },
	{ name = "equality needs two", call = function() return a:__eq() end,
		message = "Error in vx::Vector3::operator == expected 2..2 args, got 1" },
	{ name = "one operand", call = function() return a:__add() end,
		message = operator_prototypes("Vector3___add", "+") },
	{ name = "three operands", call = function() return a:__div(1, 2) end,
		message = operator_prototypes("Vector3___div", "/") },
	{ name = "matrix forms listed", call = function() return a:__mul() end,
		message = operator_prototypes("Vector3___mul", "*",
			"    vx::Vector3::operator *(vx::Matrix3 const &) const\n" ..
			"    vx::Vector3::operator *(vx::Matrix4 const &) const\n") },
}, function(case) check.raises_exactly(case.message, case.call) end)
check.raises("attempt to perform arithmetic", function() return -a end)

-- Members
check.cases({
	{ name = "Dot", value = function() return a:Dot(b) end, expected = 4 - 10 + 1.5 },
	{ name = "Len2", value = function() return V(1, 2, 2):Len2() end, expected = 9 },
	{ name = "Len", value = function() return V(1, 2, 2):Len() end, expected = 3 },
	{ name = "Len single precision", value = function() return V(1, 1, 1):Len() end, expected = 1.7320507764816284 },
	{ name = "Dist2", value = function() return V.Dist2(V(1, 1, 1), V(2, 3, 4)) end, expected = 14 },
	{ name = "Dist", value = function() return V.Dist(V(1, 1, 1), V(1, 4, 5)) end, expected = 5 },
	{ name = "Dist as module function", value = function() return vx.Vector3_Dist(V(), V(3, 4, 0)) end, expected = 5 },
}, function(case) check.equal(case.value(), case.expected) end)

check.cases({
	{ name = "Cross", value = function() return V(1, 0, 0):Cross(V(0, 1, 0)) end, x = 0, y = 0, z = 1 },
	{ name = "Normalized", value = function() return V(3, 0, 4):Normalized() end, x = 0.6, y = 0, z = 0.8 },
	{ name = "Normalized zero", value = function() return V():Normalized() end, x = 0, y = 0, z = 0 },
	{ name = "Reversed", value = function() return V(1, -2, 0):Reversed() end, x = -1, y = 2, z = 0 },
	{ name = "Inversed", value = function() return V(0, 2, 0):Inversed() end, x = inf, y = 0.5, z = inf },
	{ name = "Abs", value = function() return V(0, -2, 3):Abs() end, x = 0, y = 2, z = 3 },
	{ name = "Sign", value = function() return V(0, -2, 3):Sign() end, x = 1, y = -1, z = 1 },
	{ name = "Ceil", value = function() return V(2, 2.5, -2.5):Ceil() end, x = 2, y = 3, z = -2 },
	{ name = "Floor", value = function() return V(-2, -2.5, 2.5):Floor() end, x = -2, y = -3, z = 2 },
	{ name = "Clamped numbers", value = function() return V(-1, 0.5, 2):Clamped(0, 1) end, x = 0, y = 0.5, z = 1 },
	{ name = "Clamped vectors", value = function() return V(-1, 0.5, 2):Clamped(V(0, 0.6, 0), V(1, 1, 1.5)) end,
		x = 0, y = 0.6, z = 1.5 },
	{ name = "ClampedMagnitude shorter", value = function() return V(3, 4, 0):ClampedMagnitude(0, 2) end, x = 1.2, y = 1.6, z = 0 },
	{ name = "ClampedMagnitude longer", value = function() return V(0.6, 0.8, 0):ClampedMagnitude(2, 3) end, x = 1.2, y = 1.6, z = 0 },
	{ name = "ClampedMagnitude zero", value = function() return V():ClampedMagnitude(1, 2) end, x = 0, y = 0, z = 0 },
	{ name = "Reflected", value = function() return V(1, -1, 0):Reflected(V(0, 1, 0)) end, x = 1, y = 1, z = 0 },
	{ name = "Refracted", value = function() return V(1, 2, 3):Refracted(V(1, 0, 0)) end, x = 1, y = 2, z = 3 },
	{ name = "Refracted ratio", value = function() return V(1, 2, 3):Refracted(V(1, 0, 0), 2) end, x = 3, y = 4, z = 6 },
	{ name = "Refracted ratios", value = function() return V(1, 2, 3):Refracted(V(1, 0, 0), 1, 2) end, x = 0, y = 1, z = 1.5 },
	{ name = "FaceForward", value = function() return V(1, 0, 0):FaceForward(V(1, 0, 0)) end, x = -1, y = 0, z = 0 },
	{ name = "FaceForward away", value = function() return V(1, 0, 0):FaceForward(V(-1, 0, 0)) end, x = 1, y = 0, z = 0 },
	{ name = "Maximum", value = function() return V.Maximum(V(1, 5, 3), V(2, 4, 3)) end, x = 2, y = 5, z = 3 },
	{ name = "Minimum", value = function() return vx.Vector3_Minimum(V(1, 5, 3), V(2, 4, 3)) end, x = 1, y = 4, z = 3 },
}, function(case) same(case.value(), case.x, case.y, case.z) end)

-- In place (Ceil and Floor above are the true ceiling and floor: whole numbers stay)
-- In place
check.cases({
	{ name = "Set()", run = function(w) w:Set() end, x = 0, y = 0, z = 0 },
	{ name = "Set(s)", run = function(w) w:Set(5) end, x = 5, y = 0, z = 0 },
	{ name = "Set(text)", run = function(w) w:Set("7") end, x = 7, y = 0, z = 0 },
	{ name = "Set(s1, s2)", run = function(w) w:Set(1, 2) end, x = 1, y = 2, z = 0 },
	{ name = "Set(s1, s2, s3)", run = function(w) w:Set(4, 5, 6) end, x = 4, y = 5, z = 6 },
	{ name = "Set(w)", run = function(w) w:Set(V(7, 8, 9)) end, x = 7, y = 8, z = 9 },
	{ name = "Set(table)", run = function(w) w:Set({ 1, 2, 3 }) end, x = 1, y = 2, z = 3 },
	{ name = "Set(short table)", run = function(w) w:Set({ 1, 2 }) end, x = 9, y = 8, z = 7 },
	{ name = "Set(table with text)", run = function(w) w:Set({ 1, "a", 3 }) end, x = 1, y = 0, z = 3 },
	{ name = "Reverse", run = function(w) w:Reverse() end, x = -9, y = -8, z = -7 },
	{ name = "Inverse", run = function(w) w:Set(0, 2, 4) w:Inverse() end, x = 0, y = 0.5, z = 0.25 },
	{ name = "Normalize", run = function(w) w:Set(0, 3, 4) w:Normalize() end, x = 0, y = 0.6, z = 0.8 },
	{ name = "Normalize zero", run = function(w) w:Set() w:Normalize() end, x = 0, y = 0, z = 0 },
}, function(case)
	local w = V(9, 8, 7)
	check.equal(select("#", case.run(w)), 0, "returns nothing")
	same(w, case.x, case.y, case.z)
end)

-- Wrong counts and types
local set_prototypes = "Wrong arguments for overloaded function 'Vector3_Set'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::Vector3::Set(float,float,float)\n" ..
	"    vx::Vector3::Set(float,float)\n" ..
	"    vx::Vector3::Set(float)\n" ..
	"    vx::Vector3::Set()\n" ..
	"    vx::Vector3::Set(vx::Vector3 &)\n" ..
	"    vx::Vector3::Set(vx::array< float > const &)\n"
check.cases({
	{ name = "Dot count", call = function() return a:Dot() end, message = "Error in vx::Vector3::Dot expected 2..2 args, got 1" },
	{ name = "Len count", call = function() return a:Len(1) end, message = "Error in vx::Vector3::Len expected 1..1 args, got 2" },
	{ name = "ClampedMagnitude count", call = function() return a:ClampedMagnitude(1) end,
		message = "Error in vx::Vector3::ClampedMagnitude expected 3..3 args, got 2" },
	{ name = "Maximum count", call = function() return V.Maximum(a) end,
		message = "Error in vx::Vector3::Maximum expected 2..2 args, got 1" },
	{ name = "Dot number", call = function() return a:Dot(1) end,
		message = "Error in vx::Vector3::Dot (arg 2), expected 'vx::Vector3 const &' got 'number'" },
	{ name = "Dot other class", call = function() return a:Dot(vx.time()) end,
		message = "Error in Vector3_Dot (arg 2), expected 'vx::Vector3 *' got 'vx::time *'" },
	{ name = "object number", call = function() return a.Len(5) end,
		message = "Error in vx::Vector3::Len (arg 1), expected 'vx::Vector3 const *' got 'number'" },
	{ name = "object nil", call = function() return a.Dot(nil, a) end,
		message = "Error in vx::Vector3::Dot (arg 1), expected 'vx::Vector3 const *' got 'nil'" },
	{ name = "in-place object nil", call = function() return a.Normalize(nil) end,
		message = "Error in vx::Vector3::Normalize (arg 1), expected 'vx::Vector3 *' got 'nil'" },
	{ name = "FaceForward text", call = function() return a:FaceForward(1) end,
		message = "Error in vx::Vector3::FaceForward (arg 2), expected 'vx::Vector3 &' got 'number'" },
	{ name = "Set count", call = function() return a:Set(1, 2, 3, 4) end, message = set_prototypes },
	{ name = "Set boolean", call = function() return a:Set(true) end, message = "Expected a table of float, got boolean" },
	{ name = "Set text in pair", call = function() return a:Set(1, "x") end,
		message = "Error in vx::Vector3::Set (arg 3), expected 'float' got 'string'" },
	{ name = "Clamped mixed", call = function() return a:Clamped(V(), 1) end,
		message = "Error in vx::Vector3::Clamped (arg 2), expected 'float' got 'vx::Vector3 *'" },
	{ name = "Clamped count", call = function() return a:Clamped(1) end,
		message = "Wrong arguments for overloaded function 'Vector3_Clamped'\n  Possible C/C++ prototypes are:\n" ..
			"    vx::Vector3::Clamped(float,float) const\n" ..
			"    vx::Vector3::Clamped(vx::Vector3 const &,vx::Vector3 const &) const\n" },
	{ name = "Refracted count", call = function() return a:Refracted() end,
		message = "Wrong arguments for overloaded function 'Vector3_Refracted'\n  Possible C/C++ prototypes are:\n" ..
			"    vx::Vector3::Refracted(vx::Vector3 const &,float,float) const\n" ..
			"    vx::Vector3::Refracted(vx::Vector3 const &,float) const\n" ..
			"    vx::Vector3::Refracted(vx::Vector3 const &) const\n" },
	{ name = "Random mixed", call = function() return V.Random(a, 5) end,
		message = "Error in vx::Vector3::Random (arg 1), expected 'float' got 'vx::Vector3 *'" },
	{ name = "Random count", call = function() return V.Random(1, 2, 3) end,
		message = "Wrong arguments for overloaded function 'Vector3_Random'\n  Possible C/C++ prototypes are:\n" ..
			"    vx::Vector3::Random(float,float)\n" ..
			"    vx::Vector3::Random(float)\n" ..
			"    vx::Vector3::Random()\n" ..
			"    vx::Vector3::Random(vx::Vector3 const &,vx::Vector3 const &)\n" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Random draws within its bounds
for _ = 1, 100 do
	local r = V.Random()
	for _, c in ipairs({ r.x, r.y, r.z }) do
		assert(c >= -1 and c < 1, "Random() within [-1, 1)")
	end
	r = vx.Vector3_Random(V(0, 10, -5), V(1, 11, -4))
	assert(r.x >= 0 and r.x <= 1 and r.y >= 10 and r.y <= 11 and r.z >= -5 and r.z <= -4, "Random(a, b) within a, b")
	r = V.Random(2)
	assert(r.x >= 1 and r.x <= 2, "Random(s) between s and 1")
end

-- Constant values: right values, the engine's own objects, never changed by a script
check.cases({
	{ "Zero", 0, 0, 0 }, { "One", 1, 1, 1 }, { "Left", -1, 0, 0 }, { "Right", 1, 0, 0 },
	{ "Up", 0, 1, 0 }, { "Down", 0, -1, 0 }, { "Front", 0, 0, 1 }, { "Back", 0, 0, -1 },
}, function(case)
	local name = case[1]
	same(V[name], case[2], case[3], case[4], name)
	same(vx["Vector3_" .. name], case[2], case[3], case[4], "Vector3_" .. name)
	check.raises_exactly("This variable is immutable", function() V[name] = V() end)
	check.raises_exactly("This variable is immutable", function() vx["Vector3_" .. name] = nil end)
	local constant = V[name]
	check.raises_exactly("This variable is immutable", function() constant.x = 5 end)
	check.raises_exactly("This variable is immutable", function() constant:Set(5) end)
	check.raises_exactly("This variable is immutable", function() constant:Normalize() end)
	check.raises_exactly("This variable is immutable", function() constant:Reverse() end)
	check.raises_exactly("This variable is immutable", function() constant:Inverse() end)
	same(V(1, 1, 1):__add(constant) - 1, case[2], case[3], case[4], "a constant reads as an argument")
	-- reading members work on the constant and leave it as it was
	same(constant + constant, 2 * case[2], 2 * case[3], 2 * case[4])
	same(constant:FaceForward(V(1, 1, 1)), case[2] + case[3] + case[4] >= 0 and -case[2] or case[2],
		case[2] + case[3] + case[4] >= 0 and -case[3] or case[3], case[2] + case[3] + case[4] >= 0 and -case[4] or case[4])
	same(V[name], case[2], case[3], case[4], name .. " unchanged")
end)

-- Results are new objects: changing one leaves the source alone
local source = V(1, 2, 3)
local copy = source:Normalized()
copy.x = 100
check.equal(source.x, 1)
print("Vector3 binds its members")

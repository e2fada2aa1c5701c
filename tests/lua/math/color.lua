-- The Lua class Color: construction, channels, operators, packing, clamping, statics and named
-- colours, and the errors each refuses wrong arguments with.
local check = require("support.assertions")
local C = vx.Color
local inf = math.huge

local function rgba(c) return { r = c.r, g = c.g, b = c.b, a = c.a } end
local function same(c, r, g, b, a, what) check.near(c, { r = r, g = g, b = b, a = a }, what) end

-- Constructors
check.cases({
	{ name = "none", make = function() return C() end, r = 0, g = 0, b = 0, a = 1 },
	{ name = "three", make = function() return C(0.5, 0.25, 0.75) end, r = 0.5, g = 0.25, b = 0.75, a = 1 },
	{ name = "four", make = function() return C(1, 2, 3, 4) end, r = 1, g = 2, b = 3, a = 4 },
	{ name = "numeric strings", make = function() return C("1", "0.5", "-2", "3") end, r = 1, g = 0.5, b = -2, a = 3 },
	{ name = "single precision", make = function() return C(0.1, 0, 0) end, r = 0.10000000149011612, g = 0, b = 0, a = 1 },
}, function(case) check.equal(rgba(case.make()), { r = case.r, g = case.g, b = case.b, a = case.a }) end)

local new_prototypes = "Wrong arguments for overloaded function 'new_Color'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::Color::Color(float,float,float,float)\n" ..
	"    vx::Color::Color(float,float,float)\n" ..
	"    vx::Color::Color()\n"
check.cases({
	{ name = "one", call = function() return C(1) end, message = new_prototypes },
	{ name = "two", call = function() return C(1, 2) end, message = new_prototypes },
	{ name = "five", call = function() return C(1, 2, 3, 4, 5) end, message = new_prototypes },
	{ name = "copy is no form", call = function() return C(C()) end, message = new_prototypes },
	{ name = "text", call = function() return C(1, "x", 3) end,
		message = "Error in vx::Color::Color (arg 2), expected 'float' got 'string'" },
	{ name = "table", call = function() return C(1, 2, 3, {}) end,
		message = "Error in vx::Color::Color (arg 4), expected 'float' got 'table'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Channels
local c = C()
c.r, c.g, c.b, c.a = 0.5, "0.25", 2, -1
check.equal(rgba(c), { r = 0.5, g = 0.25, b = 2, a = -1 })
c.r = 1 / 3
check.equal(c.r, 0.3333333432674408, "a channel keeps single precision")
check.raises_exactly("Error in vx::Color::g (arg 2), expected 'float' got 'string'", function() c.g = "x" end)
check.raises_exactly("Error in vx::Color::a (arg 2), expected 'float' got 'table'", function() c.a = {} end)

-- Operators: the alpha channel takes part in each
local a, b = C(0.5, 1, 2, 1), C(2, 4, 0.5, 0.5)
check.cases({
	{ name = "add colour", value = function() return a + b end, 2.5, 5, 2.5, 1.5 },
	{ name = "add number", value = function() return C(1, 1, 1, 1) + 1 end, 2, 2, 2, 2 },
	{ name = "add numeric string", value = function() return a + "1" end, 1.5, 2, 3, 2 },
	{ name = "sub colour", value = function() return a - b end, -1.5, -3, 1.5, 0.5 },
	{ name = "sub number", value = function() return a - 1 end, -0.5, 0, 1, 0 },
	{ name = "mul colour", value = function() return a * b end, 1, 4, 1, 0.5 },
	{ name = "mul number", value = function() return a * 2 end, 1, 2, 4, 2 },
	{ name = "div colour", value = function() return a / b end, 0.25, 0.25, 4, 2 },
	{ name = "div number", value = function() return a / 4 end, 0.125, 0.25, 0.5, 0.25 },
	{ name = "div by zero", value = function() return C(0.2, 0.4, 0.6, 1) / 0 end, inf, inf, inf, inf },
	{ name = "div by zero colour", value = function() return a / C(0, 1, 1, 1) end, inf, 1, 2, 1 },
	{ name = "operator as method", value = function() return a:__add(1) end, 1.5, 2, 3, 2 },
}, function(case)
	same(case.value(), case[1], case[2], case[3], case[4])
	check.equal(rgba(a), { r = 0.5, g = 1, b = 2, a = 1 }, "the left operand is unchanged")
end)

check.cases({
	{ C(1, 0, 0) == C(1, 0, 0, 1), true },
	{ C(1, 0, 0) == C(1, 0, 0, 0.5), false },
	{ C(0 / 0, 0, 0, 1) == C(5, 0, 0, 1), false },
	{ C.Red == C.Red, true },
	{ C.White == C.One, true },
	{ a == 5, false },
}, function(case) check.equal(case[1], case[2]) end)

local function operator_prototypes(symbol, sign)
	return "Wrong arguments for overloaded function '" .. symbol .. "'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    vx::Color::operator " .. sign .. "(vx::Color const &) const\n" ..
		"    vx::Color::operator " .. sign .. "(float const) const\n"
end
check.cases({
	{ name = "number on the left", call = function() return 2 * a end,
		message = "Error in vx::Color::operator * (arg 1), expected 'vx::Color const *' got 'number'" },
	{ name = "table operand", call = function() return a + { 1, 0, 0 } end,
		message = "Error in vx::Color::operator + (arg 2), expected 'float const' got 'table'" },
	{ name = "another class", call = function() return a - vx.Vector3() end,
		message = "Error in vx::Color::operator - (arg 2), expected 'float const' got 'vx::Vector3 *'" },
	{ name = "text", call = function() return a / "x" end,
		message = "Error in vx::Color::operator / (arg 2), expected 'float const' got 'string'" },
	{ name = "another class on the left", call = function() return a.__mul(vx.Vector3(), a) end,
		message = "Error in Color___mul (arg 1), expected 'vx::Color *' got 'vx::Vector3 *'" },
	{ name = "equality needs two", call = function() return a:__eq() end,
		message = "Error in vx::Color::operator == expected 2..2 args, got 1" },
	{ name = "add one operand", call = function() return a:__add() end, message = operator_prototypes("Color___add", "+") },
	{ name = "sub three operands", call = function() return a:__sub(1, 2) end, message = operator_prototypes("Color___sub", "-") },
	{ name = "mul none", call = function() return a.__mul() end, message = operator_prototypes("Color___mul", "*") },
	{ name = "div one operand", call = function() return a:__div() end, message = operator_prototypes("Color___div", "/") },
}, function(case) check.raises_exactly(case.message, case.call) end)
check.raises("attempt to perform arithmetic", function() return -a end)

-- Members with a number result
check.cases({
	{ name = "Grayscale white", value = function() return C.White:Grayscale() end, expected = 1 },
	{ name = "Fastgray white", value = function() return C.White:Fastgray() end, expected = 1 },
	{ name = "Grayscale weights", value = function() return C(1, 0, 0, 0):Grayscale() end, expected = 0.30000001192092896 },
	{ name = "Grayscale green", value = function() return C(0, 1, 0):Grayscale() end, expected = 0.5899999737739563 },
	{ name = "Fastgray third", value = function() return C(1, 0, 0, 5):Fastgray() end, expected = 0.3333333432674408 },
	{ name = "AsInteger", value = function() return C(1, 0.5, 0, 1):AsInteger() end, expected = 0xFF007FFF },
	{ name = "AsInteger white", value = function() return C.White:AsInteger() end, expected = 4294967295 },
	{ name = "AsInteger zero", value = function() return C.Zero:AsInteger() end, expected = 0 },
	{ name = "AsInteger bytes", value = function() return C(0x12 / 255, 0x34 / 255, 0x56 / 255, 0x78 / 255):AsInteger() end,
		expected = 0x78563412 },
	{ name = "ARGBtoRGBA", value = function() return C.ARGBtoRGBA(0x11223344) end, expected = 0x44332211 },
	{ name = "ARGBtoRGBA high byte", value = function() return vx.Color_ARGBtoRGBA(0xFF000000) end, expected = 0xFF },
	{ name = "ARGBtoRGBA low byte", value = function() return C.ARGBtoRGBA(0xFE) end, expected = 0xFE000000 },
	{ name = "ARGBtoRGBA low 32 bits", value = function() return C.ARGBtoRGBA(2 ^ 32 + 0x11223344) end, expected = 0x44332211 },
	{ name = "ARGBtoRGBA truncates", value = function() return C.ARGBtoRGBA(0x11223344 + 0.9) end, expected = 0x44332211 },
	{ name = "Dist2", value = function() return C.Dist2(C(0, 0, 0, 0), C(1, 1, 1, 1)) end, expected = 4 },
	{ name = "Dist", value = function() return C.Dist(C(0, 0, 0, 0), C(1, 1, 1, 1)) end, expected = 2 },
	{ name = "Dist alpha", value = function() return vx.Color_Dist(C(0, 0, 0, 0), C(0, 0, 0, 3)) end, expected = 3 },
	{ name = "Dist2 module", value = function() return vx.Color_Dist2(C(1, 2, 3, 4), C(2, 2, 3, 4)) end, expected = 1 },
}, function(case) check.equal(case.value(), case.expected) end)

-- FromInteger sets in place from 0xAABBGGRR
check.cases({
	{ name = "red", n = 0xFF0000FF, 1, 0, 0, 1 },
	{ name = "bytes", n = 0x80402000, 0, 0x20 * 0.003921569, 0x40 * 0.003921569, 0x80 * 0.003921569 },
	{ name = "zero", n = 0, 0, 0, 0, 0 },
	{ name = "past 32 bits", n = 2 ^ 32 + 0xFF, 1, 0, 0, 0 },
	{ name = "text", n = "255", 1, 0, 0, 0 },
}, function(case)
	local x = C(0.5, 0.5, 0.5, 0.5)
	check.equal(select("#", x:FromInteger(case.n)), 0, "returns nothing")
	same(x, case[1], case[2], case[3], case[4])
end)
-- Channels outside 0..1 pack without fault
for _, hostile in ipairs({ C(1e30, -5, 0 / 0, 2), C(-1e30, inf, -inf, 0 / 0) }) do
	local n = hostile:AsInteger()
	assert(n >= 0 and n <= 4294967295 and n == math.floor(n), "AsInteger stays a 32-bit value")
end
local round = C()
round:FromInteger(0x12345678)
check.equal(round:AsInteger(), 0x12345678, "FromInteger and AsInteger round-trip")

-- Members with a colour result
check.cases({
	{ name = "ScaleChroma", value = function() return C(0.5, 0.5, 0.5, 0.5):ScaleChroma(2) end, 1, 1, 1, 0.5 },
	{ name = "Clamped numbers", value = function() return C(2, -1, 0.5, 3):Clamped(0, 1) end, 1, 0, 0.5, 1 },
	{ name = "Clamped colours", value = function() return C(2, -1, 0.5, 3):Clamped(C(0, 0, 0.6, 0), C(1.5, 1, 1, 2)) end,
		1.5, 0, 0.6, 2 },
	{ name = "Clamped low above high", value = function() return C(0.1, 0.5, 0.9, 2):Clamped(0.5, 0.2) end, 0.5, 0.2, 0.2, 0.2 },
	{ name = "ClampedMagnitude scales alpha", value = function() return C(3, 4, 0, 1):ClampedMagnitude(0, 1) end, 0.6, 0.8, 0, 0.2 },
	{ name = "ClampedMagnitude grows", value = function() return C(0.3, 0.4, 0, 1):ClampedMagnitude(1, 2) end, 0.6, 0.8, 0, 2 },
	{ name = "ClampedMagnitude in range", value = function() return C(0.3, 0.4, 0, 1):ClampedMagnitude(0, 1) end, 0.3, 0.4, 0, 1 },
	{ name = "ClampedMagnitude tiny", value = function() return C(0.0001, 0, 0, 1):ClampedMagnitude(1, 2) end, 0.0001, 0, 0, 1 },
}, function(case) same(case.value(), case[1], case[2], case[3], case[4]) end)

-- Set
check.cases({
	{ name = "Set()", run = function(x) x:Set() end, 0, 0, 0, 1 },
	{ name = "Set(r)", run = function(x) x:Set(0.5) end, 0.5, 0, 0, 1 },
	{ name = "Set(r, g)", run = function(x) x:Set(0.5, 0.25) end, 0.5, 0.25, 0, 1 },
	{ name = "Set(r, g, b)", run = function(x) x:Set(1, 2, 3) end, 1, 2, 3, 1 },
	{ name = "Set(r, g, b, a)", run = function(x) x:Set(1, 2, 3, 4) end, 1, 2, 3, 4 },
	{ name = "Set text", run = function(x) x:Set("2") end, 2, 0, 0, 1 },
}, function(case)
	local x = C(9, 8, 7, 6)
	check.equal(select("#", case.run(x)), 0, "returns nothing")
	same(x, case[1], case[2], case[3], case[4])
end)

-- Wrong counts and types
local set_prototypes = "Wrong arguments for overloaded function 'Color_Set'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::Color::Set(float,float,float,float)\n" ..
	"    vx::Color::Set(float,float,float)\n" ..
	"    vx::Color::Set(float,float)\n" ..
	"    vx::Color::Set(float)\n" ..
	"    vx::Color::Set()\n"
local clamped_prototypes = "Wrong arguments for overloaded function 'Color_Clamped'\n" ..
	"  Possible C/C++ prototypes are:\n" ..
	"    vx::Color::Clamped(float,float) const\n" ..
	"    vx::Color::Clamped(vx::Color const &,vx::Color const &) const\n"
check.cases({
	{ name = "Grayscale count", call = function() return a:Grayscale(1) end, message = "Error in vx::Color::Grayscale expected 1..1 args, got 2" },
	{ name = "Fastgray count", call = function() return a.Fastgray() end, message = "Error in vx::Color::Fastgray expected 1..1 args, got 0" },
	{ name = "AsInteger count", call = function() return a:AsInteger(1) end, message = "Error in vx::Color::AsInteger expected 1..1 args, got 2" },
	{ name = "FromInteger count", call = function() return a:FromInteger() end, message = "Error in vx::Color::FromInteger expected 2..2 args, got 1" },
	{ name = "ScaleChroma count", call = function() return a:ScaleChroma() end, message = "Error in vx::Color::ScaleChroma expected 2..2 args, got 1" },
	{ name = "ClampedMagnitude count", call = function() return a:ClampedMagnitude(1) end,
		message = "Error in vx::Color::ClampedMagnitude expected 3..3 args, got 2" },
	{ name = "ARGBtoRGBA count", call = function() return C.ARGBtoRGBA() end, message = "Error in vx::Color::ARGBtoRGBA expected 1..1 args, got 0" },
	{ name = "Dist2 count", call = function() return C.Dist2(a) end, message = "Error in vx::Color::Dist2 expected 2..2 args, got 1" },
	{ name = "Dist count", call = function() return vx.Color_Dist(a, a, a) end, message = "Error in vx::Color::Dist expected 2..2 args, got 3" },
	{ name = "Set count", call = function() return a:Set(1, 2, 3, 4, 5) end, message = set_prototypes },
	{ name = "Set no object", call = function() return a.Set() end, message = set_prototypes },
	{ name = "Clamped count", call = function() return a:Clamped(1) end, message = clamped_prototypes },
	{ name = "Clamped mixed", call = function() return a:Clamped(C(), 1) end,
		message = "Error in vx::Color::Clamped (arg 2), expected 'float' got 'vx::Color *'" },
	{ name = "Clamped tables", call = function() return a:Clamped({}, {}) end,
		message = "Error in vx::Color::Clamped (arg 2), expected 'float' got 'table'" },
	{ name = "FromInteger negative", call = function() return a:FromInteger(-1) end, message = "number must not be negative" },
	{ name = "ARGBtoRGBA negative", call = function() return C.ARGBtoRGBA(-0.5 - 1) end, message = "number must not be negative" },
	{ name = "FromInteger text", call = function() return a:FromInteger("x") end,
		message = "Error in vx::Color::FromInteger (arg 2), expected 'uint' got 'string'" },
	{ name = "ARGBtoRGBA table", call = function() return C.ARGBtoRGBA({}) end,
		message = "Error in vx::Color::ARGBtoRGBA (arg 1), expected 'uint' got 'table'" },
	{ name = "ScaleChroma text", call = function() return a:ScaleChroma("x") end,
		message = "Error in vx::Color::ScaleChroma (arg 2), expected 'float' got 'string'" },
	{ name = "Dist2 number", call = function() return C.Dist2(a, 1) end,
		message = "Error in vx::Color::Dist2 (arg 2), expected 'vx::Color const &' got 'number'" },
	{ name = "Dist other class", call = function() return C.Dist(vx.Vector3(), a) end,
		message = "Error in Color_Dist (arg 1), expected 'vx::Color *' got 'vx::Vector3 *'" },
	{ name = "object number", call = function() return a.Grayscale(5) end,
		message = "Error in vx::Color::Grayscale (arg 1), expected 'vx::Color const *' got 'number'" },
	{ name = "object nil", call = function() return a.AsInteger(nil) end,
		message = "Error in vx::Color::AsInteger (arg 1), expected 'vx::Color const *' got 'nil'" },
	{ name = "in-place object nil", call = function() return a.FromInteger(nil, 1) end,
		message = "Error in vx::Color::FromInteger (arg 1), expected 'vx::Color *' got 'nil'" },
	{ name = "object other class", call = function() return a.ScaleChroma(vx.Vector3(), 1) end,
		message = "Error in Color_ScaleChroma (arg 1), expected 'vx::Color *' got 'vx::Vector3 *'" },
	{ name = "Set object other class", call = function() return a.Set(vx.Vector3(), 1) end,
		message = "Error in Color_Set (arg 1), expected 'vx::Color *' got 'vx::Vector3 *'" },
}, function(case) check.raises_exactly(case.message, case.call) end)

-- Named colours: right values, the engine's own objects, never changed by a script
check.cases({
	{ "Zero", 0, 0, 0, 0 }, { "One", 1, 1, 1, 1 }, { "White", 1, 1, 1, 1 }, { "Grey", 0.5, 0.5, 0.5, 1 },
	{ "Black", 0, 0, 0, 1 }, { "Red", 1, 0, 0, 1 }, { "Green", 0, 1, 0, 1 }, { "Blue", 0, 0, 1, 1 },
	{ "Yellow", 1, 1, 0, 1 }, { "Orange", 1, 0.3, 0, 1 }, { "Purple", 1, 0, 1, 1 }, { "Transparent", 0, 0, 0, 0 },
}, function(case)
	local name = case[1]
	same(C[name], case[2], case[3], case[4], case[5], name)
	same(vx["Color_" .. name], case[2], case[3], case[4], case[5], "Color_" .. name)
	check.raises_exactly("This variable is immutable", function() C[name] = C(0, 0, 0) end)
	check.raises_exactly("This variable is immutable", function() vx["Color_" .. name] = nil end)
	local constant = C[name]
	check.raises_exactly("This variable is immutable", function() constant.r = 0.25 end)
	check.raises_exactly("This variable is immutable", function() constant:Set(0.25) end)
	check.raises_exactly("This variable is immutable", function() constant:FromInteger(0) end)
	same(constant + C.Zero, case[2], case[3], case[4], case[5], "a constant reads as an operand")
	same(C[name], case[2], case[3], case[4], case[5], name .. " unchanged")
end)

-- Results are new objects: changing one leaves the source alone
local source = C(0.5, 0.5, 0.5, 0.5)
local scaled = source:ScaleChroma(1)
scaled.r = 1
check.equal(source.r, 0.5)
print("Color binds its members")

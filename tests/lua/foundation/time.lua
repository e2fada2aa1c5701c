-- The Lua class time: construction, normal form, conversions, operators, statics and constants,
-- and the errors each refuses wrong arguments with.
local check = require("support.assertions")
local T = vx.time

local function fields(t) return { t:get_sec(), t:get_ns() } end

check.cases({
	{ name = "none", make = function() return T() end, sec = 0, ns = 0 },
	{ name = "seconds", make = function() return T(1.5) end, sec = 1, ns = 500000000 },
	{ name = "negative seconds", make = function() return T(-1.5) end, sec = -2, ns = 500000000 },
	{ name = "carried nanoseconds", make = function() return T(0, 1500000000) end, sec = 1, ns = 500000000 },
	{ name = "borrowed nanoseconds", make = function() return T(2, -1) end, sec = 1, ns = 999999999 },
	{ name = "from_sec", make = function() return T.from_sec(2.25) end, sec = 2, ns = 250000000 },
	{ name = "from_ms", make = function() return T.from_ms(-1) end, sec = -1, ns = 999000000 },
	{ name = "from_us", make = function() return vx.time_from_us(1500000) end, sec = 1, ns = 500000000 },
	{ name = "from_ns", make = function() return T.from_ns(1000000001) end, sec = 1, ns = 1 },
	{ name = "set_ms keeps its fields", make = function() local t = T() t:set_ms(-1) return t end, sec = 0, ns = -1000000 },
	{ name = "set_ns keeps its fields", make = function() local t = T() t:set_ns(1500000000) return t end, sec = 0, ns = 1500000000 },
	{ name = "set_sec", make = function() local t = T(5) t:set_sec(-0.5) return t end, sec = -1, ns = 500000000 },
	{ name = "normalized", make = function() local t = T() t:set_ms(-1) return t:normalized() end, sec = -1, ns = 999000000 },
	{ name = "abs negates the whole time", make = function() return T(-3, 250000000):abs() end, sec = 2, ns = 750000000 },
	{ name = "add", make = function() return T(1, 600000000) + T(0, 500000000) end, sec = 2, ns = 100000000 },
	{ name = "sub", make = function() return T(1) - T(0, 500000000) end, sec = 0, ns = 500000000 },
	{ name = "mul", make = function() return T(1) * 2.5 end, sec = 2, ns = 500000000 },
	{ name = "div", make = function() return T(3) / 2 end, sec = 1, ns = 500000000 },
	{ name = "operator as method", make = function() return T(1):__add(T(2)) end, sec = 3, ns = 0 },
	{ name = "Inf", make = function() return T.Inf end, sec = 2147483647, ns = 0 },
	{ name = "Zero", make = function() return vx.time_Zero end, sec = 0, ns = 0 },
}, function(case) check.equal(fields(case.make()), { case.sec, case.ns }) end)

check.cases({
	{ name = "to_sec", value = function() return T(1, 500000000):to_sec() end, expected = 1.5 },
	{ name = "to_min", value = function() return T(120):to_min() end, expected = 2 },
	{ name = "to_hour", value = function() return T(5400):to_hour() end, expected = 1.5 },
	{ name = "to_day", value = function() return T(43200):to_day() end, expected = 0.5 },
	{ name = "to_ms", value = function() return T(1, 500000000):to_ms() end, expected = 1500 },
	{ name = "to_us", value = function() return T(2, 5000):to_us() end, expected = 2000005 },
	{ name = "to_ns wraps at 32 bits", value = function() return T(3):to_ns() end, expected = 3000000000 - 2 ^ 32 },
	{ name = "Zero to_sec", value = function() return vx.time_Zero:to_sec() end, expected = 0 },
	{ name = "equal", value = function() return T(1) == T(1, 0) end, expected = true },
	{ name = "not equal", value = function() return T(1) == T(1, 1) end, expected = false },
	{ name = "number never equal", value = function() return T() == 0 end, expected = false },
	{ name = "less", value = function() return T(1) < T(1, 1) end, expected = true },
	{ name = "greater", value = function() return T(2) > T(1, 1) end, expected = true },
	{ name = "less or equal", value = function() return T(1, 1) <= T(1) end, expected = false },
	{ name = "set_ns against from_ns", value = function()
		local t = T() t:set_ns(1500000000)
		return T.from_ns(1500000000) == t, T.from_ns(1500000000) == t:normalized()
	end, expected = false },
}, function(case)
	-- the float units are single precision
	if type(case.expected) == "number" then
		check.near(case.value(), case.expected, nil, 1e-6)
	else
		check.equal(case.value(), case.expected)
	end
end)

local t = T()
t:set_ns(1500000000)
check.equal(T.from_ns(1500000000) == t:normalized(), true)

-- Time stamps grow and fit in 32 bits
local before, before_ms, before_us = T.now(), T.now_ms(), vx.time_now_us()
assert(before_ms >= 0 and before_ms <= 4294967295 and before_ms == math.floor(before_ms), "now_ms is a 32-bit count")
assert(before_us >= 0 and before_us <= 4294967295, "now_us is a 32-bit count")
assert(T.now() >= before, "now does not go back")

check.cases({
	{ name = "count", call = function() return T(1, 2, 3) end,
		message = "Wrong arguments for overloaded function 'new_time'\n  Possible C/C++ prototypes are:\n" ..
			"    vx::time::time()\n    vx::time::time(float const)\n    vx::time::time(int const,int const)\n" },
	{ name = "constructor text", call = function() return T("x") end,
		message = "Error in vx::time::time (arg 1), expected 'float const' got 'string'" },
	{ name = "constructor int text", call = function() return T(1, {}) end,
		message = "Error in vx::time::time (arg 2), expected 'int const' got 'table'" },
	{ name = "number on the left", call = function() return 2 * T(1) end,
		message = "Error in vx::time::operator * (arg 1), expected 'vx::time *' got 'number'" },
	{ name = "add number", call = function() return T(1) + 1 end,
		message = "Error in vx::time::operator + (arg 2), expected 'vx::time const &' got 'number'" },
	{ name = "mul time", call = function() return T(1) * T(1) end,
		message = "Error in vx::time::operator * (arg 2), expected 'float' got 'vx::time *'" },
	{ name = "less than number", call = function() return T(1):__lt(1) end,
		message = "Error in vx::time::operator < (arg 2), expected 'vx::time const &' got 'number'" },
	{ name = "set_ms text", call = function() t:set_ms("x") end,
		message = "Error in vx::time::set_ms (arg 2), expected 'int' got 'string'" },
	{ name = "set_sec count", call = function() t:set_sec() end,
		message = "Error in vx::time::set_sec expected 2..2 args, got 1" },
	{ name = "to_ms count", call = function() return t:to_ms(1) end,
		message = "Error in vx::time::to_ms expected 1..1 args, got 2" },
	{ name = "from_sec text", call = function() return T.from_sec({}) end,
		message = "Error in vx::time::from_sec (arg 1), expected 'float' got 'table'" },
	{ name = "from_ms text", call = function() return T.from_ms(true) end,
		message = "Error in vx::time::from_ms (arg 1), expected 'int' got 'boolean'" },
	{ name = "now_us count", call = function() return T.now_us(1) end,
		message = "Error in vx::time::now_us expected 0..0 args, got 1" },
	{ name = "object nil", call = function() return t.get_sec(nil) end,
		message = "Error in vx::time::get_sec (arg 1), expected 'vx::time const *' got 'nil'" },
	{ name = "object of another class", call = function() return t.get_sec(vx.Clock()) end,
		message = "Error in time_get_sec (arg 1), expected 'vx::time *' got 'vx::Clock *'" },
	{ name = "add another class", call = function() return T() + vx.Vector3() end,
		message = "Error in time___add (arg 2), expected 'vx::time *' got 'vx::Vector3 *'" },
	{ name = "Inf immutable", call = function() T.Inf = T() end, message = "This variable is immutable" },
	{ name = "time_Zero immutable", call = function() vx.time_Zero = T() end, message = "This variable is immutable" },
	{ name = "Inf unchanged by setters", call = function() T.Inf:set_sec(1) end, message = "This variable is immutable" },
	{ name = "Zero unchanged by set_ns", call = function() vx.time_Zero:set_ns(1) end, message = "This variable is immutable" },
}, function(case) check.raises_exactly(case.message, case.call) end)
check.equal(fields(T.Inf), { 2147483647, 0 }, "Inf unchanged")
check.equal(fields(T.Inf * 1), fields(T.Inf * 1), "a constant can be scaled")
print("time binds its members")

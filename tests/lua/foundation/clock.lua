-- The Lua class Clock: a new clock's filtered delta, Skip and Reset, and its argument errors.
local check = require("support.assertions")
local T = vx.time

local clock = vx.Clock()
check.equal(clock:GetDelta() == T(), true, "no delta before the first update")
check.equal(clock:Get() == T(), true, "no time before the first update")

-- The history starts full of 16 ms frames and the filter takes the middle of the sorted samples,
-- so the first updates report 16 ms whatever time has passed.
clock:Update()
check.near(clock:GetDelta():to_sec(), 0.016, "first update", 1e-6)
clock:Update()
check.near(clock:GetDelta():to_sec(), 0.016, "second update", 1e-6)
assert(clock:Get() >= T(), "the total grows")

clock:Skip()
check.equal(clock:GetDelta() == T(), true, "no delta after Skip")
clock:Reset()
clock:Update()
local measured = clock:GetDelta()
assert(measured >= T() and measured < T(60), "after Reset the delta is the measured frame")

check.cases({
	{ name = "constructor count", call = function() return vx.Clock(1) end,
		message = "Error in vx::Clock::Clock expected 0..0 args, got 1" },
	{ name = "Update count", call = function() clock:Update(1) end,
		message = "Error in vx::Clock::Update expected 1..1 args, got 2" },
	{ name = "Update nil", call = function() clock.Update(nil) end,
		message = "Error in vx::Clock::Update (arg 1), expected 'vx::Clock *' got 'nil'" },
	{ name = "GetDelta number", call = function() return clock.GetDelta(1) end,
		message = "Error in vx::Clock::GetDelta (arg 1), expected 'vx::Clock const *' got 'number'" },
	{ name = "GetDelta other class", call = function() return clock.GetDelta(T()) end,
		message = "Error in Clock_GetDelta (arg 1), expected 'vx::Clock *' got 'vx::time *'" },
}, function(case) check.raises_exactly(case.message, case.call) end)
print("Clock binds its members")

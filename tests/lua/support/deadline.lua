-- Waiting on work that runs in real time (mixing, decoding on other threads): a condition polled
-- every millisecond, with a deadline that only a hang reaches. Never a fixed sleep.
-- Load with: local deadline = require("support.deadline")
local deadline = {}

-- Returns once condition() is true; raises, naming what was awaited, after about 30 seconds.
function deadline.wait_until(what, condition)
	for _ = 1, 30000 do
		if condition() then return end
		vx.Sleep(1)
	end
	error("timed out waiting for " .. what, 2)
end

return deadline

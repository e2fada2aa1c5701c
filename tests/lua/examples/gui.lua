-- examples/gui.lua with a stand-in user who clicks the button twice: the window counts both clicks,
-- and the last frame shows the window over the background the slider's value gives.
local check = require("support.assertions")
local examples = require("support.examples")

-- The button's centre: the window at (20, 20) plus its padding and the button's half size.
local bx, by = 20 + 8 + 60, 20 + 8 + 19 + 15
local printed = examples.run("gui", { "40", "last.png" }, function(flip, hook)
	local steps = { [2] = function() hook.push_motion(bx, by) end,
		[5] = function() hook.push_button(1, true) end, [8] = function() hook.push_button(1, false) end,
		[11] = function() hook.push_button(1, true) end, [14] = function() hook.push_button(1, false) end }
	if steps[flip] then steps[flip]() end
end)
check.equal(printed[#printed], "frames: 40, clicks: 2, red: 0.25", "two clicks counted")
local last = examples.saved("last.png")
check.near(examples.pixel(last, 470, 310), { 64, 26, 51 }, "the background outside the window", 2)
check.equal(examples.pixel(last, 470, 310)[1] ~= examples.pixel(last, 150, 60)[1], true, "the window drawn over it")
print("the GUI window counted its clicks")

-- examples/game2d.lua with a stand-in player: Space pressed twice, the right arrow held for a while.
-- Its beeps must come out of the wave output, the ship must have moved right, and the last frame
-- must show the ship blended over the background (its transparent corners are not black).
local check = require("support.assertions")
local examples = require("support.examples")
local wave_files = require("support.wave_files")

local SPACE, RIGHT = 44, 79 -- SDL scancodes
local printed = examples.run("game2d", { "40", "last.png" }, function(flip, hook)
	local presses = { [3] = { SPACE, true }, [6] = { SPACE, false }, [9] = { SPACE, true }, [12] = { SPACE, false },
		[15] = { RIGHT, true }, [30] = { RIGHT, false } }
	local key = presses[flip]
	if key then check.equal(hook.push_key(key[1], key[2]), true, "pushed") end
	-- The ship moves by the time frames take: while the arrow is held each frame lasts at least
	-- 10 ms, so a fast build moves it too (at least 28 pixels over those 14 frames).
	if flip > 15 and flip <= 30 then vx.Sleep(10) end
end)
local frames, beeps, x, y = printed[#printed]:match("^frames: (%d+), beeps: (%d+), ship at (%-?%d+),(%-?%d+)$")
check.equal({ tonumber(frames), tonumber(beeps) }, { 40, 2 }, "forty frames, two presses of Space")
x, y = tonumber(x), tonumber(y)
check.equal(x > 320 and y == 180, true, "the ship moved right only: " .. x .. "," .. y)

-- The ship: a 64-pixel square centred on (x, y), y up from the bottom of the 360-pixel frame.
local last = examples.saved("last.png")
local row = 359 - y
check.near(examples.pixel(last, x - 28, row - 28), { 13, 13, 51 }, "a transparent corner shows the background", 2)
check.near(examples.pixel(last, x, row + 12), { 255, 128, 0 }, "the ship's orange body", 2)
check.near(examples.pixel(last, 2, 2), { 13, 13, 51 }, "the background", 2)

-- The beeps, as the wave output heard them once the program closed the device.
vx.MountFileDriver(vx.StdFileDriver("/"), "@root/")
-- From the first sample that is not silent, a quarter of a second (the beep lasts 0.2 s).
local blob, samples, first = wave_files.heard("@root" .. os.getenv("MORVANE_WAVE_OUTPUT"))
local loudest = 0
for i = first, first + math.min(samples, 24000) - 1 do
	loudest = math.max(loudest, math.abs(blob:ReadShortAt(i * 2)))
end
check.equal(loudest > 3000, true, "the beep is heard, loudest sample " .. loudest)
print("the 2D game drew its ship and beeped twice")

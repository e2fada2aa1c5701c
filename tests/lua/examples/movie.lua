-- examples/movie.lua: the clip it makes with vpxenc plays to its 24 frames, 100 ms apart, and the
-- last frame shows the bar near the right edge over the dark background. The duration runs to the
-- last frame's time.
local check = require("support.assertions")
local examples = require("support.examples")

local printed = examples.run("movie", { "clip.webm", "last.png" })
check.equal(printed[1], "64 x 48, 2300 ms", "the clip's format and duration: up to its last frame")
check.equal(printed[#printed], "frames shown: 24, last at 2300 ms", "every frame shown")
-- The frame is 64 pixels scaled by 5 from the bottom-left corner: rows 0 to 239 of the 320 x 240
-- window, columns 0 to 319. The last bar covers clip columns 61 to 63.
local last = examples.saved("last.png")
local bar, dark = examples.pixel(last, 62 * 5 + 2, 120), examples.pixel(last, 20 * 5, 120)
check.equal(bar[1] > 200 and dark[1] < 40, true, "bar " .. table.concat(bar, ",") .. ", background " ..
	table.concat(dark, ","))
print("the movie played to its last frame")

-- examples/scene3d.lua for 120 frames: the cube falls onto the ground and rests there, and the last
-- frame shows the lit ground below the sky colour.
local check = require("support.assertions")
local examples = require("support.examples")

local printed = examples.run("scene3d", { "120", "last.png" })
local frames, height = printed[#printed]:match("^frames: (%d+), cube at height (%-?[%d.]+)$")
check.equal(tonumber(frames), 120)
height = tonumber(height)
check.equal(height < 6 and height > 0, true, "the cube fell and stays above the ground: " .. height)

local last = examples.saved("last.png")
check.near(examples.pixel(last, 320, 5), { 102, 153, 230 }, "the sky's colour at the top", 2)
local ground = examples.pixel(last, 100, 340)
check.equal(ground[1] > 20 and ground[1] ~= 102, true, "the lit ground at the bottom: " .. table.concat(ground, ","))
print("the 3D scene's cube fell onto its lit ground")

-- examples/scene_io.lua: the scene it saves comes back with its nodes, names and places, and the
-- loaded copy is drawn.
local check = require("support.assertions")
local examples = require("support.examples")

local printed = examples.run("scene_io", { "10", "last.png" })
local places = {}
for _, line in ipairs(printed) do
	local name, place = line:match("^(.-) at (.*)$")
	if name then places[name] = place end
end
check.equal(places["crate 1"], "-1.5, 0.5, 0.0", "the first crate's place")
check.equal(places["crate 3"], "1.5, 0.5, 0.0", "the last crate's place")
check.equal(printed[#printed], "nodes loaded: 5", "camera, light and three crates")
local saved = assert(io.open("scene.json", "rb"), "the saved file is in the working folder")
saved:close()
local last = examples.saved("last.png")
check.near(examples.pixel(last, 2, 2), { 51, 51, 64 }, "the background", 2)
local middle = examples.pixel(last, 240, 200)
check.equal(middle[1] ~= 51, true, "a crate in the middle: " .. table.concat(middle, ","))
print("the scene came back from its file")

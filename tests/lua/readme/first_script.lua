-- The README's first script, as written: its block is read from README.md and run here, in an
-- empty folder of its own, and the picture it saves must show its triangle.
local check = require("support.assertions")

local here = debug.getinfo(1, "S").source:match("^@?(.*)/[^/]*$")
local file = assert(io.open(here .. "/../../../README.md", "rb"))
local readme = file:read("*a")
file:close()
local section = readme:match("\n## A first script\n(.-)\n## ")
local code = section and section:match("```lua\n(.-\n)```")
check.equal(type(code), "string", "the README shows a first script")

local printed = {}
local print_to_console = print
print = function(...)
	local words = {}
	for i = 1, select("#", ...) do words[i] = tostring((select(i, ...))) end
	printed[#printed + 1] = table.concat(words, " ")
	print_to_console(...)
end
assert(loadstring(code, "=README first script"))()
print = print_to_console
check.equal(printed, { "saved: true" }, "the script says it saved the picture")

-- The file it wrote, read back: the orange triangle over the dark blue frame.
local picture = vx.LoadPicture("@out/first.png")
check.equal({ picture:GetWidth(), picture:GetHeight() }, { 64, 64 }, "the frame's size")
local orange, background = { x = 1, y = 0.5, z = 0, w = 1 }, { x = 0, y = 0, z = 0.3, w = 1 }
for _, point in ipairs({ { 32, 40, orange }, { 20, 52, orange }, { 2, 2, background }, { 61, 2, background },
	{ 32, 61, background } }) do
	check.near(picture:GetPixelRGBA(point[1], point[2]), point[3], "at " .. point[1] .. "," .. point[2], 1 / 255)
end
local none = io.open("first.png", "rb")
check.equal(none ~= nil, true, "first.png is in the working folder")
none:close()
print("the README's first script draws and saves its triangle")

-- examples/text_page.lua: the paragraph is broken into lines that fit the page, and the last frame
-- shows dark ink on the light page.
local check = require("support.assertions")
local examples = require("support.examples")

local printed = examples.run("text_page", { "3", "last.png" })
local count = tonumber(printed[1]:match("^lines: (%d+)$"))
check.equal(count >= 4 and count == #printed - 1, true, "several lines")
local words = {}
for i = 2, #printed do words[#words + 1] = printed[i] end
check.equal(table.concat(words, " "):sub(1, 20), "Morvane runs one Lua", "the text in order")

local last = examples.saved("last.png")
check.near(examples.pixel(last, 470, 310), { 255, 255, 240 }, "the page", 2)
local darkest = 255
for x = 24, 300 do
	darkest = math.min(darkest, examples.pixel(last, x, 24 + 25 - 6)[1])
end
check.equal(darkest < 100, true, "ink on the first line, darkest " .. darkest)
print("the text page is laid out and drawn")

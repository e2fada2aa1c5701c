-- A page of text in a raster font: a paragraph broken into lines that fit the page, measured with
-- the font's own GetTextRect, then drawn line by line. The font is the engine's built-in one
-- ("@core/fonts/default.ttf"); any TrueType file reached through a mount works the same. Escape or
-- closing the window ends it.
--
--   tools/run examples/text_page.lua                 shows the page until Escape
--   tools/run examples/text_page.lua 3 last.png      3 frames, then saves the last one as last.png
--
-- Shows: RasterFont and GetTextRect to lay out text, and Text2D in a given font and size. 2D
-- coordinates count from the bottom-left corner, y going up.

local frames = tonumber(sys.argv[1])
local capture_path = sys.argv[2]

local W, H, MARGIN, SIZE = 480, 320, 24, 18
local FONT = "@core/fonts/default.ttf"
local text = "Morvane runs one Lua script that reaches the whole engine through the module vx. " ..
	"Pictures, fonts, sound, scenes and the GUI are all a few calls away. This page is laid out by " ..
	"the script itself: each word is measured in the font, and a line ends when the next word " ..
	"would cross the right margin."

vx.LoadPlugins() -- the picture codec, to save a frame
local plus = vx.GetPlus()
assert(plus:RenderInit(W, H), "no renderer could be opened")

-- The same path and size as Text2D's, measured on the render system's font engine.
local font = vx.RasterFont(FONT, SIZE)
local system = plus:GetRenderSystem()
local function width_of(line)
	local rect = font:GetTextRect(system, line)
	return rect.ex - rect.sx
end

local lines, line = {}, ""
for word in text:gmatch("%S+") do
	local longer = line == "" and word or line .. " " .. word
	if line ~= "" and width_of(longer) > W - 2 * MARGIN then
		lines[#lines + 1] = line
		line = word
	else
		line = longer
	end
end
lines[#lines + 1] = line

local frame = 0
while not plus:IsAppEnded() do
	plus:Clear(vx.Color(1, 1, 0.94, 1))
	for i, l in ipairs(lines) do
		-- The pen starts on the baseline, one line height further down the page per line.
		plus:Text2D(MARGIN, H - MARGIN - i * SIZE * 1.4, l, SIZE, vx.Color(0.1, 0.1, 0.1, 1), FONT)
	end
	plus:Flip()
	frame = frame + 1
	if frames and frame >= frames then break end
end

if capture_path then
	local picture = vx.Picture()
	plus:GetRendererAsync():CaptureFramebuffer(picture):get()
	vx.MountFileDriver(vx.StdFileDriver(sys.cwd), "@cwd/")
	vx.SavePicture(picture, "@cwd/" .. capture_path, "STB")
end
print("lines: " .. #lines)
for _, l in ipairs(lines) do print(l) end
plus:RenderUninit()

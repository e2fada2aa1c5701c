-- One frame of immediate drawing through the Plus object, read back from the shown frame: a PNG of
-- four flat colours written into the scratch folder and drawn as a sprite, plain and mirrored; a
-- quad with four corner colours; a texture the script drops and collects before the flip; text in
-- the default font; a quad in 3D under the camera. The same frame again with the 2D origin at the
-- top-left corner; FIFOs in place of files. With task workers made before RenderInit, or without
-- any.
local check = require("support.assertions")
local deadline = require("support.deadline")
local P = vx.Picture

local W, H = 128, 96
local RED, GREEN, BLUE, YELLOW = { 255, 0, 0, 255 }, { 0, 255, 0, 255 }, { 0, 0, 255, 255 }, { 255, 255, 0, 255 }
local MAGENTA = { 255, 0, 255, 255 }

return function(workers)
	vx.LoadPlugins()
	local plus = vx.GetPlus()
	if workers then
		plus:CreateWorkers()
	end
	check.equal(plus:RenderInit(W, H, 1, 2), true, "set up")
	local front = plus:GetRendererAsync()

	-- Quadrants of the picture, rows from the top: red, green over blue, yellow.
	local quadrants = P(8, 8, P.RGBA8)
	for y = 0, 7 do
		for x = 0, 7 do
			local c = y < 4 and (x < 4 and RED or GREEN) or (x < 4 and BLUE or YELLOW)
			quadrants:PutPixelRGBA(x, y, c[1] / 255, c[2] / 255, c[3] / 255, 1)
		end
	end
	plus:MountFilePath(".")
	check.equal(vx.SavePicture(quadrants, "quadrants.png", "STB"), true, "saved")
	local loaded = plus:GetRenderer():LoadTexture("quadrants.png")
	deadline.wait_until("the picture's texture", function() return loaded:IsReady() end)
	check.equal(loaded:IsFailed(), false, "loaded")

	local capture = P()
	-- The bytes at (x, y), y counted from the bottom edge of the output.
	local function at(x, y)
		local c = capture:GetPixelRGBA(x, H - 1 - y)
		return { math.floor(c.x * 255 + 0.5), math.floor(c.y * 255 + 0.5), math.floor(c.z * 255 + 0.5),
			math.floor(c.w * 255 + 0.5) }
	end
	local function shown()
		check.equal(front:CaptureFramebuffer(capture):get(), true, "captured")
	end

	local function draw_frame()
		plus:Clear()
		plus:SetBlend2D(vx.BlendAlpha)
		-- The sprite's square from (0, 64) to (32, 96), the mirrored one beside it.
		plus:Sprite2D(16, 80, 32, "quadrants.png")
		plus:Sprite2D(48, 80, 32, "quadrants.png", { 1, 1, 1 }, 0.5, 0.5, true)
		plus:Quad2D(96, 64, 96, 96, 128, 96, 128, 64, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, vx.Color(1, 1, 1, 1))
		-- Held by nothing but the queued quad once collected.
		local picture = P(8, 8, P.RGBA8)
		picture:ClearRGBA(1, 0, 1, 1)
		local dropped = front:NewTexture("dropped")
		check.equal(front:CreateTexture(dropped, picture):get(), true, "texture made")
		plus:Texture2D(0, 0, 4, dropped)
		dropped = nil
		collectgarbage()
		collectgarbage()
		plus:Text2D(40, 8, "Hg")
		plus:SetCamera3D(0, 0, -5)
		plus:Quad3D(-0.5, -0.5, 0, -0.5, 0.5, 0, 0.5, 0.5, 0, 0.5, -0.5, 0, { 1, 0.5, 0 }, { 1, 0.5, 0 },
			{ 1, 0.5, 0 }, { 1, 0.5, 0 })
		plus:Flip()
		shown()
	end

	draw_frame()
	check.cases({
		{ name = "sprite, top left", x = 8, y = 88, bytes = RED },
		{ name = "sprite, top right", x = 24, y = 88, bytes = GREEN },
		{ name = "sprite, bottom left", x = 8, y = 72, bytes = BLUE },
		{ name = "sprite, bottom right", x = 24, y = 72, bytes = YELLOW },
		{ name = "mirrored, top left", x = 40, y = 88, bytes = GREEN },
		{ name = "mirrored, top right", x = 56, y = 88, bytes = RED },
		{ name = "mirrored, bottom left", x = 40, y = 72, bytes = YELLOW },
		{ name = "mirrored, bottom right", x = 56, y = 72, bytes = BLUE },
		{ name = "the dropped texture", x = 16, y = 16, bytes = MAGENTA },
		{ name = "the dropped texture, a corner", x = 1, y = 30, bytes = MAGENTA },
	}, function(case) check.equal(at(case.x, case.y), case.bytes) end)
	check.cases({
		{ name = "quad, first corner", x = 97, y = 65, bytes = RED },
		{ name = "quad, second corner", x = 97, y = 94, bytes = GREEN },
		{ name = "quad, third corner", x = 126, y = 94, bytes = BLUE },
		{ name = "quad, fourth corner", x = 126, y = 65, bytes = { 255, 255, 255, 255 } },
		{ name = "the 3D quad over the centre", x = 64, y = 48, bytes = { 255, 128, 0, 255 }, tolerance = 1 },
	}, function(case)
		local got = at(case.x, case.y)
		for i = 1, 4 do
			check.near(got[i], case.bytes[i], "channel " .. i, case.tolerance or 24)
		end
	end)
	-- Text changes pixels inside its box only, in the strip it was written in.
	local inside, outside = 0, 0
	for y = 0, 31 do
		for x = 32, W - 1 do
			if at(x, y)[1] ~= 0 then
				if x >= 38 and x <= 72 and y <= 28 then
					inside = inside + 1
				else
					outside = outside + 1
				end
			end
		end
	end
	check.equal(inside > 20, true, "text drawn (" .. inside .. " pixels)")
	check.equal(outside, 0, "pixels outside the text's box")

	-- With y down, the sprite's square lies at the same numbers from the top edge, its high y edge,
	-- which carries the picture's first row, lowest on the screen.
	plus:Set2DOriginIsTopLeft(true)
	draw_frame()
	check.cases({
		{ name = "sprite, now at the bottom, first row lowest", x = 8, y = 3, bytes = RED },
		{ name = "sprite, the right half", x = 24, y = 3, bytes = GREEN },
		{ name = "sprite, last row highest", x = 8, y = 28, bytes = BLUE },
		{ name = "sprite, the last row's right half", x = 24, y = 28, bytes = YELLOW },
		{ name = "the dropped texture, now at the top", x = 16, y = 80, bytes = MAGENTA },
	}, function(case) check.equal(at(case.x, case.y), case.bytes) end)
	plus:Set2DOriginIsTopLeft(false)

	-- A FIFO where a picture or a font file was expected: nothing drawn, nothing waits for a writer.
	check.equal(os.execute("mkfifo pipe.png pipe.ttf"), 0, "FIFOs made")
	plus:Clear()
	plus:Sprite2D(16, 16, 32, "pipe.png")
	plus:Image2D(0, 0, 4, "pipe.png")
	plus:Blit2D(0, 0, 4, 4, 0, 0, 32, 32, "pipe.png")
	plus:Text2D(4, 8, "Hg", 16, { 1, 1, 1 }, "pipe.ttf")
	plus:Flip()
	shown()
	for _, spot in ipairs({ { 8, 8 }, { 16, 16 }, { 24, 24 }, { 6, 12 } }) do
		check.equal(at(spot[1], spot[2]), { 0, 0, 0, 255 }, "nothing at " .. spot[1] .. "," .. spot[2])
	end

	loaded = nil
	plus:RenderUninit()
	if workers then
		plus:DeleteWorkers()
	end
end

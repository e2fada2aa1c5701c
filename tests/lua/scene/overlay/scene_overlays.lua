-- SimpleGraphicSceneOverlay from a script: a scene with a blue background and a cube of side 1
-- at (0, 0, 5) drawn headless, overlays added as scene components, every frame read back. 2D
-- primitives in viewport pixels from the bottom-left corner, blending, 3D lines and the depth test,
-- text sizes, geometries and a texture collected right after its quad; then the errors a wrong
-- script gets and bad values that draw harmlessly.
local check = require("support.assertions")

vx.MountFileDriver(vx.StdFileDriver(sys.cwd, true), "@scratch/")
local size = 64
local renderer = vx.EglRenderer()
check.equal(renderer:Open(size, size), true)
local rs = vx.RenderSystem()
check.equal(rs:Initialize(renderer), true)
renderer:SetViewport(vx.fRect(0, 0, size, size))

check.equal(vx.SaveCoreGeometry("@scratch/cube.geo", require("support.core_cube")("overlay cube")), true)
local file = assert(io.open("scene.json", "w"))
file:write([[{"Scene": {"Nodes": {
	"Node": {"Uid": 1, "Name": "eye", "Components": {"vx::core::Transform": {}, "vx::core::Camera": {}}},
	"Node": {"Uid": 2, "Name": "cube", "Components": {
		"vx::core::Transform": {"Position": {"x": 0.0, "y": 0.0, "z": 5.0}, "Scale": {"x": 0.5, "y": 0.5, "z": 0.5}},
		"vx::core::Object": {"Geometry": "@scratch/cube.geo"}}}},
	"Components": {"vx::core::Environment": {"BackgroundColor": {"r": 0.0, "g": 0.0, "b": 1.0, "a": 1.0}}},
	"State": {"CurrentCamera": {"Uid": 1}}}}]])
file:close()
local scene = vx.Scene()
scene:SetupCoreSystemsAndComponents(rs)
check.equal(scene:Load("@scratch/scene.json", vx.SceneLoadContext(rs)), true)
scene:UpdateAndCommitWaitAll()
while not scene:IsReady() do
	scene:UpdateAndCommitWaitAll()
end
local cube = rs:LoadGeometry("@scratch/cube.geo")

local function commit()
	scene:Commit()
	scene:WaitCommit()
end
-- One frame, read back; pixels are addressed from the bottom-left corner as the 2D overlay's are.
local function frame()
	scene:Update()
	scene:WaitUpdate()
	commit()
	renderer:ShowFrame()
	local picture = vx.Picture()
	check.equal(renderer:CaptureFramebuffer(picture), true)
	return function(x, y)
		local c = picture:GetPixelRGBA(x, size - 1 - y)
		return { math.floor(c.x * 255 + 0.5), math.floor(c.y * 255 + 0.5), math.floor(c.z * 255 + 0.5),
			math.floor(c.w * 255 + 0.5) }
	end
end
local function new_overlay(...)
	local overlay = vx.SimpleGraphicSceneOverlay(...)
	scene:AddComponent(overlay)
	commit()
	return overlay
end
local function remove(overlay)
	scene:RemoveComponent(overlay)
	commit()
end
local background = { 0, 0, 255, 255 }
local red = { 1, 0, 0 }
local cube_centre = frame()(32, 32)
check.equal(cube_centre ~= background, true, "the cube is drawn")

-- A new overlay, and the module's blend modes.
check.equal({ vx.BlendOpaque, vx.BlendAlpha, vx.BlendAdditive }, { 0, 1, 2 })
local flat = new_overlay()
check.equal({ flat:GetIs2DOverlay(), flat:GetBlendMode(), flat:GetDepthTest(), flat:GetDepthWrite() },
	{ true, 0, true, true })
check.equal({ flat:GetAspect(), flat:GetState(), swig_type(flat) },
	{ "SceneOverlay", vx.Ready, "vx::core::SimpleGraphicSceneOverlay *" })
check.equal(scene:GetComponent("SceneOverlay"), flat)
check.equal(vx.SimpleGraphicSceneOverlay(true):GetIs2DOverlay(), true)
check.equal(vx.SimpleGraphicSceneOverlay(false):GetIs2DOverlay(), false)

-- A red triangle from the bottom-left corner, exact; consumed by the frame that drew it.
flat:Triangle(0, 0, 0, 32, 0, 0, 0, 32, 0, red, { 1, 0, 0, 1 }, vx.Color(1, 0, 0, 1))
local pixel = frame()
check.equal(pixel(4, 4), { 255, 0, 0, 255 }, "inside the triangle")
check.equal(pixel(50, 50), background, "outside")
check.equal(pixel(4, 59), background, "y grows upwards")
check.equal(frame()(4, 4), background, "the next frame without queuing again")

-- Alpha blending for what is queued after the mode change only.
local half = { 1, 1, 1, 0.5 }
local function square(x)
	flat:Quad(x, 0, 0, x, 16, 0, x + 16, 16, 0, x + 16, 0, 0, 0, 0, 1, 1, nil, half, half, half, half)
end
square(0)
flat:SetBlendMode(vx.BlendAlpha)
check.equal(flat:GetBlendMode(), vx.BlendAlpha)
square(32)
pixel = frame()
check.near(pixel(40, 8), { 128, 128, 255, pixel(40, 8)[4] }, "blended", 1)
check.equal({ pixel(8, 8)[1], pixel(8, 8)[2], pixel(8, 8)[3] }, { 255, 255, 255 }, "queued before: opaque")
flat:SetBlendMode(vx.BlendOpaque)

-- A 3D line across the cube's centre: in front it shows, behind it is hidden until the depth test
-- is turned off for it.
local world = new_overlay(false)
local function red_across_centre(get)
	for y = 28, 36 do
		if get(32, y)[1] == 255 and get(32, y)[3] == 0 then
			return true
		end
	end
	return false
end
check.cases({
	{ name = "in front", z = 4.4, depth_test = true, shows = true },
	{ name = "behind", z = 6, depth_test = true, shows = false },
	{ name = "behind without depth test", z = 6, depth_test = false, shows = true },
}, function(case)
	world:SetDepthTest(case.depth_test)
	world:Line(-0.3, 0, case.z, 0.3, 0, case.z, red, red)
	pixel = frame()
	check.equal(red_across_centre(pixel), case.shows, case.name)
	check.equal(pixel(32, 26), cube_centre, case.name .. ": the cube around the line")
end)
world:SetDepthTest(true)

-- Text with the default font, at size 1 and 2, the cube's node disabled: pixels change near the
-- pen only, and the box of the changed pixels doubles in both directions.
local cube_node = scene:GetNodes()[2]
cube_node:SetEnabled(false)
commit()
local font = vx.RasterFont("@core/fonts/default.ttf", 8)
local function text_box(...)
	flat:Text(4, 32, 0, "Hi", { 1, 1, 1 }, font, ...)
	pixel = frame()
	local box = { x0 = size, y0 = size, x1 = -1, y1 = -1 }
	for y = 0, size - 1 do
		for x = 0, size - 1 do
			local p = pixel(x, y)
			if p[1] ~= 0 or p[2] ~= 0 or p[3] ~= 255 then
				box = { x0 = math.min(box.x0, x), y0 = math.min(box.y0, y), x1 = math.max(box.x1, x),
					y1 = math.max(box.y1, y) }
			end
		end
	end
	return box
end
local one, two = text_box(), text_box(2)

check.equal(one.x1 >= one.x0 and one.x0 >= 4 and one.x1 <= 20 and one.y0 >= 32 - 12 and one.y1 <= 32 + 12, true,
	"near the pen")
check.near({ two.x1 - two.x0 + 1, two.y1 - two.y0 + 1 },
	{ 2 * (one.x1 - one.x0 + 1), 2 * (one.y1 - one.y0 + 1) }, "twice the box", 2)
cube_node:SetEnabled(true)
commit()

-- A geometry beside the cube drawn by the 3D overlay, and a texture collected right after its quad.
world:Geometry(1.2, 0, 5, 0, 0, 0, 0.5, 0.5, 0.5, cube)
local green = vx.Picture(2, 2, vx.Picture_RGBA8)
for y = 0, 1 do
	for x = 0, 1 do
		green:PutPixelRGBA(x, y, 0, 1, 0, 1)
	end
end
local texture = renderer:NewTexture("overlay green", green)
flat:Quad(0, 0, 0, 0, 8, 0, 8, 8, 0, 8, 0, 0, 0, 0, 1, 1, texture, { 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 }, { 1, 1, 1 })
texture = nil
collectgarbage()
collectgarbage()
pixel = frame()
check.equal(pixel(4, 4), { 0, 255, 0, 255 }, "the collected texture")
check.equal(pixel(53, 32) ~= background, true, "the geometry")

-- The 2D flag waits for the scene's commit; an overlay in no scene draws nothing.
flat:SetIs2DOverlay(false)
check.equal(flat:GetIs2DOverlay(), true, "until the commit")
commit()
check.equal(flat:GetIs2DOverlay(), false)
remove(flat)
remove(world)
local lone = vx.SimpleGraphicSceneOverlay()
lone:Triangle(0, 0, 0, 32, 0, 0, 0, 32, 0, red, red, red)
lone:SetIs2DOverlay(false)
check.equal(lone:GetIs2DOverlay(), false, "applies at once outside a scene")
check.equal(frame()(4, 4), background, "never drawn")

-- Wrong arguments.
local O = "vx::core::SimpleGraphicSceneOverlay::"
local white = { 1, 1, 1 }
check.cases({
	{ function() return vx.SimpleGraphicSceneOverlay(1) end,
		"Error in " .. O .. "SimpleGraphicSceneOverlay (arg 1), expected 'bool' got 'number'" },
	{ function() return vx.SimpleGraphicSceneOverlay(true, false) end,
		"Wrong arguments for overloaded function 'new_SimpleGraphicSceneOverlay'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    vx::core::SimpleGraphicSceneOverlay::SimpleGraphicSceneOverlay(bool)\n" ..
		"    vx::core::SimpleGraphicSceneOverlay::SimpleGraphicSceneOverlay()\n" },
	{ function() lone:Text(0, 0, 0, "a", white) end,
		"Wrong arguments for overloaded function 'SimpleGraphicSceneOverlay_Text'\n" ..
		"  Possible C/C++ prototypes are:\n" ..
		"    vx::core::SimpleGraphicSceneOverlay::Text(float,float,float,char const *,vx::Color const &,vx::render::RasterFont *,float)\n" ..
		"    vx::core::SimpleGraphicSceneOverlay::Text(float,float,float,char const *,vx::Color const &,vx::render::RasterFont *)\n" },
	{ function() lone:Text(0, 0, 0, "a", white, font, 1, 2) end, "SimpleGraphicSceneOverlay_Text" },
	{ function() lone:Text(0, 0, 0, "a", white, nil) end,
		"Error in " .. O .. "Text (arg 7), expected 'vx::render::RasterFont *' got 'nil'" },
	{ function() lone:Geometry(0, 0, 0, 0, 0, 0, 1, 1, 1, nil) end,
		"Error in " .. O .. "Geometry (arg 11), expected 'vx::render::Geometry *' got 'nil'" },
	{ function() lone:Geometry(0, 0, 0, 0, 0, 0, 1, 1, 1, font) end, "(arg 11), expected 'vx::render::Geometry *' got 'vx::render::RasterFont *'" },
	{ function() lone:Line(0, 0, 0, 1, 1, 1, white) end, "Error in " .. O .. "Line expected 9..9 args, got 8" },
	{ function() lone:Line(0, 0, 0, 1, 1, 1, white, "red") end, "Line (arg 9)" },
	{ function() lone:Line(0, 0, 0, 1, 1, 1, white, { 1, 1 }) end, "Line (arg 9)" },
	{ function() lone:Triangle(0, 0, 0, 1, 1, 1, 2, 2, 2, white, white) end, "expected 13..13 args, got 12" },
	{ function() lone:Quad(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 1, 1, nil, white, white, white) end,
		"expected 22..22 args, got 21" },
	{ function() lone:Quad(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0, 0, 1, 1, font, white, white, white, white) end,
		"Quad (arg 18)" },
	{ function() lone:SetBlendMode("alpha") end, "SetBlendMode (arg 2)" },
	{ function() lone:SetDepthTest(1) end, "Error in " .. O .. "SetDepthTest (arg 2), expected 'bool' got 'number'" },
	{ function() lone:SetIs2DOverlay() end, "Error in " .. O .. "SetIs2DOverlay expected 2..2 args, got 1" },
	{ function() lone:GetBlendMode(1) end, "Error in " .. O .. "GetBlendMode expected 1..1 args, got 2" },
	{ function() lone.GetDepthWrite(nil) end, "GetDepthWrite (arg 1)" },
	{ function() lone.Line(font, 0, 0, 0, 1, 1, 1, white, white) end, "Line (arg 1)" },
}, function(case)
	check.raises(case[2], case[1])
end)

-- Bad values draw harmlessly: numbers that are not finite, empty, invalid and cut UTF-8.
flat = new_overlay()
local nan, inf = 0 / 0, math.huge
flat:Line(nan, 0, 0, inf, -inf, 0, white, white)
flat:Triangle(nan, nan, nan, 1, 1, 1, -inf, 0, 0, white, white, white)
flat:Quad(nan, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, nan, 0, 1, inf, nil, white, white, white, white)
for _, text in ipairs({ "", "\255\254\195", "\226\130", "ok\237\160\128" }) do
	flat:Text(2, 2, 0, text, white, font)
end
flat:Text(nan, inf, 0, "nan", white, font, nan)
flat:Text(2, 2, 0, nil, white, font)
flat:SetBlendMode(7)
flat:Line(0, 0, 0, 1, 1, 0, white, white)
check.equal(frame()(32, 32), cube_centre, "the frame still draws")
remove(flat)

-- Shut down mid-work: an overlay still holding a texture, a font and a geometry it never drew
-- outlives the render system and the renderer, and is collected after them.
local held = vx.SimpleGraphicSceneOverlay()
held:Quad(0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, renderer:NewTexture("held", green), white, white, white,
	white)
held:Text(0, 0, 0, "held", white, vx.RasterFont("@core/fonts/default.ttf", 8))
held:Geometry(0, 0, 0, 0, 0, 0, 1, 1, 1, rs:CreateGeometry(require("support.core_cube")("held cube")))
font, cube = nil, nil
collectgarbage()
scene:Dispose()
rs:Free()
renderer:Close()
rs, renderer = nil, nil
collectgarbage()
held = nil
collectgarbage()
collectgarbage()

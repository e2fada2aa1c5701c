-- The main road from a script: a cube built as a core geometry, converted through the render
-- system's caches with the default material, drawn in a frame of the render system and read back
-- from the shown frame (the material's diffuse colour under the white ambient of the simple graphic engine at its
-- centre, the background in the corners). Then
-- the frame members' other results and errors.
local check = require("support.assertions")

local size = 64
local renderer = vx.EglRenderer()
check.equal(renderer:Open(size, size), true, "opens on the offscreen driver")
local rs = vx.RenderSystem()

-- Before Initialize the frame members log an error and do nothing.
check.equal(rs:BeginDrawFrame(), true)
rs:DrawRenderables(vx.RenderableList(), nil)
rs:EndDrawFrame()
check.equal(rs:GetClock(), 0, "no frame began")

check.equal(rs:Initialize(renderer), true)
rs:SetRenderTechnique(vx.RenderSystem_TechniqueForward)
renderer:SetViewport(vx.fRect(0, 0, size, size))

local cube_mesh = require("support.core_cube")

local cube = rs:CreateGeometry(cube_mesh("script_cube"))
check.equal({ cube:IsReady(), cube:IsFailed(), cube:GetMaterialCount() }, { true, false, 1 })
rs:SetView(vx.Matrix4.Identity, vx.ComputePerspectiveProjectionMatrix(0.1, 100, 1, vx.Vector2(1, 1)))
local background = vx.Color(0.2, 0.4, 0.6, 1)
rs:SetBackgroundColor(background)
check.near(rs:GetBackgroundColor(), { r = 0.2, g = 0.4, b = 0.6, a = 1 })

local engine = vx.SimpleGraphicEngine()
-- The cube draws with a material of its own, whose diffuse colour the script sets.
local tint = cube:GetMaterial(0):Clone()
check.equal(cube:SetMaterial(0, tint), true)
local function frame(diffuse, z)
	tint:SetFloat4("diffuse_color", diffuse[1], diffuse[2], diffuse[3], 1)
	check.equal(rs:BeginDrawFrame(), true)
	rs:DrawRenderables(vx.RenderableList(), nil)
	engine:Geometry(0, 0, z, 0, 0, 0, 1, 1, 1, cube)
	engine:Flush(rs)
	rs:EndDrawFrame()
	renderer:ShowFrame()
	local picture = vx.Picture()
	check.equal(renderer:CaptureFramebuffer(picture), true)
	return picture
end

local one = 1.5 / 255
local clear = { x = 0.2, y = 0.4, z = 0.6 }
check.cases({
	{ name = "the default diffuse", diffuse = { 0.8, 0.8, 0.8 }, z = 5, centre = { x = 0.8, y = 0.8, z = 0.8 } },
	{ name = "a diffuse set by the script", diffuse = { 0.25, 0.5, 1 }, z = 5, centre = { x = 0.25, y = 0.5, z = 1 } },
	{ name = "behind the camera", diffuse = { 1, 1, 1 }, z = -5, centre = clear },
}, function(case)
	local picture = frame(case.diffuse, case.z)
	check.near(picture:GetPixelRGBA(32, 32), case.centre, case.name .. " at the centre", one)
	check.near(picture:GetPixelRGBA(0, 0), clear, case.name .. " in a corner", one)
	check.near(picture:GetPixelRGBA(size - 1, size - 1), clear, case.name .. " in the other corner", one)
end)
rs:SetAmbientColor(vx.Color(0.5, 0.5, 0.5, 1))
check.near(rs:GetAmbientColor(), { r = 0.5, g = 0.5, b = 0.5, a = 1 })
-- The frame clock moves by 1/60 s per frame, whatever time passed.
check.near(rs:GetClock(), 3 / 60, "three frames", 1e-5)

-- Picking needs a target: none draws nothing.
check.equal(rs:DrawRenderablesPicking(vx.RenderableList(), nil), false)
rs:DrawRenderablesWithPassShader(vx.RenderableList(), 99)

local Q = "vx::render::RenderSystem::"
check.cases({
	{ function() rs:DrawRenderables(vx.RenderableList(), vx.RenderableList()) end,
		"Error in RenderSystem_DrawRenderables (arg 3), expected 'vx::core::LightSystem *' got" },
	{ function() rs:DrawRenderables(nil, nil) end,
		"Error in " .. Q .. "DrawRenderables (arg 2), expected 'vx::render::IRenderableList const &' got 'nil'" },
	{ function() rs:DrawRenderables({}, nil) end, "(arg 2), expected 'vx::render::IRenderableList const &' got 'table'" },
	{ function() rs:DrawRenderables(vx.RenderableList()) end, "Error in " .. Q .. "DrawRenderables expected 3..3 args, got 2" },
	{ function() rs:DrawRenderablesWithPassShader(vx.RenderableList(), -1) end, "number must not be negative" },
	{ function() rs:DrawRenderablesPicking(vx.RenderableList(), vx.Vector3()) end,
		"RenderSystem_DrawRenderablesPicking (arg 3)" },
	{ function() rs.BeginDrawFrame(nil) end, "Error in " .. Q .. "BeginDrawFrame (arg 1)" },
	{ function() rs:SetBackgroundColor(nil) end, "Error in " .. Q .. "SetBackgroundColor (arg 2)" },
	{ function() vx.RenderableList(1) end, "expected 0..0 args, got 1" },
}, function(case)
	check.raises(case[2], case[1])
end)

-- After Free: an error line each, nothing drawn, no crash.
rs:Free()
check.equal(rs:BeginDrawFrame(), true)
rs:DrawRenderables(vx.RenderableList(), nil)
rs:EndDrawFrame()
check.equal(rs:DrawRenderablesPicking(vx.RenderableList(), nil), false)
cube = nil
collectgarbage()
renderer:Close()

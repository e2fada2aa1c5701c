-- The main road from a script: a scene with a camera, an Environment, a unit cube and a linear
-- light, built from Lua on the offscreen renderer, driven frame by frame without task workers and
-- read back from the shown frame. The centre is the ambient term (51, 102, 204) plus 102 from the
-- light turned 60 degrees off the view axis (blue saturates); the corners are the background,
-- exactly. Then what a script changes shows in the frames that follow: a move after its commit,
-- an immediate draw in one frame, the debug pass programs, a plug-in's frame renderer, the
-- renderable system's three constructor forms; and Project and Unproject agree with the frame.
local check = require("support.assertions")
local core_cube = require("support.core_cube")
local cube_scene = require("support.cube_scene")

local size = 64
local renderer = vx.EglRenderer()
check.equal(renderer:Open(size, size), true, "opens on the offscreen driver")
local rs = vx.RenderSystem()
check.equal(rs:Initialize(renderer), true)
rs:SetRenderTechnique(vx.RenderSystem_TechniqueForward)
local cube = rs:CreateGeometry(core_cube("unit_cube", nil, 0.5))
check.equal({ cube:IsReady(), cube:IsFailed() }, { true, false }, "the cube is converted")

local lit = { 153, 204, 255, 255 }
local ambient_only = { 51, 102, 204, 255 }
local background = { 0, 0, 255, 255 }
local debug_grey = { 128, 128, 128, 255 }

-- A scene as the core systems set it up (after the systems it already has, when given): the
-- camera at the origin, the Environment, the cube at (0, 0, 5) and the light. Answers the scene and
-- the cube's Transform.
local function build_scene(scene)
	scene = scene or vx.Scene()
	scene:SetupCoreSystemsAndComponents(rs)
	cube_scene.environment(scene)
	local _, place = cube_scene.camera_and_cube(scene, cube)
	cube_scene.linear_light(scene)
	scene:Commit()
	scene:WaitCommit()
	return scene, place
end

local picture = vx.Picture()
-- One frame of the scene: its four steps, then the shown frame read back.
local function frame(scene)
	scene:Update()
	scene:WaitUpdate()
	scene:Commit()
	scene:WaitCommit()
	renderer:ShowFrame()
	check.equal(renderer:CaptureFramebuffer(picture), true, "captures the shown frame")
	return picture
end
local function bytes(p, x, y)
	local c = p:GetPixelRGBA(x, y)
	return { math.floor(c.x * 255 + 0.5), math.floor(c.y * 255 + 0.5), math.floor(c.z * 255 + 0.5),
		math.floor(c.w * 255 + 0.5) }
end
local function near(p, x, y, want, tolerance, what)
	local got = bytes(p, x, y)
	for i = 1, 4 do
		if math.abs(got[i] - want[i]) > tolerance then
			error(what .. " at " .. x .. "," .. y .. ": expected " .. table.concat(want, ",") .. " got " ..
				table.concat(got, ","), 2)
		end
	end
end
local corners = { { 0, 0 }, { size - 1, 0 }, { 0, size - 1 }, { size - 1, size - 1 } }
local function expect_scene(p, centre, what)
	near(p, 32, 32, centre, 2, what .. ", centre")
	for _, at in ipairs(corners) do
		near(p, at[1], at[2], background, 0, what .. ", corner")
	end
end

local scene, place = build_scene()
local renderables = scene:GetRenderableSystem()
check.equal(swig_type(renderables), "vx::core::RenderableSystem *", "the scene's renderable system")
check.equal(swig_type(scene:GetTransformSystem()), "vx::core::TransformSystem *", "the scene's transform system")
expect_scene(frame(scene), lit, "the first frame")
expect_scene(frame(scene), lit, "the same again")

-- A move waits for the commit: the frame drawn before it still shows the cube ahead.
place:SetPosition({ 3, 0, 5 })
check.equal(place:GetPosition().x, 0, "not before the commit")
expect_scene(frame(scene), lit, "the frame of the move")
check.equal(place:GetPosition().x, 3, "after the commit")
expect_scene(frame(scene), background, "moved away")
place:SetPosition(vx.Vector3(0, 0, 5))
frame(scene)

-- An immediate geometry queued before a commit shows in the frame after it, and only there.
local beside = vx.Matrix4.TranslationMatrix(vx.Vector3(1, 0, 5))
renderables:DrawGeometry(cube, beside)
near(frame(scene), 48, 32, background, 0, "queued, not yet drawn")
near(frame(scene), 48, 32, lit, 2, "the immediate cube")
expect_scene(picture, lit, "beside the cube ahead")
near(frame(scene), 48, 32, background, 0, "gone after one frame")

-- Buffers drawn at once the same way: a square of two triangles facing the camera, with normals,
-- the default material, 16-bit indices and triangles when not given.
local function blob(write, values)
	local data = vx.BinaryBlob()
	for _, v in ipairs(values) do data[write](data, v) end
	return data
end
local layout = vx.VertexLayout()
check.equal(layout:AddAttribute(vx.VertexAttribute_Position, 3, vx.ValueFloat), true)
check.equal(layout:AddAttribute(vx.VertexAttribute_Normal, 3, vx.ValueFloat), true)
layout:End()
local square = {}
for _, corner in ipairs({ { -0.5, -0.5 }, { 0.5, -0.5 }, { 0.5, 0.5 }, { -0.5, 0.5 } }) do
	for _, v in ipairs({ corner[1], corner[2], 0, 0, 0, -1 }) do square[#square + 1] = v end
end
local vertices = renderer:NewBuffer(blob("WriteFloat", square), vx.GpuBuffer_Vertex)
local material = rs:LoadMaterial("@core/materials/default.mat")
local bounds = vx.MinMax(vx.Vector3(-0.5, -0.5, 0), vx.Vector3(0.5, 0.5, 0))
check.cases({
	{ name = "seven arguments", indices = { "WriteUnsignedShort", { 0, 2, 1, 0, 3, 2 } }, extra = {} },
	{ name = "32-bit indices", indices = { "WriteUnsignedInt", { 0, 2, 1, 0, 3, 2 } }, extra = { vx.ValueUInt } },
	{ name = "both named", indices = { "WriteUnsignedShort", { 0, 2, 1, 0, 3, 2 } },
		extra = { vx.ValueUShort, vx.PrimitiveTriangle } },
}, function(case)
	local indices = renderer:NewBuffer(blob(case.indices[1], case.indices[2]), vx.GpuBuffer_Index)
	renderables:DrawBuffers(6, indices, vertices, layout, material, bounds,
		vx.Matrix4.TranslationMatrix(vx.Vector3(-1, 0, 5)), unpack(case.extra))
	-- The script lets go of its buffer: the queued draw holds what it draws.
	indices = nil
	collectgarbage()
	near(frame(scene), 16, 32, background, 0, case.name .. ", queued")
	near(frame(scene), 16, 32, lit, 2, case.name .. ", drawn")
	near(frame(scene), 16, 32, background, 0, case.name .. ", gone")
end)

-- What cannot be drawn draws nothing, without harm: no buffers (the ones the draw before left
-- bound are not used instead), no material.
local few = renderer:NewBuffer(blob("WriteUnsignedShort", { 0, 2, 1 }), vx.GpuBuffer_Index)
check.cases({
	{ name = "no buffers", args = { 6, nil, nil, layout, material } },
	{ name = "no material", args = { 3, few, vertices, layout, nil } },
}, function(case)
	local a = case.args
	renderables:DrawBuffers(a[1], a[2], a[3], a[4], a[5], bounds, vx.Matrix4.TranslationMatrix(vx.Vector3(-1, 0, 5)))
	frame(scene)
	local p = frame(scene)
	near(p, 16, 32, background, 0, case.name)
	near(p, 32, 32, lit, 2, case.name .. ", the cube ahead")
end)

-- Each pass program as the debug view: the opaque primitives drawn with it over the debug grey;
-- without an argument the scene again.
for shader = vx.RenderPass_Depth, vx.RenderPass_Picking do
	renderables:SetDebugRenderPassShader(shader)
	local p = frame(scene)
	for _, at in ipairs(corners) do
		near(p, at[1], at[2], debug_grey, 1, "debug pass program " .. shader)
	end
end
renderables:SetDebugRenderPassShader(vx.RenderPass_FS_Constant)
near(frame(scene), 32, 32, ambient_only, 2, "the constant pass alone")
renderables:SetDebugRenderPassShader()
expect_scene(frame(scene), lit, "the debug view ended")
renderables:SetDebugRenderPassShader(vx.RenderPass_ShaderCount)
expect_scene(frame(scene), lit, "ShaderCount draws normally")

-- Render draws through the frame renderer between frames, from the camera given; nil draws nothing.
renderables:Render(scene:GetCurrentCamera())
renderables:Render(nil)

-- The test plug-in's frame renderer clears the frame red, until the default one is back.
local folder = assert(os.getenv("MORVANE_TEST_PLUGINS"), "the test plug-ins' folder")
vx.LoadPlugins(folder, "plugin_renderer_a.so")
local plugin = vx.GetFrameRenderer("RendererA")
check.equal(swig_type(plugin), "vx::core::IFrameRenderer *", "found")
check.equal(plugin:Initialize(rs), true, "initialised")
renderables:SetFrameRenderer(plugin)
local red = frame(scene)
for _, at in ipairs({ { 32, 32 }, { 0, 0 }, { size - 1, size - 1 } }) do
	near(red, at[1], at[2], { 255, 0, 0, 255 }, 0, "the plug-in's frame")
end
renderables:SetFrameRenderer(nil)
expect_scene(frame(scene), lit, "the default frame renderer again")

-- Project of the cube's centre is the middle of the frame; the cube's edge projects where the
-- frame shows it; Unproject at the view depth gives the points back. The values of the engine's
-- own tests come out the same through Lua.
local eye_world = scene:GetCurrentCamera():GetTransform():GetWorld()
local zoom = scene:GetCurrentCamera():GetCamera():GetZoomFactor()
local square_aspect = vx.Vector2(1, 1)
local ok, centre = vx.Project(eye_world, zoom, square_aspect, place:GetPosition())
check.equal(ok, true, "the cube's centre is ahead")
check.near(centre, { x = 0.5, y = 0.5, z = 0 }, "the middle of the frame")
local _, edge = vx.Project(eye_world, zoom, square_aspect, { 0.5, 0, 4.5 })
local edge_x = math.floor(edge.x * size)
near(frame(scene), edge_x - 2, 32, lit, 2, "inside the projected edge")
near(picture, edge_x + 2, 32, background, 0, "outside the projected edge")
local _, back = vx.Unproject(eye_world, zoom, square_aspect, { centre.x, centre.y, 5 })
check.near(back, { x = 0, y = 0, z = 5 }, "back at the cube", 1e-5)
check.cases({
	{ zoom = 3.2, aspect = { 1, 1 }, point = { 0, 0, 1 }, screen = { 0.5, 0.5, 0 } },
	{ zoom = 1, aspect = { 2, 1 }, point = { 1, 1, 2 }, screen = { 0.625, 0.25, 0 } },
}, function(case)
	local aspect = vx.Vector2(case.aspect[1], case.aspect[2])
	local projected, at = vx.Project(vx.Matrix4.Identity, case.zoom, aspect, case.point)
	check.equal(projected, true)
	check.near(at, { x = case.screen[1], y = case.screen[2], z = case.screen[3] }, "projected", 1e-6)
	local unprojected, point = vx.Unproject(vx.Matrix4.Identity, case.zoom, aspect, { at.x, at.y, case.point[3] })
	check.equal(unprojected, true)
	check.near(point, { x = case.point[1], y = case.point[2], z = case.point[3] }, "unprojected", 1e-5)
end)
-- A projection texture: held by the light from the commit on, answered as the same texture, its
-- box released by the script without freeing it; nil takes it off.
local spot_node = vx.Node("spot")
spot_node:AddComponent(vx.Transform())
local spot = vx.Light()
spot:SetModel(vx.Light_Model_Spot)
spot_node:AddComponent(spot)
scene:AddNode(spot_node)
frame(scene)
local texture = renderer:NewTexture("projection")
local held = texture:get_refcount()
spot:SetProjectionTexture(texture)
check.equal(spot:GetProjectionTexture(), nil, "waits for the commit")
frame(scene)
check.equal(spot:GetProjectionTexture(), texture, "the same texture")
collectgarbage() -- the box the getter pushed
check.equal(texture:get_refcount(), held + 1, "the light holds it")
texture = nil
collectgarbage()
check.equal(swig_type(spot:GetProjectionTexture()), "vx::gpu::Texture *", "kept alive by the light")
spot:SetProjectionTexture(nil)
frame(scene)
check.equal(spot:GetProjectionTexture(), nil, "taken off")
scene:Dispose()

-- The renderable system by its three constructor forms, added to a scene before its core systems:
-- the same frame from each (without workers, all of them draw on this thread).
check.cases({
	{ name = "render system alone", make = function() return vx.RenderableSystem(rs) end },
	{ name = "asynchronous", make = function() return vx.RenderableSystem(rs, true) end },
	{ name = "at once", make = function() return vx.RenderableSystem(rs, false) end },
}, function(case)
	local system = case.make()
	check.equal(swig_type(system), "vx::core::RenderableSystem *", case.name)
	local other = vx.Scene()
	other:AddSystem(system)
	build_scene(other)
	check.equal(other:GetRenderableSystem(), system, case.name .. ": the core set-up keeps it")
	expect_scene(frame(other), lit, case.name)
	other:Dispose()
end)

cube = nil
collectgarbage()
rs:Free()
renderer:Close()
print("the scene is drawn from a script")

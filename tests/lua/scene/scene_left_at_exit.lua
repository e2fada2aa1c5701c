-- A script that ends in the middle of its work: a drawing scene with a plug-in's frame renderer
-- installed, a move and an immediate draw still queued, and nothing released. Shut-down closes the
-- state, the render system, the renderer and the plug-ins in its own order, without a crash or a
-- leak (the test build's sanitizers watch the exit).
local check = require("support.assertions")

local renderer = vx.EglRenderer()
check.equal(renderer:Open(64, 64), true, "opens on the offscreen driver")
local rs = vx.RenderSystem()
check.equal(rs:Initialize(renderer), true)
local cube = rs:CreateGeometry(require("support.core_cube")("left_cube", nil, 0.5))
local scene = vx.Scene()
scene:SetupCoreSystemsAndComponents(rs)
local thing, place = require("support.cube_scene").camera_and_cube(scene, cube)
local lamp = vx.Light()
thing:AddComponent(lamp)
scene:UpdateAndCommitWaitAll()

vx.LoadPlugins(assert(os.getenv("MORVANE_TEST_PLUGINS"), "the test plug-ins' folder"), "plugin_renderer_a.so")
local plugin = vx.GetFrameRenderer("RendererA")
check.equal(plugin:Initialize(rs), true)
scene:GetRenderableSystem():SetFrameRenderer(plugin)
scene:UpdateAndCommitWaitAll()

place:SetPosition({ 1, 0, 5 })
lamp:SetDiffuseIntensity(3)
scene:GetRenderableSystem():DrawGeometry(cube, vx.Matrix4.Identity)
scene:Update()
print("left running")

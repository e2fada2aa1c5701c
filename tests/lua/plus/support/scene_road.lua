-- A lit scene and a sound in a few calls: RenderInit and AudioInit on the offscreen driver and
-- OpenAL Soft's wave output, NewScene with its six systems, a camera, a light, a cube and the
-- environment, each frame UpdateScene with the clock and Flip; the shown frame read back. The
-- corners are the background's exact bytes; the centre is the lit value of the scene's own pixel
-- tests (the same camera distance, ambient term and linear light turned 60 degrees). Then a WAV
-- started through GetMixer comes out in the wave file within one step of 16 bits, and a second
-- AudioInit keeps the one mixer. With task workers made before RenderInit, or without any.
local check = require("support.assertions")
local deadline = require("support.deadline")
local wave_files = require("support.wave_files")

local W, H = 64, 48
local lit = { 153, 204, 255, 255 }
local background = { 0, 0, 255, 255 }

return function(workers)
	local plus = vx.GetPlus()
	if workers then
		plus:CreateWorkers()
	end
	check.equal({ plus:GetMixer(), plus:GetMixerAsync() }, {}, "no mixer before AudioInit")
	check.equal(plus:RenderInit(W, H), true, "the renderer opens")
	check.equal(plus:AudioInit(), true, "the sound output opens")
	local mixer = plus:GetMixer()
	check.equal(swig_type(plus:GetMixerAsync()), "vx::audio::MixerAsync *", "the front")

	local scene = plus:NewScene()
	check.equal(swig_type(scene:GetSystem("Script")), "vx::core::ScriptSystem *", "the Lua system")
	for _, aspect in ipairs({ "Transform", "Camera", "Light", "Instance", "Renderable" }) do
		assert(scene:GetSystem(aspect), "the core system of " .. aspect)
	end
	check.equal(scene:GetPhysicSystem(), nil, "no physics without its plug-in")

	plus:AddCamera(scene, vx.Matrix4.TranslationMatrix(vx.Vector3(0, 0, -5)))
	plus:AddLight(scene, vx.Matrix4.RotationMatrix(vx.Vector3(0, math.rad(60), 0)), vx.Light_Model_Linear, 0, false,
		{ 1, 1, 1 }, { 0, 0, 0 })
	local cube = plus:AddCube(scene)
	local environment = plus:AddEnvironment(scene, { 0, 0, 1 }, vx.Color(0.125, 0.25, 0.5, 1))
	environment:SetAmbientIntensity(2)

	-- Without a physics plug-in the node comes alone; it joins the scene at the next update.
	local physic, body = plus:AddPhysicCube(scene, vx.Matrix4.TranslationMatrix(vx.Vector3(0, 50, 0)))
	check.equal({ swig_type(physic), body }, { "vx::core::Node *" }, "the node and nil")
	check.equal(#scene:GetNodes(), 0, "nothing inserted before the update")

	local capture = vx.Picture()
	local function at(x, y)
		local c = capture:GetPixelRGBA(x, y)
		return { math.floor(c.x * 255 + 0.5), math.floor(c.y * 255 + 0.5), math.floor(c.z * 255 + 0.5),
			math.floor(c.w * 255 + 0.5) }
	end
	local function frame()
		plus:UpdateScene(scene, plus:UpdateClock())
		plus:Flip()
		check.equal(plus:GetRendererAsync():CaptureFramebuffer(capture):get(), true, "captured")
	end
	-- The first update inserts the nodes and makes the camera current; the frames after it show them.
	frame()
	for _ = 1, 2 do
		frame()
		for _, corner in ipairs({ { 0, 0 }, { W - 1, 0 }, { 0, H - 1 }, { W - 1, H - 1 } }) do
			check.equal(at(corner[1], corner[2]), background, "the background in the corners")
		end
		local centre = at(W / 2, H / 2)
		for i = 1, 4 do
			check.near(centre[i], lit[i], "the lit cube at the centre", 2)
		end
	end
	check.equal(#scene:GetNodes(), 4, "camera, light, cube and the physics node")
	check.equal(cube:GetScene(), scene, "the cube is the scene's")
	assert(cube:GetObject():GetGeometry(), "the cube's render geometry")

	-- Equal parameters share one render geometry through the cache; other ones do not.
	local far = vx.Matrix4.TranslationMatrix(vx.Vector3(0, 100, 0))
	local a, b = plus:AddSphere(scene, far, 1, 4, 8), plus:AddSphere(scene, far, 1, 4, 8)
	local c = plus:AddSphere(scene, far, 1, 4, 9)
	check.equal(a:GetObject():GetGeometry(), b:GetObject():GetGeometry(), "one geometry for equal spheres")
	check.equal(a:GetObject():GetGeometry() == c:GetObject():GetGeometry(), false, "another for other counts")
	check.equal(plus:AddCube(scene, far):GetObject():GetGeometry(), cube:GetObject():GetGeometry(), "and cubes")

	-- With the plug-ins loaded, a scene gets physics and the physics helpers a body and a shape.
	vx.LoadPlugins()
	local physics = plus:NewScene(true, false)
	assert(physics:GetPhysicSystem(), "the physics system")
	local ground, body = plus:AddPhysicPlane(physics)
	assert(body, "a rigid body")
	check.equal({ ground:HasAspect(body:GetAspect()), ground:HasAspect("Collision") }, { false, false },
		"queued behind the node")
	plus:UpdateScene(physics, vx.time(0))
	check.equal({ ground:HasAspect(body:GetAspect()), ground:HasAspect("Collision") }, { true, true }, "on the node")

	-- A WAV through the mixer that AudioInit made, read back once the mixer has closed its device.
	plus:MountFilePath(".")
	local source = wave_files.never_silent(9600)
	wave_files.write("source.wav", source)
	local sound = mixer:LoadSound("source.wav")
	assert(sound, "the codec reads the WAV")
	deadline.wait_until("the sound", function() return sound:IsReady() end)
	local channel = mixer:Start(sound)
	check.equal(channel >= 0, true, "a channel")
	deadline.wait_until("the end of the sound", function() return mixer:GetPlayState(channel) == vx.MixerStopped end)
	mixer:Close()
	local blob, samples, first = wave_files.heard("out.wav")
	assert(samples >= #source, "the whole sound was heard")
	local largest = 0
	for i = 1, #source do
		largest = math.max(largest, math.abs(blob:ReadShortAt((first + i - 1) * 2) - source[i]))
	end
	check.equal(largest <= 1, true, "the source within one step, largest error " .. largest)

	-- A second AudioInit opens the same mixer again: the process keeps one.
	check.equal(plus:AudioInit(), true, "open again")
	check.equal(plus:AudioInit(), true, "already open")
	check.equal(plus:GetMixer(), mixer, "the same mixer")
	frame()
end

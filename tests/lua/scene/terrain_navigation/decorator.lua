-- The Decorator class from a script, drawn on the offscreen renderer without task workers: the
-- unit cube from RenderSystem:CreateGeometry with one instance at (0, 0, 5) in front of the camera
-- shows the ambient-lit cube (51, 102, 204) at the centre and the blue background at the corners,
-- from the frame after its commit; 10,000 instances added in one frame wait as one queued call.
-- Then the settings, the geometry's references, and argument errors.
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

local ambient_only = { 51, 102, 204, 255 }
local background = { 0, 0, 255, 255 }

local picture = vx.Picture()
local function frame(scene)
	scene:Update()
	scene:WaitUpdate()
	scene:Commit()
	scene:WaitCommit()
	renderer:ShowFrame()
	check.equal(renderer:CaptureFramebuffer(picture), true, "captures the shown frame")
	return picture
end
local function near(p, x, y, want, tolerance, what)
	local c = p:GetPixelRGBA(x, y)
	local got = { c.x, c.y, c.z, c.w }
	for i = 1, 4 do
		got[i] = math.floor(got[i] * 255 + 0.5)
		if math.abs(got[i] - want[i]) > tolerance then
			error(what .. " at " .. x .. "," .. y .. ": expected " .. table.concat(want, ",") .. " got " ..
				table.concat(got, ","), 2)
		end
	end
end
local function expect(p, centre, what)
	near(p, 32, 32, centre, centre == background and 0 or 2, what .. ", centre")
	for _, at in ipairs({ { 0, 0 }, { size - 1, 0 }, { 0, size - 1 }, { size - 1, size - 1 } }) do
		near(p, at[1], at[2], background, 0, what .. ", corner")
	end
end

-- The camera at the origin, the Environment, and the decorator on a node of its own away from
-- the view: its instances stand where their matrices put them.
local scene = vx.Scene()
scene:SetupCoreSystemsAndComponents(rs)
cube_scene.environment(scene)
local eye = vx.Node("eye")
eye:AddComponent(vx.Transform())
eye:AddComponent(vx.Camera())
scene:AddNode(eye)
scene:SetCurrentCamera(eye)
local decorated = vx.Node("decorated")
decorated:AddComponent(vx.Transform(vx.Vector3(30, 0, 0)))
local decorator = vx.Decorator()
check.equal(swig_type(decorator), "vx::core::Decorator *")
check.equal(decorator:GetAspect(), "Decorator")
decorated:AddComponent(decorator)
scene:AddNode(decorated)
scene:UpdateAndCommitWaitAll()
decorator:SetGeometry(cube)
check.equal(decorator:GetGeometry(), nil, "waits for the commit")
expect(frame(scene), background, "no instance")
check.equal(decorator:GetGeometry(), cube)

decorator:AddInstance(vx.Matrix4.TranslationMatrix(vx.Vector3(0, 0, 5)))
expect(frame(scene), background, "the addition waited for the commit")
expect(frame(scene), ambient_only, "the instance")
expect(frame(scene), ambient_only, "the same again")

-- 10,000 additions in one frame: one queued call, holding one reference on the decorator, until
-- the commit hands them over.
local references = decorator:get_refcount()
local far = vx.Matrix4.TranslationMatrix(vx.Vector3(0, 0, -50))
for _ = 1, 10000 do
	decorator:AddInstance(far)
end
check.equal(decorator:get_refcount(), references + 1, "one queued call for the burst")
expect(frame(scene), ambient_only, "behind the camera")
check.equal(decorator:get_refcount(), references, "handed over")

-- A range short of the instance hides it from the frame after the commit.
decorator:SetRange(3)
frame(scene)
expect(frame(scene), background, "beyond the range")
decorator:SetRange(1000)
frame(scene)
expect(frame(scene), ambient_only, "within the range again")

-- Settings outside a scene apply at once.
local loose = vx.Decorator()
check.cases({
	{ set = "SetRange", get = "GetRange", value = 12.5 },
	{ set = "SetDecimate", get = "GetDecimate", value = true },
	{ set = "SetDecimate", get = "GetDecimate", value = false },
	{ set = "SetDecimationRangeStart", get = "GetDecimationRangeStart", value = 4 },
}, function(case)
	loose[case.set](loose, case.value)
	check.equal(loose[case.get](loose), case.value, case.get)
end)

-- The geometry crosses with a reference of its own; nil clears it. (A geometry the scene never
-- drew: the frames' lists let theirs go in their own time.)
local spare = rs:CreateGeometry(core_cube("spare_cube", nil, 0.5))
local spare_references = spare:get_refcount()
loose:SetGeometry(spare)
check.equal(spare:get_refcount(), spare_references + 1, "the decorator's reference")
local got = loose:GetGeometry()
check.equal(got, spare)
check.equal(spare:get_refcount(), spare_references + 2, "and the pushed one's")
got = nil
loose:SetGeometry(nil)
collectgarbage()
check.equal(loose:GetGeometry(), nil)
check.equal(spare:get_refcount(), spare_references)

-- Argument errors.
local function count(name, min, max, got)
	return "Error in " .. name .. " expected " .. min .. ".." .. max .. " args, got " .. got
end
check.cases({
	{ name = "made with an argument", call = function() vx.Decorator(cube) end,
		message = count("vx::core::Decorator::Decorator", 0, 0, 1) },
	{ name = "AddInstance without a matrix", call = function() loose:AddInstance() end,
		message = count("vx::core::Decorator::AddInstance", 2, 2, 1) },
	{ name = "AddInstance with a vector", call = function() loose:AddInstance(vx.Vector3()) end,
		message = "Error in Decorator_AddInstance (arg 2), expected 'vx::Matrix4 *' got 'vx::Vector3 *'" },
	{ name = "AddInstance with a table", call = function() loose:AddInstance({}) end,
		message = "Error in vx::core::Decorator::AddInstance (arg 2), expected 'vx::Matrix4 const &' got 'table'" },
	{ name = "SetGeometry with a core geometry", call = function() loose:SetGeometry(vx.CoreGeometry()) end,
		message = "Error in Decorator_SetGeometry (arg 2), expected 'vx::render::Geometry *' got 'vx::core::Geometry *'" },
	{ name = "SetRange with a text", call = function() loose:SetRange("far") end,
		message = "Error in vx::core::Decorator::SetRange (arg 2), expected 'float' got 'string'" },
	{ name = "nil as the decorator", call = function() loose.AddInstance(nil, far) end,
		message = "Error in vx::core::Decorator::AddInstance (arg 1), expected 'vx::core::Decorator *' got 'nil'" },
}, function(case) check.raises(case.message, case.call) end)

scene:Dispose()
scene, decorator, loose = nil, nil, nil
collectgarbage()
rs:Free()
renderer:Close()

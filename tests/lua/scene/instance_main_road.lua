-- Instances and targets from a script, through real pixels: the document "box" (a root A holding
-- a unit cube loaded from a geometry file, and its child B) is instantiated under a node N at
-- (0, 0, 5), so that the cube fills the centre of a camera at the origin with the ambient term
-- (51, 102, 204). Disabled, the instance takes it away; enabled, it reads the document again. A
-- missing path and a document that instantiates itself fail. A Target on the camera's node aimed
-- at a cube at (0.75, 0, 5) brings it to the centre, the camera's own values untouched.
local check = require("support.assertions")
local core_cube = require("support.core_cube")
local cube_scene = require("support.cube_scene")

local size = 64
local renderer = vx.EglRenderer()
check.equal(renderer:Open(size, size), true, "opens on the offscreen driver")
local rs = vx.RenderSystem()
check.equal(rs:Initialize(renderer), true)
rs:SetRenderTechnique(vx.RenderSystem_TechniqueForward)

local memory = vx.MemoryFileDriver()
vx.MountFileDriver(memory, "@docs/")
check.equal(vx.SaveCoreGeometry("@docs/cube.json", core_cube("unit_cube", nil, 0.5)), true, "the geometry file")
local cube = rs:LoadGeometry("@docs/cube.json")
check.equal({ cube:IsReady(), cube:IsFailed() }, { true, false }, "the cube is loaded")

local function cube_node(name, position)
	local node = vx.Node(name)
	node:AddComponent(vx.Transform(position))
	local object = vx.Object()
	object:SetGeometry(cube)
	node:AddComponent(object)
	return node
end

-- The document "box", and a document holding an Instance of itself.
do
	local box = vx.Scene()
	local a = cube_node("A", { 0, 0, 0 })
	local b = vx.Node("B")
	b:AddComponent(vx.Transform({ 0, 1, 0 }))
	b:GetTransform():SetParent(a)
	box:AddNode(a)
	box:AddNode(b)
	local looped = vx.Node("loop")
	looped:AddComponent(vx.Transform())
	box:Commit()
	box:WaitCommit()
	check.equal(box:Save("@docs/box.xml", vx.SceneSaveContext(rs)), true, "the box document")
	box:Dispose()
	local loop = vx.Scene()
	local instance = vx.Instance()
	instance:SetPath("@docs/loop.xml")
	looped:AddComponent(instance)
	loop:AddNode(looped)
	loop:Commit()
	loop:WaitCommit()
	check.equal(loop:Save("@docs/loop.xml", vx.SceneSaveContext(rs)), true, "the looping document")
	loop:Dispose()
end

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
	local got = { math.floor(c.x * 255 + 0.5), math.floor(c.y * 255 + 0.5), math.floor(c.z * 255 + 0.5) }
	for i = 1, 3 do
		if math.abs(got[i] - want[i]) > tolerance then
			error(what .. " at " .. x .. "," .. y .. ": expected " .. table.concat(want, ",") .. " got " ..
				table.concat(got, ","), 2)
		end
	end
end
local lit, background = { 51, 102, 204 }, { 0, 0, 255 }

local scene = vx.Scene()
scene:SetupCoreSystemsAndComponents(rs)
cube_scene.environment(scene)
local eye = vx.Node("eye")
eye:AddComponent(vx.Transform())
eye:AddComponent(vx.Camera())
scene:AddNode(eye)
scene:SetCurrentCamera(eye)

local n = vx.Node("N")
n:AddComponent(vx.Transform({ 0, 0, 5 }))
local instance = vx.Instance()
instance:SetPath("@docs/box.xml")
n:AddComponent(instance)
scene:AddNode(n)
scene:UpdateAndCommitWaitAll()
check.equal(instance:GetState(), vx.Ready)
local a, b = n:GetNode("A", n), nil
check.equal(a ~= nil, true, "A hangs under N")
b = n:GetNode("B", a)
check.equal(b ~= nil, true, "B hangs under A")
check.equal(a:GetTransform():GetParent(), n)
check.equal(b:GetTransform():GetParent(), a)
check.equal(a:GetInstantiatedByNode(), n)
check.equal(b:GetInstantiatedByNode(), n)
check.equal(a:GetObject():GetGeometry(), cube, "the document's geometry file, from the cache")
local count = n:GetNodes()
check.equal(count, 2)
local first_group = instance:GetGroup()
check.equal(first_group ~= nil, true, "a group")
local shown = frame(scene)
near(shown, 32, 32, lit, 2, "the instanced cube")
near(shown, 0, 0, background, 0, "the corner")

instance:SetEnabled(false)
scene:UpdateAndCommitWaitAll()
scene:UpdateAndCommitWaitAll()
near(frame(scene), 32, 32, background, 0, "the instance disabled")
check.equal(n:GetNodes(), 0, "no children left")

instance:SetEnabled(true)
scene:UpdateAndCommitWaitAll()
scene:UpdateAndCommitWaitAll()
check.equal(instance:GetState(), vx.Ready)
check.equal(n:GetNodes(), 2, "read again")
check.equal(n:GetNode("A", n) ~= a, true, "new nodes")
check.equal(instance:GetGroup() ~= first_group, true, "a new group")
near(frame(scene), 32, 32, lit, 2, "enabled again")
a, b, first_group = nil, nil, nil

-- A missing path, and a document that instantiates itself: Failed, nothing read.
for _, path in ipairs({ "@docs/missing.xml", "@docs/loop.xml" }) do
	local node = vx.Node("M")
	node:AddComponent(vx.Transform({ 0, 0, 20 }))
	local failing = vx.Instance()
	failing:SetPath(path)
	node:AddComponent(failing)
	scene:AddNode(node)
	scene:UpdateAndCommitWaitAll()
	scene:UpdateAndCommitWaitAll()
	if path == "@docs/missing.xml" then
		check.equal(failing:GetState(), vx.Failed, path)
		check.equal(node:GetNodes(), 0, path)
	else
		-- The outer read succeeds; the Instance inside it names the same document and fails.
		check.equal(failing:GetState(), vx.Ready, path)
		local inner = node:GetNode("loop", node)
		check.equal(inner ~= nil, true, path)
		check.equal(inner:GetComponent("Instance"):GetState(), vx.Failed, path .. ": the inner instance")
		check.equal(inner:GetNodes(), 0, path .. ": nothing read again")
	end
	scene:RemoveNode(node)
	scene:UpdateAndCommitWaitAll()
end

-- The instance gone, a Target on the camera's node turns it towards a cube off to the side.
scene:RemoveNode(n)
local aside = cube_node("aside", { 0.75, 0, 5 })
scene:AddNode(aside)
scene:UpdateAndCommitWaitAll()
local before = frame(scene)
near(before, 32, 32, background, 0, "the centre before the target")
near(before, 47, 32, lit, 2, "the cube off to the side")
local target = vx.Target()
eye:AddComponent(target)
target:SetTarget(aside)
scene:UpdateAndCommitWaitAll()
scene:UpdateAndCommitWaitAll()
local turned = frame(scene)
near(turned, 32, 32, lit, 2, "the cube at the centre")
near(turned, 47, 32, background, 0, "the side emptied")
check.equal(eye:GetTransform():GetPosition(), vx.Vector3(0, 0, 0), "the camera's position as set")
check.equal(eye:GetTransform():GetRotation(), vx.Vector3(0, 0, 0), "the camera's rotation as set")

scene:Dispose()
scene, n, instance, eye, aside, target, cube = nil, nil, nil, nil, nil, nil, nil
collectgarbage()
rs:Free()
renderer:Close()
vx.UnmountFileDriver(memory)
print("a document instantiated under a node is drawn")

-- A scene saved and loaded again from a script draws the same picture: a camera, an Environment,
-- a linear light and four cubes whose geometry is a geometry file loaded by name (a static root,
-- a disabled one, the root's child, one with two bones bound to the root and the child), and a
-- node left out of documents. It goes through an XML, a JSON and a binary file in memory and
-- through an object; each loaded scene's frame equals the original's, byte for byte.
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

local picture = vx.Picture()
-- One frame of the scene, read back from the shown frame as bytes, row after row.
local function frame(scene)
	scene:Update()
	scene:WaitUpdate()
	scene:Commit()
	scene:WaitCommit()
	renderer:ShowFrame()
	check.equal(renderer:CaptureFramebuffer(picture), true, "captures the shown frame")
	local bytes = {}
	for y = 0, size - 1 do
		for x = 0, size - 1 do
			local c = picture:GetPixelRGBA(x, y)
			bytes[#bytes + 1] = string.format("%d,%d,%d,%d", math.floor(c.x * 255 + 0.5), math.floor(c.y * 255 + 0.5),
				math.floor(c.z * 255 + 0.5), math.floor(c.w * 255 + 0.5))
		end
	end
	return bytes
end

local function add_cube(scene, name, position)
	local node = vx.Node(name)
	node:AddComponent(vx.Transform(position))
	local object = vx.Object()
	object:SetGeometry(cube)
	node:AddComponent(object)
	scene:AddNode(node)
	return node, object
end

local original = vx.Scene()
original:SetupCoreSystemsAndComponents(rs)
cube_scene.environment(original)
local eye = vx.Node("eye")
eye:AddComponent(vx.Transform())
eye:AddComponent(vx.Camera())
original:AddNode(eye)
original:SetCurrentCamera(eye)
cube_scene.linear_light(original)
local root = add_cube(original, "root", { -1.2, 0.8, 8 })
root:SetIsStatic(true)
local off = add_cube(original, "off", { 0, 0, 8 })
off:SetEnabled(false)
local child = add_cube(original, "child", { 2.4, 0, 0 })
child:GetTransform():SetParent(root)
local _, skin = add_cube(original, "skinned", { 0, -1, 8 })
check.equal(skin:AllocateSkeleton(2), true)
skin:BindBone(0, root)
skin:BindBone(1, child)
-- Left out of documents, and drawing nothing, or the pictures could not agree.
local hidden = vx.Node("hidden")
hidden:AddComponent(vx.Transform())
hidden:SetDoNotSerialize(true)
original:AddNode(hidden)
original:UpdateAndCommitWaitAll()
local drawn = frame(original)
local background = "0,0,255,255"
check.equal(drawn[1], background, "a corner shows the background")
local shown = 0
for _, pixel in ipairs(drawn) do
	if pixel ~= background then shown = shown + 1 end
end
check.equal(shown > 100, true, "the cubes are drawn")

local function names(scene)
	local list = {}
	for i, node in ipairs(scene:GetNodes()) do list[i] = node:GetName() end
	return list
end

for _, place in ipairs({ "@docs/scene.xml", "@docs/scene.json", "@docs/scene.bin", "object" }) do
	local loaded = vx.Scene()
	loaded:SetupCoreSystemsAndComponents(rs)
	local load = vx.SceneLoadContext(rs)
	if place == "object" then
		local object = original:SaveToObject(vx.SceneSaveContext(rs))
		check.equal(object ~= nil, true, place)
		check.equal(loaded:LoadFromObject(object, load), true, place)
	else
		check.equal(original:Save(place, vx.SceneSaveContext(rs)), true, place)
		check.equal(loaded:Load(place, load), true, place)
	end
	check.equal(loaded:IsReady(), false, place .. ": a load only queues")
	loaded:UpdateAndCommitWaitAll()
	check.equal(names(loaded), { "eye", "lamp", "root", "off", "child", "skinned" }, place)
	check.equal(loaded:GetCurrentCamera():GetName(), "eye", place)
	local skinned = loaded:GetNodes()[6]
	check.equal(skinned:GetObject():GetGeometry(), cube, place .. ": the geometry by name, from the cache")
	check.equal(skinned:GetObject():GetBone(1):GetName(), "child", place)
	local again = frame(loaded)
	local differing = 0
	for i = 1, #drawn do
		if drawn[i] ~= again[i] then differing = differing + 1 end
	end
	check.equal(differing, 0, place .. ": pixels differing from the original's frame")
	loaded:Dispose()
end

original:Dispose()
cube = nil
collectgarbage()
rs:Free()
renderer:Close()
vx.UnmountFileDriver(memory)
print("a loaded scene draws the saved picture")

-- The classes that place, view, light and draw a scene, without a renderer: Transform with its
-- constructor forms, TransformSystem, Camera, Environment, Light with its constants, Object and
-- its skeleton, RenderableSystem and the module functions Project and Unproject. Fields set from
-- Lua read back, at once outside a scene and after the commit inside one; wrong arguments raise
-- the binding's errors, never reach the engine.
local check = require("support.assertions")

local function xyz(v) return { x = v.x, y = v.y, z = v.z } end

-- A scene with its core systems (none of them draws) and one node holding the given components,
-- committed.
local function scene_with(...)
	local scene = vx.Scene()
	scene:SetupCoreSystemsAndComponents(nil)
	local node = vx.Node("holder")
	for _, component in ipairs({ ... }) do node:AddComponent(component) end
	scene:AddNode(node)
	scene:Commit()
	scene:WaitCommit()
	return scene, node
end
local function commit(scene)
	scene:Commit()
	scene:WaitCommit()
end

-- Transform: each constructor form; a table of numbers or a Vector3 selects the position form.
local turned = vx.Matrix4.TransformationMatrix(vx.Vector3(4, 5, 6), vx.Vector3(0, 0.5, 0))
check.cases({
	{ name = "no argument", args = {}, position = { 0, 0, 0 }, rotation = { 0, 0, 0 }, scale = { 1, 1, 1 } },
	{ name = "a table", args = { { 1, 2, 3 } }, position = { 1, 2, 3 }, rotation = { 0, 0, 0 }, scale = { 1, 1, 1 } },
	{ name = "numeric texts", args = { { "1", "2", "3" } }, position = { 1, 2, 3 }, rotation = { 0, 0, 0 },
		scale = { 1, 1, 1 } },
	{ name = "a Vector3", args = { vx.Vector3(-1, 0, 2) }, position = { -1, 0, 2 }, rotation = { 0, 0, 0 },
		scale = { 1, 1, 1 } },
	{ name = "position and rotation", args = { { 1, 2, 3 }, vx.Vector3(0.25, 0, 0) }, position = { 1, 2, 3 },
		rotation = { 0.25, 0, 0 }, scale = { 1, 1, 1 } },
	{ name = "all three", args = { { 1, 2, 3 }, { 0, 0, 0.5 }, { 2, 3, 4 } }, position = { 1, 2, 3 },
		rotation = { 0, 0, 0.5 }, scale = { 2, 3, 4 } },
	{ name = "a world matrix", args = { turned }, position = { 4, 5, 6 }, rotation = { 0, 0.5, 0 },
		scale = { 1, 1, 1 } },
}, function(case)
	local t = vx.Transform(unpack(case.args))
	check.equal(swig_type(t), "vx::core::Transform *")
	local function same(v, want, what)
		check.near(xyz(v), { x = want[1], y = want[2], z = want[3] }, what, 1e-5)
	end
	same(t:GetPosition(), case.position, "position")
	same(t:GetRotation(), case.rotation, "rotation")
	same(t:GetScale(), case.scale, "scale")
	-- Held by no system, its world matrix is its local one.
	same(t:GetWorld():GetTranslation(), case.position, "world")
	check.equal(t:GetAspect(), "Transform")
end)

-- Outside a scene the setters apply at once; inside, at the commit of its transform system, which
-- then computes the world matrix (the previous one is the commit's before).
local loose = vx.Transform()
loose:SetPosition({ 1, 2, 3 })
loose:SetRotation(vx.Vector3(0, 1, 0))
loose:SetScale({ 2, 2, 2 })
check.equal({ loose:GetPosition().x, loose:GetRotation().y, loose:GetScale().z }, { 1, 1, 2 }, "at once")

local placed = vx.Transform({ 1, 0, 0 })
local scene, node = scene_with(placed)
check.near(xyz(placed:GetWorld():GetTranslation()), { x = 1, y = 0, z = 0 }, "computed at the commit")
placed:SetPosition({ 5, 0, 0 })
check.equal(placed:GetPosition().x, 1, "waits for the commit")
check.equal(placed:GetWorld():GetTranslation().x, 1)
commit(scene)
check.equal(placed:GetPosition().x, 5, "after the commit")
check.equal(placed:GetWorld():GetTranslation().x, 5)
check.equal(placed:GetPreviousWorld():GetTranslation().x, 1, "the world before")
placed:SetWorld(vx.Matrix4.TranslationMatrix(vx.Vector3(0, 7, 0)))
commit(scene)
check.near(xyz(placed:GetPosition()), { x = 0, y = 7, z = 0 }, "SetWorld")
placed:OffsetWorld(vx.Matrix4.TranslationMatrix(vx.Vector3(1, 0, 0)))
commit(scene)
check.near(xyz(placed:GetWorld():GetTranslation()), { x = 1, y = 7, z = 0 }, "OffsetWorld")
placed:SetLocal(vx.Matrix4.TranslationMatrix(vx.Vector3(0, 0, 3)))
commit(scene)
check.near(xyz(placed:GetPosition()), { x = 0, y = 0, z = 3 }, "SetLocal")

-- A parent node: the child's world follows it; nil clears it; a node that is gone reads as nil.
local parent = vx.Node("parent")
parent:AddComponent(vx.Transform({ 10, 0, 0 }))
scene:AddNode(parent)
placed:SetParent(parent)
commit(scene)
check.equal(placed:GetParent(), parent, "the parent")
check.equal(swig_type(placed:GetParent()), "vx::core::Node *")
check.near(xyz(placed:GetWorld():GetTranslation()), { x = 10, y = 0, z = 3 }, "under the parent")
placed:SetParent(nil)
commit(scene)
check.equal(placed:GetParent(), nil, "cleared")
check.near(xyz(placed:GetWorld():GetTranslation()), { x = 0, y = 0, z = 3 }, "a root again")
local orphan = vx.Transform()
do
	local gone = vx.Node("gone")
	orphan:SetParent(gone)
	check.equal(orphan:GetParent(), gone)
end
collectgarbage()
check.equal(orphan:GetParent(), nil, "the parent node is gone")

-- TransformSystem: the scene's one by its class; computing and committing one transform by hand.
local system = scene:GetTransformSystem()
check.equal(swig_type(system), "vx::core::TransformSystem *")
check.equal(system:GetAspect(), "Transform")
placed:SetPosition({ 2, 0, 0 })
commit(scene)
local held = placed
system:ComputeTransform(held)
system:CommitTransform(held)
check.equal(held:GetWorld():GetTranslation().x, 2, "computed and committed again")
check.equal(held:GetPreviousWorld():GetTranslation().x, 2, "twice the same")
local own = vx.TransformSystem()
check.equal(swig_type(own), "vx::core::TransformSystem *")
-- A transform it does not hold changes nothing.
own:ComputeTransform(vx.Transform())
own:CommitTransform(vx.Transform())
scene:Dispose()

-- Camera: defaults, the clamps of its setters, the projection matrix.
local camera = vx.Camera()
check.near({ camera:GetZoomFactor(), camera:GetZNear(), camera:GetZFar() }, { 3.2, 0.1, 50000 }, "defaults", 1e-6)
check.equal({ camera:GetOrthographic(), camera:GetOrthographicSize() }, { false, 1 })
check.cases({
	{ set = "SetZoomFactor", get = "GetZoomFactor", value = 2, want = 2 },
	{ set = "SetZoomFactor", get = "GetZoomFactor", value = -1, want = 0 },
	{ set = "SetZFar", get = "GetZFar", value = 100, want = 100 },
	{ set = "SetZNear", get = "GetZNear", value = 200, want = 100 },
	{ set = "SetZNear", get = "GetZNear", value = 0.5, want = 0.5 },
	{ set = "SetZFar", get = "GetZFar", value = 0.25, want = 0.5 },
	{ set = "SetOrthographicSize", get = "GetOrthographicSize", value = 0 / 0, want = 0 },
	{ set = "SetOrthographicSize", get = "GetOrthographicSize", value = 8, want = 8 },
	{ set = "SetOrthographic", get = "GetOrthographic", value = true, want = true },
}, function(case)
	camera[case.set](camera, case.value)
	check.equal(camera[case.get](camera), case.want, case.set .. "(" .. tostring(case.value) .. ")")
end)
local projection = camera:GetProjectionMatrix(vx.Vector2(1, 1))
check.equal(swig_type(projection), "vx::Matrix44 *")

-- Environment: defaults, then every field set and read back; colours as tables of three or four
-- numbers or Color objects; the ranges of its setters.
local environment = vx.Environment()
check.equal({ environment:GetTimeOfDay(), environment:GetAmbientIntensity(), environment:GetFogNear(),
	environment:GetFogFar() }, { 0.5, 1, 0, 0 }, "defaults")
local function rgba(c) return { r = c.r, g = c.g, b = c.b, a = c.a } end
check.cases({
	{ field = "TimeOfDay", value = 0.25, want = 0.25 },
	{ field = "TimeOfDay", value = 3, want = 1 },
	{ field = "AmbientIntensity", value = 2, want = 2 },
	{ field = "AmbientIntensity", value = -2, want = 0 },
	{ field = "FogNear", value = 10, want = 10 },
	{ field = "FogFar", value = 40, want = 40 },
	{ field = "BackgroundColor", value = { 0, 0, 1 }, want = { r = 0, g = 0, b = 1, a = 1 } },
	{ field = "AmbientColor", value = { 0.125, 0.25, 0.5, 0.75 }, want = { r = 0.125, g = 0.25, b = 0.5, a = 0.75 } },
	{ field = "FogColor", value = vx.Color(0.5, 0.5, 0.5, 1), want = { r = 0.5, g = 0.5, b = 0.5, a = 1 } },
}, function(case)
	environment["Set" .. case.field](environment, case.value)
	local got = environment["Get" .. case.field](environment)
	if type(case.want) == "table" then
		check.equal(swig_type(got), "vx::Color *")
		check.near(rgba(got), case.want, case.field)
	else
		check.equal(got, case.want, case.field)
	end
end)

-- Light: the constants, a new light's values, then each field set and read back: at once on a
-- light of no scene, after the commit on a light of a scene's light system.
check.cases({
	{ "Model_Point", 0 }, { "Model_Linear", 1 }, { "Model_Spot", 2 }, { "Model_Last", 3 },
	{ "Shadow_None", 0 }, { "Shadow_ProjectionMap", 1 }, { "Shadow_Map", 2 },
}, function(case)
	check.equal(vx["Light_" .. case[1]], case[2], "module constant " .. case[1])
	check.equal(vx.Light[case[1]], case[2], "class constant " .. case[1])
end)
local fresh = vx.Light()
check.equal(fresh:GetModel(), vx.Light_Model_Point)
check.equal(fresh:GetModel(), vx.Light.Model_Point)
check.equal({ fresh:GetShadow(), fresh:GetShadowCastAll(), fresh:GetRange(), fresh:GetDiffuseIntensity() },
	{ vx.Light_Shadow_None, false, 0, 1 }, "defaults")
check.equal(fresh:GetProjectionTexture(), nil, "no projection texture")
check.near(rgba(fresh:GetDiffuseColor()), { r = 1, g = 1, b = 1, a = 1 }, "white")

local light_fields = {
	{ field = "Model", value = vx.Light_Model_Spot, want = 2 },
	{ field = "Shadow", value = vx.Light.Shadow_Map, want = 2 },
	{ field = "ShadowCastAll", value = true, want = true },
	{ field = "ShadowRange", value = 60, want = 60 },
	{ field = "ShadowBias", value = 0.125, want = 0.125 },
	{ field = "ShadowSplit", value = vx.Vector4(0.5, 0.25, 0.125, 1), want = { x = 0.5, y = 0.25, z = 0.125, w = 1 } },
	{ field = "Range", value = 40, want = 40 },
	{ field = "ZNear", value = 0.5, want = 0.5 },
	{ field = "ClipDistance", value = 75, want = 75 },
	{ field = "DiffuseColor", value = { 1, 0.5, 0.25 }, want = { r = 1, g = 0.5, b = 0.25, a = 1 } },
	{ field = "SpecularColor", value = vx.Color(0.25, 0.25, 1, 1), want = { r = 0.25, g = 0.25, b = 1, a = 1 } },
	{ field = "ShadowColor", value = { 0.1, 0.2, 0.3, 0.5 }, want = { r = 0.1, g = 0.2, b = 0.3, a = 0.5 } },
	{ field = "DiffuseIntensity", value = 2.5, want = 2.5 },
	{ field = "SpecularIntensity", value = 0.75, want = 0.75 },
	{ field = "ConeAngle", value = 0.3, want = 0.3 },
	{ field = "EdgeAngle", value = 0.05, want = 0.05 },
	-- The clamps: within [0.001, range] for the near distance, [0, 1] per split, at least 0, the
	-- cone and edge within a right angle together.
	{ field = "ZNear", value = 100, want = 40 },
	{ field = "ShadowSplit", value = vx.Vector4(2, -1, 0.5, 0 / 0), want = { x = 1, y = 0, z = 0.5, w = 0 } },
	{ field = "ShadowRange", value = -5, want = 0 },
	{ field = "ConeAngle", value = 2, want = math.pi / 2 - 0.05 },
	{ field = "EdgeAngle", value = -1, want = 0 },
}
local function read_light(light, case)
	local got = light["Get" .. case.field](light)
	if type(case.want) ~= "table" then
		if type(case.want) == "number" then
			check.near(got, case.want, case.field, 1e-6)
		else
			check.equal(got, case.want, case.field)
		end
	elseif case.want.r then
		check.near(rgba(got), case.want, case.field)
	else
		check.near({ x = got.x, y = got.y, z = got.z, w = got.w }, case.want, case.field)
	end
end
local alone = vx.Light()
check.cases(light_fields, function(case)
	alone["Set" .. case.field](alone, case.value)
	read_light(alone, case)
end)

local lamp = vx.Light()
local lamp_scene = scene_with(vx.Transform(), lamp)
check.cases(light_fields, function(case)
	local before = lamp["Get" .. case.field](lamp)
	lamp["Set" .. case.field](lamp, case.value)
	if type(before) ~= "userdata" then
		check.equal(lamp["Get" .. case.field](lamp), before, case.field .. " waits for the commit")
	end
	commit(lamp_scene)
	read_light(lamp, case)
end)
-- A linear light answers range 0 whatever was set; the field is kept for another model.
lamp:SetModel(vx.Light_Model_Linear)
commit(lamp_scene)
check.equal(lamp:GetRange(), 0, "linear")
lamp:SetModel(vx.Light_Model_Point)
commit(lamp_scene)
check.equal(lamp:GetRange(), 40, "point again")
-- GetEnabled and SetEnabled come from Component.
lamp:SetEnabled(false)
commit(lamp_scene)
check.equal(lamp:GetEnabled(), false, "inherited members")
lamp_scene:Dispose()

-- Object: a new one draws nothing; its skeleton acts at once, bones held by reference.
local object = vx.Object()
check.equal(object:GetGeometry(), nil, "no geometry")
check.equal(object:GetState(), vx.Ready, "ready without one")
local box = object:GetLocalMinMax()
check.equal(swig_type(box), "vx::MinMax *")
check.equal({ box.mn.x, box.mx.x }, { 0, 0 }, "the zero box")
local bind = vx.Matrix4.TranslationMatrix(vx.Vector3(1, 2, 3))
check.equal(object:GetBindMatrix(0, bind), false, "no geometry, no bind pose")
check.equal(bind:GetTranslation().y, 2, "the matrix is left as it was")
object:SetGeometry(nil)
check.equal(object:HasSkeleton(), false)
check.equal(object:AllocateSkeleton(3), true)
check.equal({ object:HasSkeleton(), object:GetBoneCount() }, { true, 3 })
local bone = vx.Node("bone")
check.equal(object:BindBone(2, bone), true)
check.equal(object:GetBone(2), bone)
check.equal(object:GetBone(0), nil, "unbound")
check.equal(object:BindBone(3, bone), false, "past the count")
check.equal(object:GetBone(3), nil)
check.equal(object:BindBone(2, nil), true, "unbinds")
check.equal(object:GetBone(2), nil)
-- Counts past 16 bits are granted; past the limit of 2^20 bones and past 32 bits they are refused
-- like a failed allocation, and leave no skeleton.
check.equal(object:AllocateSkeleton(65537), true, "past 16 bits")
check.equal(object:GetBoneCount(), 65537)
check.equal(object:BindBone(65536, bone), true)
check.equal(object:GetBone(65536), bone)
check.equal(object:AllocateSkeleton(2 ^ 20 + 1), false, "past the limit")
check.equal({ object:HasSkeleton(), object:GetBoneCount() }, { false, 0 })
check.equal(object:AllocateSkeleton(2 ^ 32), false, "past 32 bits")
check.equal(object:GetBone(2 ^ 32), nil)
check.equal(object:BindBone(2 ^ 40, bone), false)
object:FreeSkeleton()
check.equal(object:GetBoneCount(), 0)

-- Inside a scene a new geometry waits for the commit: the frame being drawn keeps the old one.
local drawn = vx.Object()
local geometry_scene = scene_with(vx.Transform(), drawn)
local geometry = vx.RenderGeometry()
drawn:SetGeometry(geometry)
check.equal(drawn:GetGeometry(), nil, "waits for the commit")
commit(geometry_scene)
check.equal(drawn:GetGeometry(), geometry, "after the commit")
check.equal(swig_type(drawn:GetGeometry()), "vx::render::Geometry *")
drawn:SetGeometry(nil)
commit(geometry_scene)
check.equal(drawn:GetGeometry(), nil, "cleared")
geometry_scene:Dispose()

-- The scene's systems and the factory's components come as their own classes.
local factory = vx.GetComponentFactory()
check.cases({
	{ "vx::core::Transform" }, { "vx::core::Camera" }, { "vx::core::Environment" }, { "vx::core::Object" },
	{ "vx::core::Light" },
}, function(case)
	check.equal(swig_type(factory:Make(case[1])), case[1] .. " *", case[1])
end)
local holder = vx.Node("n")
holder:AddComponent(factory:Make("vx::core::Camera"))
holder:AddComponent(vx.Transform())
check.equal(swig_type(holder:GetTransform()), "vx::core::Transform *")
check.equal(swig_type(holder:GetCamera()), "vx::core::Camera *")
local plain = vx.Scene()
check.equal(plain:GetRenderableSystem(), nil, "none before the set-up")
plain:SetupCoreSystemsAndComponents(nil)
check.equal(swig_type(plain:GetRenderableSystem()), "vx::core::RenderableSystem *")
check.equal(swig_type(plain:GetTransformSystem()), "vx::core::TransformSystem *")
check.equal(swig_type(vx.RenderableSystem(nil)), "vx::core::RenderableSystem *", "without a render system")
plain:Dispose()

-- Project and Unproject: a success flag, then the vector; (0, 0, 0) when Project fails.
check.cases({
	{ name = "ahead", point = { 0, 0, 1 }, ok = true, screen = { 0.5, 0.5, 0 } },
	{ name = "a Vector3", point = vx.Vector3(0, 0, 4), ok = true, screen = { 0.5, 0.5, 0 } },
	{ name = "behind", point = { 1, 2, -3 }, ok = false, screen = { 0, 0, 0 } },
	{ name = "the camera's own position", point = { 0, 0, 0 }, ok = false, screen = { 0, 0, 0 } },
	{ name = "not a number", point = { 0 / 0, 0, 0 / 0 }, ok = false, screen = { 0, 0, 0 } },
}, function(case)
	local ok, screen = vx.Project(vx.Matrix4.Identity, 3.2, vx.Vector2(1, 1), case.point)
	check.equal(ok, case.ok, case.name)
	check.equal(swig_type(screen), "vx::Vector3 *")
	check.near(xyz(screen), { x = case.screen[1], y = case.screen[2], z = case.screen[3] }, case.name)
end)
local unprojected, world = vx.Unproject(vx.Matrix4.Identity, 3.2, vx.Vector2(1, 1), vx.Vector3(0.5, 0.5, 10))
check.equal(unprojected, true)
check.near(xyz(world), { x = 0, y = 0, z = 10 }, "Unproject")

-- Wrong arguments: the binding's errors, naming the engine operation.
local T = vx.Transform()
local C = vx.Camera()
local L = vx.Light()
local O = vx.Object()
local R = vx.RenderableSystem(nil)
local S = vx.TransformSystem()
local E = vx.Environment()
local function overload(name, prototypes)
	return "Wrong arguments for overloaded function '" .. name .. "'\n  Possible C/C++ prototypes are:\n    " ..
		table.concat(prototypes, "\n    ") .. "\n"
end
local draw_buffers = "vx::core::RenderableSystem::DrawBuffers(uint,vx::gpu::Buffer *,vx::gpu::Buffer *," ..
	"vx::gpu::VertexLayout const &,vx::render::Material *,vx::MinMax const &,vx::Matrix4 const &"
check.cases({
	{ name = "SetOrthographic number", call = function() C:SetOrthographic(1) end,
		exactly = "Error in vx::core::Camera::SetOrthographic (arg 2), expected 'bool const &' got 'number'" },
	{ name = "SetShadowCastAll nil", call = function() L:SetShadowCastAll(nil) end,
		exactly = "Error in vx::core::Light::SetShadowCastAll (arg 2), expected 'bool const &' got 'nil'" },
	{ name = "nil as the object", call = function() T.SetPosition(nil, { 1, 2, 3 }) end,
		exactly = "Error in vx::core::Transform::SetPosition (arg 1), expected 'vx::core::Transform *' got 'nil'" },
	{ name = "another class as the object", call = function() L.GetModel(C) end,
		message = "Error in Light_GetModel (arg 1), expected 'vx::core::Light *' got 'vx::core::Camera *'" },
	{ name = "a Light's getter on a Transform", call = function() L.GetDiffuseColor(T) end,
		message = "(arg 1), expected 'vx::core::Light *' got 'vx::core::Transform *'" },
	{ name = "ComputeTransform nil", call = function() S:ComputeTransform(nil) end,
		exactly = "Error in vx::core::TransformSystem::ComputeTransform (arg 2), expected 'vx::core::Transform *' got 'nil'" },
	{ name = "CommitTransform a Camera", call = function() S:CommitTransform(C) end,
		message = "TransformSystem_CommitTransform (arg 2), expected 'vx::core::Transform *' got 'vx::core::Camera *'" },
	{ name = "a table too short for a vector", call = function() T:SetPosition({ 1, 2 }) end,
		exactly = "Error in Transform_SetPosition (arg 2), expected 'vx::Vector3 const &' got 'table'" },
	{ name = "a table of words", call = function() T:SetScale({ "a", "b", "c" }) end,
		message = "expected 'vx::Vector3 const &' got 'table'" },
	{ name = "a colour of two numbers", call = function() E:SetFogColor({ 1, 1 }) end,
		exactly = "Error in Environment_SetFogColor (arg 2), expected 'vx::Color const &' got 'table'" },
	{ name = "a number for a colour", call = function() L:SetDiffuseColor(1) end,
		message = "expected 'vx::Color const &' got 'number'" },
	{ name = "Project too short a point", call = function() vx.Project(vx.Matrix4.Identity, 1, vx.Vector2(1, 1), { 1 }) end,
		message = "(arg 4), expected 'vx::Vector3 const &' got 'table'" },
	{ name = "Project count", call = function() vx.Project(vx.Matrix4.Identity) end,
		exactly = "Error in vx::core::Project expected 4..4 args, got 1" },
	{ name = "Unproject nil matrix", call = function() vx.Unproject(nil, 1, vx.Vector2(1, 1), { 0, 0, 0 }) end,
		message = "Error in vx::core::Unproject (arg 1), expected 'vx::Matrix4 const &' got 'nil'" },
	{ name = "negative bone index", call = function() O:GetBone(-1) end, message = "number must not be negative" },
	{ name = "negative skeleton size", call = function() O:AllocateSkeleton(-3) end, message = "number must not be negative" },
	{ name = "GetBindMatrix without a matrix", call = function() O:GetBindMatrix(0) end,
		exactly = "Error in vx::core::Object::GetBindMatrix expected 3..3 args, got 2" },
	{ name = "SetGeometry a node", call = function() O:SetGeometry(vx.Node("x")) end,
		message = "(arg 2), expected 'vx::render::Geometry *' got 'vx::core::Node *'" },
	{ name = "SetModel a text", call = function() L:SetModel("spot") end,
		message = "(arg 2), expected 'vx::core::Light::Model const &' got 'string'" },
	{ name = "SetZNear count", call = function() C:SetZNear() end,
		exactly = "Error in vx::core::Camera::SetZNear expected 2..2 args, got 1" },
	{ name = "Render a number", call = function() R:Render(3) end,
		message = "(arg 2), expected 'vx::core::Node *' got 'number'" },
	{ name = "SetFrameRenderer a node", call = function() R:SetFrameRenderer(vx.Node("x")) end,
		message = "expected 'vx::core::IFrameRenderer *' got 'vx::core::Node *'" },
	{ name = "DrawGeometry without a world", call = function() R:DrawGeometry(nil) end,
		exactly = "Error in vx::core::RenderableSystem::DrawGeometry expected 3..3 args, got 2" },
	{ name = "DrawBuffers negative count", call = function()
		R:DrawBuffers(-1, nil, nil, vx.VertexLayout(), nil, vx.MinMax(), vx.Matrix4.Identity) end,
		message = "number must not be negative" },
	{ name = "four Transform arguments", call = function() vx.Transform(1, 2, 3, 4) end,
		exactly = overload("new_Transform", { "vx::core::Transform::Transform()",
			"vx::core::Transform::Transform(vx::Vector3 const &,vx::Vector3 const &,vx::Vector3 const &)",
			"vx::core::Transform::Transform(vx::Vector3 const &,vx::Vector3 const &)",
			"vx::core::Transform::Transform(vx::Vector3 const &)",
			"vx::core::Transform::Transform(vx::Matrix4 const &)" }) },
	{ name = "a number for the position form", call = function() vx.Transform(1) end,
		message = "expected 'vx::Vector3 const &' got 'number'" },
	{ name = "RenderableSystem without arguments", call = function() vx.RenderableSystem() end,
		exactly = overload("new_RenderableSystem", {
			"vx::core::RenderableSystem::RenderableSystem(vx::render::RenderSystem *,bool)",
			"vx::core::RenderableSystem::RenderableSystem(vx::render::RenderSystem *)" }) },
	{ name = "RenderableSystem a number flag", call = function() vx.RenderableSystem(nil, 1) end,
		message = "expected 'bool' got 'number'" },
	{ name = "SetDebugRenderPassShader two", call = function() R:SetDebugRenderPassShader(1, 2) end,
		exactly = overload("RenderableSystem_SetDebugRenderPassShader", {
			"vx::core::RenderableSystem::SetDebugRenderPassShader(vx::render::RenderPass::Shader)",
			"vx::core::RenderableSystem::SetDebugRenderPassShader()" }) },
	{ name = "DrawBuffers six", call = function() R:DrawBuffers(1, nil, nil, vx.VertexLayout(), nil, vx.MinMax()) end,
		exactly = overload("RenderableSystem_DrawBuffers", {
			draw_buffers .. ",vx::gpu::ValueType,vx::gpu::PrimitiveType)",
			draw_buffers .. ",vx::gpu::ValueType)",
			draw_buffers .. ")" }) },
	{ name = "Camera arguments", call = function() vx.Camera(1) end,
		exactly = "Error in vx::core::Camera::Camera expected 0..0 args, got 1" },
}, function(case)
	if case.exactly then
		check.raises_exactly(case.exactly, case.call)
	else
		check.raises(case.message, case.call)
	end
end)
print("the scene's components are bound")

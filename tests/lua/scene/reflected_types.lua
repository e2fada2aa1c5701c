-- The scene and render types as start-up registers them: base chains, field tables and sizes, and
-- reflected fields read and written through the objects' own getters and setters.
local check = require("support.assertions")

local registry = vx.GetTypeRegistry()

-- Each type's base, walked to the end of its chain.
local function chain(name)
	local names = {}
	local type = registry:GetType(name)
	while type do
		names[#names + 1] = type:GetName()
		type = type:GetBaseType(0)
	end
	return names
end
local chains = {
	{ "vx::core::Transform", { "vx::core::Transform", "vx::core::Component", "vx::shared_object" } },
	{ "vx::core::Environment", { "vx::core::Environment", "vx::core::Component", "vx::shared_object" } },
	{ "vx::core::Skybox", { "vx::core::Skybox", "vx::core::Component", "vx::shared_object" } },
	{ "vx::core::Object", { "vx::core::Object", "vx::core::Component", "vx::shared_object" } },
	{ "vx::core::Camera", { "vx::core::Camera", "vx::core::Component", "vx::shared_object" } },
	{ "vx::core::Light", { "vx::core::Light", "vx::core::Component", "vx::shared_object" } },
	{ "vx::core::Node", { "vx::core::Node", "vx::shared_object" } },
	{ "vx::core::TransformSystem", { "vx::core::TransformSystem", "vx::core::SceneSystem", "vx::shared_object" } },
	{ "vx::core::CameraSystem", { "vx::core::CameraSystem", "vx::core::SceneSystem", "vx::shared_object" } },
	{ "vx::core::LightSystem", { "vx::core::LightSystem", "vx::core::SceneSystem", "vx::shared_object" } },
	{ "vx::core::Scene", { "vx::core::Scene", "vx::shared_object" } },
	{ "vx::core::sNode", { "vx::core::sNode" } },
	{ "vx::render::Renderable", { "vx::render::Renderable", "vx::shared_object" } },
	{ "vx::render::RenderSystem", { "vx::render::RenderSystem", "vx::shared_object" } },
	{ "vx::render::SurfaceShader", { "vx::render::SurfaceShader", "vx::shared_object" } },
	{ "vx::render::Material", { "vx::render::Material", "vx::shared_object" } },
	{ "vx::render::Geometry", { "vx::render::Geometry", "vx::shared_object" } },
}
for _, row in ipairs(chains) do
	check.equal(chain(row[1]), row[2], row[1])
end

-- Field tables and value sizes.
local function fields(name)
	local type, names = registry:GetType(name), {}
	for i = 0, type:GetFieldCount() - 1 do
		local key = type:GetFieldName(i)
		names[#names + 1] = key .. ":" .. type:GetField(key):GetType():GetName()
	end
	return names
end
check.equal(fields("vx::core::Node"), { "Enabled:bool", "IsStatic:bool", "Name:vx::string", "DoNotInstantiate:bool",
	"UseForNavigation:bool" })
check.equal(fields("vx::core::Transform"), { "Position:vx::Vector3", "Rotation:vx::Vector3", "Scale:vx::Vector3" })
check.equal(fields("vx::core::Camera"), { "ZoomFactor:float", "ZNear:float", "ZFar:float", "IsOrthographic:bool",
	"OrthographicSize:float" })
check.equal(fields("vx::core::Light"), { "Model:vx::core::Light::Model", "Shadow:vx::core::Light::Shadow",
	"ShadowCastAll:bool", "ShadowRange:float", "ShadowBias:float", "ShadowDistribution:vx::Vector4", "ZNear:float",
	"Range:float", "ClipDistance:float", "DiffuseColor:vx::Color", "SpecularColor:vx::Color", "ShadowColor:vx::Color",
	"DiffuseIntensity:float", "SpecularIntensity:float", "ConeAngle:float", "EdgeAngle:float",
	"ProjectionTexture:vx::gpu::sTexture" })
check.equal(fields("vx::render::Material"), { "Shader:vx::render::sSurfaceShader" })
check.equal(fields("vx::render::Geometry"), { "LodProxy:vx::render::sGeometry", "LodDistance:float",
	"LodProxyNull:bool", "ShadowProxy:vx::render::sGeometry", "ShadowProxyNull:bool",
	"Materials:vx::array<vx::render::sMaterial>" })
for _, name in ipairs({ "vx::core::sNode", "vx::render::sGeometry", "vx::render::sMaterial",
	"vx::render::sSurfaceShader" }) do
	check.equal(registry:GetType(name):GetSize(), 8, name)
end
check.equal(registry:GetType("vx::array<vx::render::sMaterial>"):IsContainer(), true, "the material array")

-- A node's fields go through its setters; a component's base fields reach it through its base.
local node = vx.Node("first")
local node_type = registry:GetType("vx::core::Node")
check.equal(node_type:GetField("Name"):Get(node), "first")
check.equal(node_type:GetField("Name"):Set(node, "second"), true)
check.equal(node:GetName(), "second")
check.equal(node_type:GetField("IsStatic"):Set(node, true), true)
check.equal(node:GetIsStatic(), true)
check.equal(node_type:GetField("IsStatic"):Set(node, "yes"), false, "a value of the wrong type")
check.equal(node:GetIsStatic(), true)

local transform = vx.GetComponentFactory():Make("vx::core::Transform")
local enabled = registry:GetType("vx::core::Component"):GetField("Enabled")
check.equal(enabled:Set(transform, false), true)
check.equal(transform:GetEnabled(), false)
check.equal(transform:GetConcreteType():Inherits(registry:GetType("vx::core::Component")), true)

-- A light made by the factory knows its own type, base fields reached through its base.
local light = vx.GetComponentFactory():Make("vx::core::Light")
check.equal(light:GetConcreteType():GetName(), "vx::core::Light")
check.equal(enabled:Set(light, false), true)
check.equal(light:GetEnabled(), false)

-- A Type handed out by a component answers every getter as the same Type from the registry does:
-- a handle to an engine object is no constant, whichever way the engine hands it out.
local function answers(type)
	local fields = {}
	for i = 0, type:GetFieldCount() - 1 do
		fields[#fields + 1] = type:GetFieldName(i) .. ":" .. type:GetField(i):GetType():GetName()
	end
	return { type:GetName(), type:GetSize(), type:GetRegistry() == registry, type:GetBaseTypeCount(),
		type:GetBaseType(0):GetName(), type:Inherits(registry:GetType("vx::core::Component")), table.concat(fields, " "),
		type:GetFieldCount() > 0 and tostring(type:GetField(0):GetHint()) or "no fields", type:IsEnum(),
		type:IsContainer(), type:IsDictionary() }
end
for _, kind in ipairs({ "Light", "Camera", "Transform", "Object", "Environment", "Instance", "Target" }) do
	local handed = vx[kind]():GetConcreteType()
	check.equal(answers(handed), answers(registry:GetType("vx::core::" .. kind)), kind)
end
check.equal(vx.Light():GetConcreteType():GetFieldName(0), "Model")
check.equal(light:GetConcreteType():GetFieldCount(), 17)

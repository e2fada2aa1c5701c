/*
 * Describes the scene's classes to the type registry: the base of each, its properties by document
 * key, and the defaults that apply when a document lacks a key. RegisterSceneTypes is the entry
 * point and walks a fixed order in which a base comes before the classes that name it, with
 * helpers for the terrain, the lights and the types of other areas. Getter and setter pairs are
 * bound directly where they fit, and small accessor structs stand in between elsewhere. The
 * light's shadow split also brings its own comparator, because its default must be compared over
 * all four components.
 */
#include "engine/scene/scene_types.h"

#include "engine/reflection/math_types.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_registration.h"
#include "engine/reflection/type_value_comparator.h"
#include "engine/render_system/render_types.h"
#include "engine/renderer/gpu_types.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/camera_system.h"
#include "engine/scene/nodes/component.h"
#include "engine/scene/decorators/decorator.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/cameras_and_lights/light_system.h"
#include "engine/scene/documents/instance.h"
#include "engine/scene/documents/instance_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/physics/physics_types.h"
#include "engine/scene/post_process/post_process_types.h"
#include "engine/scene/scene.h"
#include "engine/scene/overlays/scene_overlay.h"
#include "engine/scene/overlays/simple_graphic_scene_overlay.h"
#include "engine/scene/scene_system.h"
#include "engine/scene/cameras_and_lights/skybox.h"
#include "engine/scene/nodes/target.h"
#include "engine/scene/terrain/terrain.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"

namespace vx::core {

namespace {

// The name is a string value to reflection and a C text to the node's setter.
struct NodeNameAccessor {
	string Get(const Node &node) const { return node.GetName(); }
	// The text belongs to the caller's string and is only lent to the node for the length of this
	// call.
	void Set(Node &node, const string &name) const { node.SetName(name.text()); }
};

// The light hands out its texture without a reference; the field holds one.
struct LightProjectionTextureAccessor {
	// Copying the member into a shared_ptr takes a reference, so the texture stays alive while
	// reflection holds the value. Writing goes through the setter instead of the member, and an
	// empty pointer is a valid value, being the property's default.
	shared_ptr<gpu::Texture> Get(const Light &light) const { return light.projection_texture; }
	void Set(Light &light, const shared_ptr<gpu::Texture> &texture) const { light.SetProjectionTexture(texture); }
};

// Every component counts, w too: the fourth cascade's share is as much the light's as the others.
class FourComponentComparator final : public TypeValueComparator {
public:
	bool Equals(const TypeValue &a, const TypeValue &b) const override {
		// Values that cannot be compared count as different: a missing type, two different types
		// or missing data. The type check also has to come before the reads below, which take both
		// values as Vector4.
		if (a.GetType() == nullptr || a.GetType() != b.GetType() || !a.GetData() || !b.GetData())
			return false;
		const Vector4 &u = *a.Get<const Vector4>(), &v = *b.Get<const Vector4>();
		// The separate test on w is what makes the fourth share count. With x, y and z all 0.25 on
		// both sides, a w of 0.25 against 0.4 gives false, so such a split is not taken for the
		// default.
		return u == v && ReflectedEquals(u.w, v.w);
	}
};

// The terrain's values go through its setters, so that a loaded terrain rebuilds as they apply.
struct TerrainHeightmapAccessor {
	// The terrain accessors share one shape: Get returns the property's type by value and Set
	// takes it by const reference, even for plain numbers. The type has to match the one named in
	// AccessorProperty below.
	string Get(const Terrain &terrain) const { return terrain.GetHeightmap(); }
	void Set(Terrain &terrain, const string &value) const { terrain.SetHeightmap(value); }
};
struct TerrainHeightmapResolutionAccessor {
	iVector2 Get(const Terrain &terrain) const { return terrain.GetHeightmapResolution(); }
	void Set(Terrain &terrain, const iVector2 &value) const { terrain.SetHeightmapResolution(value); }
};
struct TerrainHeightmapBppAccessor {
	unsigned Get(const Terrain &terrain) const { return terrain.GetHeightmapBpp(); }
	void Set(Terrain &terrain, const unsigned &value) const { terrain.SetHeightmapBpp(value); }
};
struct TerrainSurfaceShaderAccessor {
	string Get(const Terrain &terrain) const { return terrain.GetSurfaceShader(); }
	void Set(Terrain &terrain, const string &value) const { terrain.SetSurfaceShader(value); }
};
struct TerrainSizeAccessor {
	Vector3 Get(const Terrain &terrain) const { return terrain.GetSize(); }
	void Set(Terrain &terrain, const Vector3 &value) const { terrain.SetSize(value); }
};
struct TerrainPatchSubdivisionThresholdAccessor {
	int Get(const Terrain &terrain) const { return terrain.GetPatchSubdivisionThreshold(); }
	void Set(Terrain &terrain, const int &value) const { terrain.SetPatchSubdivisionThreshold(value); }
};
struct TerrainMaxRecursionAccessor {
	int Get(const Terrain &terrain) const { return terrain.GetMaxRecursion(); }
	void Set(Terrain &terrain, const int &value) const { terrain.SetMaxRecursion(value); }
};
struct TerrainMinPrecisionAccessor {
	float Get(const Terrain &terrain) const { return terrain.GetMinPrecision(); }
	void Set(Terrain &terrain, const float &value) const { terrain.SetMinPrecision(value); }
};

// The paths, the resolution and the size have no default: each is always written. The wireframe
// flag is not kept.
void RegisterTerrainType(TypeRegistry &registry) {
	// A Hint belongs to the property just before it in the chain, so moving a property means
	// moving its hint too. Each default is written in the property's own type, such as 16u for the
	// unsigned HeightmapBpp and 16 for the int SubdivisionThreshold. A document without
	// MaxRecursion gives 24, and changing that number would change how existing documents load.
	ReflectClass<Terrain>(registry)
	    .Base<Component>()
	    .AccessorProperty<string>("Heightmap", TerrainHeightmapAccessor{})
	    .Hint("file")
	    .AccessorProperty<iVector2>("HeightmapResolution", TerrainHeightmapResolutionAccessor{})
	    .AccessorProperty<unsigned>("HeightmapBpp", TerrainHeightmapBppAccessor{}, 16u)
	    .AccessorProperty<string>("SurfaceShader", TerrainSurfaceShaderAccessor{})
	    .Hint("file")
	    .AccessorProperty<Vector3>("Size", TerrainSizeAccessor{})
	    .AccessorProperty<int>("SubdivisionThreshold", TerrainPatchSubdivisionThresholdAccessor{}, 16)
	    .AccessorProperty<int>("MaxRecursion", TerrainMaxRecursionAccessor{}, 24)
	    .AccessorProperty<float>("MinPrecision", TerrainMinPrecisionAccessor{}, 1.f);
}

void RegisterLightTypes(TypeRegistry &registry) {
	// Both enums are registered ahead of the light, whose Model and Shadow properties use them.
	ReflectEnum<Light::Model>(registry)
	    .Value("Point", Light::Model_Point)
	    .Value("Linear", Light::Model_Linear)
	    .Value("Spot", Light::Model_Spot);
	// The registered texts are separate from the enumerators: "ShadowMap" stands for Shadow_Map.
	// Renaming the enumerator leaves documents readable, while changing the text would break those
	// that use it.
	ReflectEnum<Light::Shadow>(registry)
	    .Value("None", Light::Shadow_None)
	    .Value("ProjectionMap", Light::Shadow_ProjectionMap)
	    .Value("ShadowMap", Light::Shadow_Map);
	// The registration is kept in a variable because the chain is interrupted below:
	// ShadowDistribution must exist as a field before its default can be attached, and the
	// remaining properties follow after that.
	ClassRegistration<Light> light = ReflectClass<Light>(registry);
	light.Base<Component>()
	    .Property("Model", &Light::GetModel, &Light::SetModel, Light::Model_Point)
	    .Property("Shadow", &Light::GetShadow, &Light::SetShadow, Light::Shadow_None)
	    .Property("ShadowCastAll", &Light::GetShadowCastAll, &Light::SetShadowCastAll, false)
	    // Not the new light's 0: a document without the key gives 100.
	    .Property("ShadowRange", &Light::GetShadowRange, &Light::SetShadowRange, 100.f)
	    .Property("ShadowBias", &Light::GetShadowBias, &Light::SetShadowBias, 0.01f)
	    .Property("ShadowDistribution", &Light::GetShadowSplit, &Light::SetShadowSplit);
	// Four equal shares that add up to 1, one for each cascade.
	const Vector4 even_split(0.25f, 0.25f, 0.25f, 0.25f);
	// The default is set on the field itself because it needs the comparator that also looks at w.
	// If the field is not found, the split simply stays without a default.
	if (TypeField *split = light.GetType()->GetField("ShadowDistribution")) {
		auto *comparator = new FourComponentComparator;
		// The field owns the comparator once SetDefault accepts it. When it refuses, ownership
		// stays here and the comparator has to be deleted, or it would leak.
		if (!split->SetDefault(TypeValue(split->GetType(), &even_split), comparator))
			delete comparator;
	}
	// The chain picks up again on the same registration, so these properties come after
	// ShadowDistribution in the light's field order. ProjectionTexture defaults to an empty
	// pointer, which stands for a light without a texture.
	light.Property("ZNear", &Light::GetZNear, &Light::SetZNear, 0.01f)
	    .Property("Range", &Light::GetRange, &Light::SetRange, 0.f)
	    .Property("ClipDistance", &Light::GetClipDistance, &Light::SetClipDistance, 250.f)
	    .Property("DiffuseColor", &Light::GetDiffuseColor, &Light::SetDiffuseColor, Color::White)
	    .Property("SpecularColor", &Light::GetSpecularColor, &Light::SetSpecularColor, Color::Black)
	    .Property("ShadowColor", &Light::GetShadowColor, &Light::SetShadowColor, Color::Black)
	    .Property("DiffuseIntensity", &Light::GetDiffuseIntensity, &Light::SetDiffuseIntensity, 1.f)
	    .Property("SpecularIntensity", &Light::GetSpecularIntensity, &Light::SetSpecularIntensity, 0.f)
	    .Property("ConeAngle", &Light::GetConeAngle, &Light::SetConeAngle, 0.5235988f)
	    .Property("EdgeAngle", &Light::GetEdgeAngle, &Light::SetEdgeAngle, 0.17453294f)
	    .AccessorProperty<shared_ptr<gpu::Texture>>("ProjectionTexture", LightProjectionTextureAccessor{},
	                                                shared_ptr<gpu::Texture>());
}

} // namespace

// Each class joins at its own place in this order when it is built; the comments hold the places
// of those still to come.
void RegisterSceneTypes(TypeRegistry &registry) {
	// Component comes first because the component classes below name it as their base. Enabled and
	// ShowInEditor are declared once here and reach those classes through the base chain, so they
	// are not repeated there.
	ReflectClass<Component>(registry)
	    .Base<shared_object>()
	    .Property("Enabled", &Component::GetEnabled, &Component::SetEnabled, true)
	    .Property("ShowInEditor", &Component::GetShowInEditor, &Component::SetShowInEditor, true);
	// The physics types are split over several calls, with the environment between the collision
	// types and the joints. Merging the calls would change the registration order.
	RegisterRigidBodyType(registry);
	RegisterCollisionTypes(registry);
	// With no fog keys in a document, FogNear and FogFar both come out as 0. TimeOfDay falls back
	// to 0.5 and not to 0.
	ReflectClass<Environment>(registry)
	    .Base<Component>()
	    .Property("BackgroundColor", &Environment::GetBackgroundColor, &Environment::SetBackgroundColor, Color::Black)
	    .Property("TimeOfDay", &Environment::GetTimeOfDay, &Environment::SetTimeOfDay, 0.5f)
	    .Property("AmbientColor", &Environment::GetAmbientColor, &Environment::SetAmbientColor, Color::Black)
	    .Property("AmbientIntensity", &Environment::GetAmbientIntensity, &Environment::SetAmbientIntensity, 1.f)
	    .Property("FogColor", &Environment::GetFogColor, &Environment::SetFogColor, Color::Black)
	    .Property("FogNear", &Environment::GetFogNear, &Environment::SetFogNear, 0.f)
	    .Property("FogFar", &Environment::GetFogFar, &Environment::SetFogFar, 0.f);
	RegisterJointTypes(registry);
	// The defaults form the identity transform. Scale has to fall back to one and not to zero, or
	// a document without the key would collapse the node to a point.
	ReflectClass<Transform>(registry)
	    .Base<Component>()
	    .Property("Position", &Transform::GetPosition, &Transform::SetPosition, Vector3::Zero)
	    .Property("Rotation", &Transform::GetRotation, &Transform::SetRotation, Vector3::Zero)
	    .Property("Scale", &Transform::GetScale, &Transform::SetScale, Vector3::One);
	// Neither saved nor made by the factory: no field.
	ReflectClass<Target>(registry).Base<Component>();
	// Unlike the terrain's paths, this one has a default, so an instance whose path is empty
	// matches it.
	ReflectClass<Instance>(registry)
	    .Base<Component>()
	    .Property("Path", &Instance::GetPath, &Instance::SetPath, string())
	    .Hint("file");
	RegisterTerrainType(registry);
	// Instances and settings are not saved: no field.
	ReflectClass<Decorator>(registry).Base<Component>();
	// Skybox keeps its three values and no defaults: each is always written.
	ReflectClass<Skybox>(registry)
	    .Base<Component>()
	    .Property("Shader", &Skybox::GetShader, &Skybox::SetShader)
	    .Property("LayerA", &Skybox::GetLayerA, &Skybox::SetLayerA)
	    .Property("LayerB", &Skybox::GetLayerB, &Skybox::SetLayerB);
	// SetGeometry is overloaded, and the cast picks the version that takes a render::sGeometry.
	// Without it the compiler could not tell which member function is meant.
	ReflectClass<Object>(registry).Base<Component>().Property(
	    "Geometry", &Object::GetGeometry,
	    static_cast<void (Object::*)(const render::sGeometry &)>(&Object::SetGeometry), render::sGeometry());
	// ZNear and ZFar are not a new camera's values: a document without them gives 0.2 and 1000.
	ReflectClass<Camera>(registry)
	    .Base<Component>()
	    .Property("ZoomFactor", &Camera::GetZoomFactor, &Camera::SetZoomFactor, 3.2f)
	    .Property("ZNear", &Camera::GetZNear, &Camera::SetZNear, 0.2f)
	    .Property("ZFar", &Camera::GetZFar, &Camera::SetZFar, 1000.f)
	    .Property("IsOrthographic", &Camera::GetOrthographic, &Camera::SetOrthographic, false)
	    .Property("OrthographicSize", &Camera::GetOrthographicSize, &Camera::SetOrthographicSize, 1.f);
	RegisterLightTypes(registry);
	// A node's base is shared_object and not Component, so it declares an Enabled of its own. Name
	// has no default and is therefore written even when it is empty; the four flags have defaults.
	ReflectClass<Node>(registry)
	    .Base<shared_object>()
	    .Property("Enabled", &Node::GetEnabled, &Node::SetEnabled, true)
	    .Property("IsStatic", &Node::GetIsStatic, &Node::SetIsStatic, false)
	    .AccessorProperty<string>("Name", NodeNameAccessor{})
	    .Property("DoNotInstantiate", &Node::GetDoNotInstantiate, &Node::SetDoNotInstantiate, false)
	    .Property("UseForNavigation", &Node::GetUseForNavigation, &Node::SetUseForNavigation, false);
	// The pointer type gets its own entry, named "vx::core::sNode" in scene_types.h, and follows
	// the node type that it points to.
	RegisterSharedPtrType<Node>(registry);
	// The name is passed in by hand because scene_types.h has no ReflectedTypeName for the
	// overlays.
	ReflectClass<SceneOverlay>(registry, "vx::core::SceneOverlay").Base<Component>();
	// The text given to Base must match the one SceneOverlay was registered with just above. A
	// change to one of them has to be made in both.
	ReflectClass<SimpleGraphicSceneOverlay>(registry, "vx::core::SimpleGraphicSceneOverlay")
	    .Base<SceneOverlay>("vx::core::SceneOverlay")
	    .Property("Is2DOverlay", &SimpleGraphicSceneOverlay::GetIs2DOverlay, &SimpleGraphicSceneOverlay::SetIs2DOverlay,
	              true);
	// The systems register no fields here, only a name and a base. The SceneSystem constructor
	// looks its type up by that name, so registration has to run before a system is created.
	ReflectClass<SceneSystem>(registry).Base<shared_object>();
	ReflectClass<TransformSystem>(registry).Base<SceneSystem>();
	ReflectClass<CameraSystem>(registry).Base<SceneSystem>();
	ReflectClass<InstanceSystem>(registry).Base<SceneSystem>();
	ReflectClass<LightSystem>(registry).Base<SceneSystem>();
	RegisterPhysicSystemType(registry);
	// This system is also named by hand, and the text must equal the type name that its
	// constructor looks up.
	ReflectClass<RenderableSystem>(registry, "vx::core::RenderableSystem").Base<SceneSystem>();
	ReflectClass<Scene>(registry).Base<shared_object>();
	// The post-process components.
	RegisterPostProcessTypes(registry);
}

} // namespace vx::core

#include "engine/scene/scene_types.h"

#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registration.h"
#include "engine/scene/component.h"
#include "engine/scene/navigation/navigation.h"
#include "engine/scene/navigation/navigation_geometry.h"
#include "engine/scene/navigation/navigation_system.h"
#include "engine/scene/node.h"
#include "engine/scene/physics/physics_types.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_system.h"
#include "engine/scene/script/script_types.h"
#include "engine/scene/transform.h"
#include "engine/scene/transform_system.h"

namespace vx::core {

namespace {

// The name is a string value to reflection and a C text to the node's setter.
struct NodeNameAccessor {
	string Get(const Node &node) const { return node.GetName(); }
	void Set(Node &node, const string &name) const { node.SetName(name.text()); }
};

} // namespace

// Each class joins at its own place in this order when it is built; the comments hold the places
// of those still to come.
void RegisterSceneTypes(TypeRegistry &registry) {
	ReflectClass<Component>(registry)
	    .Base<shared_object>()
	    .Property("Enabled", &Component::GetEnabled, &Component::SetEnabled, true)
	    .Property("ShowInEditor", &Component::GetShowInEditor, &Component::SetShowInEditor, true);
	RegisterRigidBodyType(registry);
	RegisterCollisionTypes(registry);
	// Environment.
	RegisterJointTypes(registry);
	ReflectClass<Transform>(registry)
	    .Base<Component>()
	    .Property("Position", &Transform::GetPosition, &Transform::SetPosition, Vector3::Zero)
	    .Property("Rotation", &Transform::GetRotation, &Transform::SetRotation, Vector3::Zero)
	    .Property("Scale", &Transform::GetScale, &Transform::SetScale, Vector3::One);
	// Target, Instance, Terrain, Decorator, Skybox, Object, Camera.
	RegisterScriptComponentTypes(registry);
	// The light enumerations and Light.
	ReflectClass<Node>(registry)
	    .Base<shared_object>()
	    .Property("Enabled", &Node::GetEnabled, &Node::SetEnabled, true)
	    .Property("IsStatic", &Node::GetIsStatic, &Node::SetIsStatic, false)
	    .AccessorProperty<string>("Name", NodeNameAccessor{})
	    .Property("DoNotInstantiate", &Node::GetDoNotInstantiate, &Node::SetDoNotInstantiate, false)
	    .Property("UseForNavigation", &Node::GetUseForNavigation, &Node::SetUseForNavigation, false);
	RegisterSharedPtrType<Node>(registry);
	ReflectClass<Navigation>(registry, "vx::core::Navigation").Base<Component>();
	// Registered under the shorter name; the caster still reaches the geometry class.
	ReflectClass<NavigationGeometry>(registry, "vx::core::NavigationGeo").Base<shared_object>();
	// The scene overlays.
	ReflectClass<SceneSystem>(registry).Base<shared_object>();
	ReflectClass<TransformSystem>(registry).Base<SceneSystem>();
	// CameraSystem, InstanceSystem, LightSystem.
	RegisterPhysicSystemType(registry);
	// RenderableSystem.
	RegisterScriptSystemTypes(registry);
	ReflectClass<NavigationSystem>(registry, "vx::core::NavigationSystem").Base<SceneSystem>();
	ReflectClass<Scene>(registry).Base<shared_object>();
	RegisterMouseEventType(registry);
	// The post-process components.
}

} // namespace vx::core

#include "engine/scene/scene_types.h"

#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registration.h"
#include "engine/scene/component.h"
#include "engine/scene/navigation/navigation.h"
#include "engine/scene/navigation/navigation_geometry.h"
#include "engine/scene/navigation/navigation_system.h"
#include "engine/scene/node.h"
#include "engine/scene/physics/physics_types.h"
#include "engine/scene/transform.h"

namespace vx::core {

namespace {

// The name is a string value to reflection and a C text to the node's setter.
struct NodeNameAccessor {
	string Get(const Node &node) const { return node.GetName(); }
	void Set(Node &node, const string &name) const { node.SetName(name.text()); }
};

} // namespace

void RegisterSceneTypes(TypeRegistry &registry) {
	ReflectClass<Component>(registry, "vx::core::Component")
	    .Property("Enabled", &Component::GetEnabled, &Component::SetEnabled, true)
	    .Property("ShowInEditor", &Component::GetShowInEditor, &Component::SetShowInEditor, true);
	RegisterRigidBodyType(registry);
	ReflectClass<Node>(registry, "vx::core::Node")
	    .Property("Enabled", &Node::GetEnabled, &Node::SetEnabled, true)
	    .Property("IsStatic", &Node::GetIsStatic, &Node::SetIsStatic, false)
	    .AccessorProperty<string>("Name", NodeNameAccessor{})
	    .Property("DoNotInstantiate", &Node::GetDoNotInstantiate, &Node::SetDoNotInstantiate, false)
	    .Property("UseForNavigation", &Node::GetUseForNavigation, &Node::SetUseForNavigation, false);
	ReflectClass<Transform>(registry, "vx::core::Transform")
	    .Base<Component>("vx::core::Component")
	    .Property("Position", &Transform::GetPosition, &Transform::SetPosition, Vector3::Zero)
	    .Property("Rotation", &Transform::GetRotation, &Transform::SetRotation, Vector3::Zero)
	    .Property("Scale", &Transform::GetScale, &Transform::SetScale, Vector3::One);
	ReflectClass<Navigation>(registry, "vx::core::Navigation").Base<Component>("vx::core::Component");
	// Registered under the shorter name; the caster still reaches the geometry class.
	ReflectClass<NavigationGeometry>(registry, "vx::core::NavigationGeo").Base<shared_object>("vx::shared_object");
	ReflectClass<NavigationSystem>(registry, "vx::core::NavigationSystem").Base<SceneSystem>("vx::core::SceneSystem");
	RegisterPhysicSystemType(registry);
}

} // namespace vx::core

#include "engine/scene/scene_types.h"

#include "engine/reflection/type_registration.h"
#include "engine/scene/component.h"
#include "engine/scene/node.h"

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
	ReflectClass<Node>(registry, "vx::core::Node")
	    .Property("Enabled", &Node::GetEnabled, &Node::SetEnabled, true)
	    .Property("IsStatic", &Node::GetIsStatic, &Node::SetIsStatic, false)
	    .AccessorProperty<string>("Name", NodeNameAccessor{})
	    .Property("DoNotInstantiate", &Node::GetDoNotInstantiate, &Node::SetDoNotInstantiate, false)
	    .Property("UseForNavigation", &Node::GetUseForNavigation, &Node::SetUseForNavigation, false);
}

} // namespace vx::core

// The Lua class Node: a node of a scene graph. Its box holds one reference on the node. Setters
// wait for the scene's commit while the node belongs to a scene; components cross as their own
// class.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"
#include "binding/scene/scene_types.h"
#include "engine/scene/transforms/transform.h"

namespace vx::binding {
namespace {

using core::Component;
using core::Node;
using core::Scene;
using ComponentArray = shared_array_list<Component *>;

// The node has two GetComponents calls, and the text and array passed here select the one that
// filters by aspect and fills an array. In NodeClass the positions leave out the node itself, so
// aspect is 1 and out is 2, which is why that form says Outs<2> and Spell<2>. Reordering these
// parameters means changing both numbers.
void ComponentsOfAspect(const Node &node, const char *aspect, ComponentArray &out) { node.GetComponents(aspect, out); }

// The cached components: the Transform, and whatever was last added under the other slots'
// aspects, each pushed as its own class.
Component *TransformOf(const Node &node) { return node.GetTransform(); }
// The slot is a template argument, so each slot yields its own function whose address a Method can
// take; another slot needs just one more Method line. The result is declared as the common base
// Component, so GetCamera, GetObject and GetLight promise no particular class by their type.
// TransformOf instead converts a Transform pointer to that base, which needs the full definition
// of Transform and so the include of transform.h.
template <Node::CachedSlot Slot> Component *CachedOf(const Node &node) { return node.GetCachedComponent(Slot); }

// Equality is identity of the engine object: two boxes on one node compare equal, while two nodes
// with the same name do not. The right side is a pointer, so null simply gives false, since the
// address of a reference is never null. Lua does not call __eq for operands of different types, so
// comparing a node with nil never gets here.
bool Same(const Node &node, const Node *other) { return &node == other; }

using Uid = Spell<1, "uint">;

using NodeClass =
    Class<Node,
          Constructors<Args<const char *>, Args<>>,
          Method<"GetScene", &Node::GetScene>,
          Method<"GetUid", &Node::GetUid>,
          Method<"SetUid", &Node::SetUid, Uid>,
          Method<"GetName", &Node::GetName>,
          Method<"SetName", &Node::SetName>,
          Method<"GetEnabled", &Node::GetEnabled>,
          Method<"SetEnabled", &Node::SetEnabled>,
          Method<"GetIsStatic", &Node::GetIsStatic>,
          Method<"SetIsStatic", &Node::SetIsStatic>,
          Method<"GetDoNotSerialize", &Node::GetDoNotSerialize>,
          Method<"SetDoNotSerialize", &Node::SetDoNotSerialize>,
          Method<"GetDoNotInstantiate", &Node::GetDoNotInstantiate>,
          Method<"SetDoNotInstantiate", &Node::SetDoNotInstantiate>,
          Method<"GetUseForNavigation", &Node::GetUseForNavigation>,
          Method<"SetUseForNavigation", &Node::SetUseForNavigation>,
          Method<"AddComponent", &Node::AddComponent, Defaults<-1>>,
          Method<"RemoveComponent", &Node::RemoveComponent>,
          Overloads<"GetComponents",
                    Form<Pick<const ComponentArray &() const>(&Node::GetComponents)>,
                    Form<&ComponentsOfAspect, Outs<2>, Spell<2, "vx::shared_array_list< vx::core::Component * > &">>>,
          Method<"GetComponent", &Node::GetComponent>,
          Method<"HasAspect", &Node::HasAspect>,
          Method<"IsReady", &Node::IsReady>,
          Method<"GetInstantiatedByNode", &Node::GetInstantiatedByNode>,
          Method<"GetInstantiatedByScene", &Node::GetInstantiatedByScene>,
          Overloads<"SetInstantiatedBy",
                    Form<Pick<void(Node *)>(&Node::SetInstantiatedBy)>,
                    Form<Pick<void(Scene *)>(&Node::SetInstantiatedBy)>>,
          Method<"IsInstantiated", &Node::IsInstantiated>,
          Method<"Hash", &Node::Hash>,
          Method<"GetTransform", &TransformOf>,
          Method<"GetCamera", &CachedOf<Node::CameraSlot>>,
          Method<"GetObject", &CachedOf<Node::ObjectSlot>>,
          Method<"GetLight", &CachedOf<Node::LightSlot>>,
          Method<"AddNode", &Node::AddNode>,
          Method<"RemoveNode", &Node::RemoveNode>,
          Overloads<"GetNode",
                    Form<Pick<Node *(uint32_t) const>(&Node::GetNode), Uid, Otherwise>,
                    Form<Pick<Node *(const char *, Node *) const>(&Node::GetNode),
                         Defaults<static_cast<Node *>(nullptr)>,
                         When<IsText(2)>>>,
          Method<"GetNodes", &Node::GetNodes, Outs<1>>,
          Operator<"__eq", &Same>>;

} // namespace

// This reference names the record itself, so other source files reach the same object although
// NodeClass is local to this one. In the list above, GetNode tests stack index 2, the first
// argument after the node: GetNode("arm") takes the name form with a null second argument, and
// GetNode(7) falls to the uid form marked Otherwise.
ClassRecord &node_class = NodeClass::record;

} // namespace vx::binding

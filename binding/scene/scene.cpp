// The Lua class Scene: nodes, scene-level components and systems, driven frame by frame. Lists
// cross as new tables, each entry with its own reference; the signals are the scene's own, and
// their boxes keep the scene's box alive.
#include "binding/foundation/foundation_types.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"
#include "binding/scene/scene_types.h"
#include "engine/scene/transforms/transform_system.h"

namespace vx::binding {
namespace {

using core::Component;
using core::Node;
using core::Scene;
using core::SceneSystem;
using NodeArray = shared_array_list<Node *>;
using ComponentArray = shared_array_list<Component *>;

// A signal of the scene, by reference: its box keeps the scene's box (argument 1) alive.
template <auto Getter> Pushed SignalOf(Scene &scene, lua_State *L) {
	// The ampersand matters: a plain auto would copy the signal, and the address pushed next would
	// point at a local that is gone once this function returns.
	auto &signal = (scene.*Getter)();
	// The class is looked up from the getter's own return type, so one template serves signals of
	// different types. The final 1 is the stack index of the scene's box, so nothing may move or
	// replace that slot before this call.
	PushMemberReference(L, &signal, TypeOf<std::remove_reference_t<decltype(signal)>>(), 1);
	return {1};
}

// Builds the table by hand from the scene's own node list, while the filtered forms below fill a
// NodeArray.
Pushed AllNodes(const Scene &scene, lua_State *L) {
	const core::NodeList &nodes = scene.GetNodes();
	// Sizes the array part for the known count to avoid regrowth. A scene without nodes answers an
	// empty table, not nil.
	lua_createtable(L, int(nodes.size()), 0);
	// Lua arrays start at 1, so the key is raised before each store: three nodes land at 1, 2 and
	// 3.
	int key = 0;
	for (Node *node : nodes) {
		PushObject(L, node, Ownership::Auto);
		// With the node on top, the table is at -2. The store pops the node, which leaves the
		// table on top again for the next round and, at the end, as the result.
		lua_rawseti(L, -2, ++key);
	}
	return {1};
}
// The same Lua name GetNodes covers this and AllNodes: without an argument a script gets every
// node, with a text the scene does the filtering and this only passes the array on.
void NodesNamed(const Scene &scene, const char *prefix, NodeArray &out) { scene.GetNodes(prefix, out); }
void NodeChildren(const Scene &scene, Node *parent, NodeArray &out) { scene.GetNodeChildren(parent, out); }
void NodesWithAspect(const Scene &scene, const char *aspect, NodeArray &out) { scene.GetNodesWithAspect(aspect, out); }
void ComponentsOfAspect(const Scene &scene, const char *aspect, ComponentArray &out) {
	scene.GetComponents(aspect, out);
}

// Lets a script call Update without an argument, which then advances by time::Zero; the other form
// passes the script's own time on.
void UpdateByZero(Scene &scene) { scene.Update(time::Zero); }
void UpdateAndCommitWaitAllByZero(Scene &scene) { scene.UpdateAndCommitWaitAll(time::Zero); }
// Answers the system as its base SceneSystem. That conversion needs the full definition of the
// transform system's class, hence the include of transform_system.h.
SceneSystem *TransformSystemOf(const Scene &scene) { return scene.GetTransformSystem(); }

using NodeArrayOut = Spell<2, "vx::shared_array_list< vx::core::Node * > &">;
using ComponentArrayOut = Spell<2, "vx::shared_array_list< vx::core::Component * > &">;
using Uid = Spell<1, "uint">;

using SceneClass = Class<
    Scene,
    Constructor<>,
    Method<"GetCurrentCamera", &Scene::GetCurrentCamera>,
    Method<"SetCurrentCamera", &Scene::SetCurrentCamera>,
    Method<"Clear", &Scene::Clear>,
    Method<"Dispose", &Scene::Dispose>,
    Method<"IsReady", &Scene::IsReady>,
    Method<"AddSystem", &Scene::AddSystem>,
    Method<"GetSystem", &Scene::GetSystem>,
    Method<"GetPhysicSystem", &Scene::GetPhysicSystem>,
    Method<"GetTransformSystem", &TransformSystemOf>,
    Method<"GetRenderableSystem", &Scene::GetRenderableSystem>,
    Method<"GetNodeSignal", &SignalOf<&Scene::GetNodeSignal>>,
    Method<"GetSceneSignal", &SignalOf<&Scene::GetSceneSignal>>,
    Method<"GetSaveSignal", &SignalOf<&Scene::GetSaveSignal>>,
    Method<"GetLoadSignal", &SignalOf<&Scene::GetLoadSignal>>,
    Method<"GetFrameClearedSignal", &SignalOf<&Scene::GetFrameClearedSignal>>,
    Method<"GetFrameCompleteSignal", &SignalOf<&Scene::GetFrameCompleteSignal>>,
    Method<"GetRenderablesDrawnSignal", &SignalOf<&Scene::GetRenderablesDrawnSignal>>,
    Method<"AddNode", &Scene::AddNode>,
    Method<"RemoveNode", &Scene::RemoveNode>,
    Method<"GetNodeChildren", &NodeChildren, Outs<2>>,
    Overloads<"GetNode",
              Form<Pick<Node *(uint32_t) const>(&Scene::GetNode), Uid, Otherwise>,
              Form<Pick<Node *(const char *, Node *) const>(&Scene::GetNode),
                   Defaults<static_cast<Node *>(nullptr)>,
                   When<IsText(2)>>>,
    Overloads<"GetNodes", Form<&AllNodes>, Form<&NodesNamed, Outs<2>, NodeArrayOut>>,
    Method<"GetNodesWithAspect", &NodesWithAspect, Outs<2>>,
    Method<"AddComponent", &Scene::AddComponent, Defaults<-1>>,
    Method<"RemoveComponent", &Scene::RemoveComponent>,
    Overloads<"GetComponents",
              Form<Pick<const ComponentArray &() const>(&Scene::GetComponents)>,
              Form<&ComponentsOfAspect, Outs<2>, ComponentArrayOut>>,
    Method<"GetComponent", &Scene::GetComponent>,
    Method<"HasAspect", &Scene::HasAspect>,
    Overloads<"Update", Form<&Scene::Update>, Form<&UpdateByZero>>,
    Method<"WaitUpdate", &Scene::WaitUpdate, Defaults<true>>,
    Method<"Commit", &Scene::Commit>,
    Method<"WaitCommit", &Scene::WaitCommit, Defaults<true>>,
    Overloads<"UpdateAndCommitWaitAll", Form<&Scene::UpdateAndCommitWaitAll>, Form<&UpdateAndCommitWaitAllByZero>>,
    Method<"SetupCoreSystemsAndComponents", &Scene::SetupCoreSystemsAndComponents>,
    Method<"Load", &Scene::Load>,
    Method<"Save", &Scene::Save>,
    Method<"LoadFromObject", &Scene::LoadFromObject>,
    Method<"SaveToObject", &Scene::SaveToObject, Owned>>;

} // namespace

// Update, WaitUpdate, Commit and WaitCommit are bound as separate steps beside the combined
// UpdateAndCommitWaitAll, and both waits pass true when the script gives no argument. GetNode
// picks its form as the Node class does: text at stack index 2 means a name, anything else a uid.
ClassRecord &scene_class = SceneClass::record;

} // namespace vx::binding

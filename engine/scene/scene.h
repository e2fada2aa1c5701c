#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/call_queue.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/signal.h"
#include "engine/foundation/time.h"
#include "engine/foundation/vector.h"
#include "engine/scene/nodes/node_event.h"
#include "engine/scene/nodes/node_list.h"
#include "engine/scene/scene_event.h"
#include "engine/scene/documents/scene_serialization_state.h"
#include "engine/scene/step_lock.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace vx {
class SerializedObject;
class Type;
} // namespace vx
namespace vx::render {
class RenderSystem;
}

namespace vx::core {

class Component;
class Node;
class Scene;
class SceneDeserializationContext;
class SceneSerializationContext;
class SceneSystem;
class TransformSystem;

using NodeSignal = Signal1<NodeEvent &>;
using SceneSignal = Signal1<SceneEvent &>;
using SceneFrameSignal = Signal1<Scene &>;
using SceneRenderSystemSignal = Signal2<Scene &, render::RenderSystem &>;
using SceneSerializationSignal = Signal1<SceneSerializationState &>;
using SceneDeserializationSignal = Signal1<SceneDeserializationState &>;

// Told of every scene made, destroyed (first thing) and updated (first thing).
extern Signal1<Scene *> g_scene_created_signal;
extern Signal1<Scene *> g_scene_destroyed_signal;
extern Signal1<Scene *> g_scene_update_signal;

// One simulated world: nodes, scene-level components and the systems that process them. Every
// change of its content is queued and applies at the next Commit; a frame is Update, WaitUpdate
// until true, Commit, WaitCommit until true, all on one thread. Queries take no lock and see the
// state of the last commit.
class Scene : public shared_object {
public:
	Scene();
	// Unbinds what it held or had queued (nodes, components, their systems' links), without any
	// system hook or event, then releases it; queued calls are released unrun.
	~Scene() override;
	Scene(const Scene &) = delete;
	Scene &operator=(const Scene &) = delete;

	// The frame protocol. A WaitUpdate or WaitCommit on a thread that does not hold the lock of
	// its matching step still waits for (or asks) the systems and answers as they do, but releases
	// nothing and does not warn about the camera.
	virtual void Update(time dt = time::Zero);
	virtual bool WaitUpdate(bool block = true);
	virtual void Commit();
	virtual bool WaitCommit(bool block = true);
	void UpdateAndCommitWaitAll(time dt = time::Zero);
	// Empties the scene at once, outside a frame: Clear, Commit, WaitCommit.
	void Dispose();

	// Structural changes, queued; safe from any thread.
	void AddNode(Node *node);
	void RemoveNode(Node *node);
	// -1 appends; a position outside -1 to the count, judged at the commit, appends too.
	Component *AddComponent(Component *component, int index = -1);
	void RemoveComponent(Component *component);
	void SetCurrentCamera(Node *node);
	void Clear();
	void AttachComponentToSystems(Component *component);
	void DetachComponentFromSystems(Component *component);

	// At once, by the driving thread outside a frame; a system added twice is listed twice.
	SceneSystem *AddSystem(SceneSystem *system);
	SceneSystem *GetSystem(const char *aspect) const;
	// The first system whose registered type is the one registered under that name.
	SceneSystem *GetSystemOfType(const char *type_name) const;
	TransformSystem *GetTransformSystem() const;
	SceneSystem *GetRenderableSystem() const;
	SceneSystem *GetPhysicSystem() const;
	const shared_vector<SceneSystem *> &GetSystems() const { return systems; }
	// Adds each core system the scene has no system of that type for, in a fixed order. The
	// render system is for the systems that draw; it may be null for a scene that draws nothing.
	void SetupCoreSystemsAndComponents(render::RenderSystem *render_system);

	Node *GetCurrentCamera() const { return current_camera.get(); }
	const NodeList &GetNodes() const { return nodes; }
	Node *GetNode(uint32_t uid) const;
	// By name, among the nodes whose Transform has that live parent (any node for a null parent).
	// Each further '/' element is looked for among the children of the node found; an empty
	// element finds nothing. A miss warns with the whole path; an empty path answers null quietly.
	Node *GetNode(const char *path, Node *parent = nullptr) const;
	// Appends the nodes whose Transform has that live parent (the roots for null); answers out's size.
	uint32_t GetNodeChildren(Node *parent, shared_array_list<Node *> &out) const;
	// Appends the nodes whose name begins with the text (byte by byte); answers out's size.
	uint32_t GetNodes(const char *name, shared_array_list<Node *> &out) const;
	// Clears out, then lists the nodes that have a component of that aspect.
	uint32_t GetNodesWithAspect(const char *aspect, shared_array_list<Node *> &out) const;
	const shared_array_list<Component *> &GetComponents() const { return components; }
	uint32_t GetComponents(const char *aspect, shared_array_list<Component *> &out) const;
	Component *GetComponent(const char *aspect) const;
	bool HasAspect(const char *aspect) const { return GetComponent(aspect) != nullptr; }
	bool IsReady() const;
	uint32_t GetNextUid() const { return next_uid; }

	// Emitted in each Update under the frame lock, before the render inputs are handed over and the
	// systems update: a system of an area above the scene reads what it needs of each frame here.
	SceneFrameSignal &GetFrameBeginSignal() { return frame_begin_signal; }
	// Around each frame a renderable system of this scene draws, before the scene's own frame
	// handlers are connected and after they are disconnected: a listener connects its hooks to the
	// render system for this scene's frame only, since the render system is shared.
	SceneRenderSystemSignal &GetRenderAttachSignal() { return render_attach_signal; }
	SceneRenderSystemSignal &GetRenderDetachSignal() { return render_detach_signal; }
	NodeSignal &GetNodeSignal() { return node_signal; }
	SceneSignal &GetSceneSignal() { return scene_signal; }
	SceneRenderSystemSignal &GetFrameClearedSignal() { return frame_cleared_signal; }
	SceneRenderSystemSignal &GetFrameCompleteSignal() { return frame_complete_signal; }
	SceneRenderSystemSignal &GetRenderablesDrawnSignal() { return renderables_drawn_signal; }
	SceneSerializationSignal &GetSaveSignal() { return save_signal; }
	SceneDeserializationSignal &GetLoadSignal() { return load_signal; }
	call_queue_mt &GetCommitQueue() { return commit_queue; }

	// Documents. A save writes the scene as it stands after its last commit and waits for a
	// commit in progress on another thread to end; a load only queues, so it may run at any time.
	// The path's extension picks the written form; a read finds the form itself.
	bool Save(const char *path, SceneSerializationContext *context);
	bool Load(const char *path, SceneDeserializationContext *context);
	// A binary document in memory, owned by the caller; null when it could not be written.
	SerializedObject *SaveToObject(SceneSerializationContext *context);
	bool LoadFromObject(SerializedObject *object, SceneDeserializationContext *context);
	// Held while the scene's content is written, so that no commit changes it meanwhile.
	step_lock &GetCommitLock() { return commit_lock; }
	// Held from Update to WaitUpdate and from Commit to WaitCommit: whoever else reads or edits the
	// scene's content (the engine debugger) takes it without waiting, or leaves the scene alone.
	step_lock &GetFrameLock() { return frame_lock; }

	// The commit bodies, run from the queue.
	void CommitAddNode(Node *node);
	void CommitRemoveNode(Node *node);
	void CommitAddComponent(Component *component, int index);
	void CommitAttachComponent(Component *component);
	void CommitDetachComponent(Component *component);
	void CommitRemoveComponent(Component *component);
	void CommitSetCurrentCamera(Node *node);
	void CommitClear();
	// Queued last by a document read: the scene is ready again once everything read has applied.
	void CommitEndLoading() { loading = 0; }

	call_queue_mt commit_queue;
	// -1 s: off; zero or more replaces the time step of Update. Read under the frame lock.
	time fixed_step = time(-1, 0);
	// 1 while a document is read into the scene.
	std::atomic<uint32_t> loading{0};

private:
	// Around each frame a renderable system of this scene draws: the scene's frame handlers are
	// connected to the render system for that frame only, since the render system is shared.
	void AttachToRenderSystem(render::RenderSystem &render_system);
	void DetachFromRenderSystem(render::RenderSystem &render_system);
	void OnFrameCleared(render::RenderSystem &render_system);
	void OnFrameComplete(render::RenderSystem &render_system);
	// Draws the debug visuals of the systems that show them, then tells the scene's listeners.
	void OnRenderablesDrawn(render::RenderSystem &render_system);
	// What the renderable system draws the next frame from.
	void HandRenderInputs();

	template <class A> void QueueCommit(void (Scene::*commit)(A), A argument);
	void SettleUid(Node *node);
	void UnbindNode(Node *node);
	void UnbindComponent(Component *component);

	step_lock frame_lock;
	step_lock commit_lock;
	NodeSignal node_signal;
	SceneSignal scene_signal;
	SceneSerializationSignal save_signal;
	SceneDeserializationSignal load_signal;
	shared_vector<SceneSystem *> systems;
	uint32_t next_uid = 0;
	NodeList nodes;
	shared_array_list<Component *> components;
	shared_ptr<Node> current_camera;
	SceneRenderSystemSignal frame_cleared_signal;
	SceneRenderSystemSignal frame_complete_signal;
	SceneRenderSystemSignal renderables_drawn_signal;
	SceneFrameSignal frame_begin_signal;
	SceneRenderSystemSignal render_attach_signal;
	SceneRenderSystemSignal render_detach_signal;

	// The listed nodes by uid, so that a uid check or lookup does not walk the list.
	std::unordered_map<uint32_t, Node *> nodes_by_uid;
	// What names this scene as its owner, listed or still queued, so that the scene's end can
	// unbind it; guarded by bound_lock, since binding happens on any thread.
	std::mutex bound_lock;
	std::unordered_set<Node *> bound_nodes;
	std::unordered_set<Component *> bound_components;
};

} // namespace vx::core

#pragma once

#include "engine/foundation/call_queue.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/foundation/time.h"
#include "engine/task_system/task_set.h"

#include <atomic>

namespace vx {
class Type;
}
namespace vx::render {
class RenderSystem;
}

namespace vx::core {

class Component;
class Scene;

// The base of the systems that process one aspect of a scene's components every frame. The scene
// drives it through the four steps of a frame; by default the update does nothing and the commit
// runs the system's own deferred-call queue as a task.
class SceneSystem : public shared_object {
public:
	SceneSystem(const SceneSystem &) = delete;
	SceneSystem &operator=(const SceneSystem &) = delete;
	// Releases the calls still queued without running them.
	~SceneSystem() override;

	virtual const string &GetAspect() const = 0;
	virtual void Update(time dt);
	// Whether the update tasks have ended; with block, waits for them (running some meanwhile).
	virtual bool WaitUpdate(bool block);
	// Queues the task "<aspect>::commit_queue.execute_lock()" that runs the queued calls.
	virtual void Commit();
	virtual bool WaitCommit(bool block);
	// Binds the component: its system becomes this one and its queue this system's queue.
	virtual void AddComponent(Component *component);
	virtual void RemoveComponent(Component *component);
	virtual void DrawDebugPanel(render::RenderSystem &render_system);
	virtual void DrawDebugVisuals(render::RenderSystem &render_system);
	// Told by a scene that lists it (once per listing, as it is added) and by that scene as it
	// ends, outside a frame: a system of an area above the scene connects to the scene's signals
	// here and leaves them. By default nothing.
	virtual void AttachScene(Scene &scene);
	virtual void DetachScene(Scene &scene);
	// Told at the commit that cleared the scene, once every node and component has gone.
	virtual void OnSceneCleared(Scene &scene);

	const Type *GetType() const { return type; }
	call_queue_mt &GetCommitQueue() { return commit_queue; }
	task_set *GetUpdateSet() const { return update_set.get(); }
	task_set *GetCommitSet() const { return commit_set.get(); }
	bool GetDebugVisuals() const { return debug_visuals.load(std::memory_order_relaxed); }
	void SetDebugVisuals(bool on) { debug_visuals.store(on, std::memory_order_relaxed); }

protected:
	// The registered type of the concrete class, found by its qualified name.
	explicit SceneSystem(const char *type_name);

	// Waits for the set or tells whether it has ended.
	static bool WaitSet(task_set *set, bool block);

	call_queue_mt commit_queue;

private:
	const Type *type;
	shared_ptr<task_set> update_set;
	shared_ptr<task_set> commit_set;
	std::atomic<bool> debug_visuals{false};
};

} // namespace vx::core

/*
 * Tracks a system's deferred work in two task sets, one for the update and one for the commit,
 * which a frame can poll or block on. Both waits go through WaitSet, after turning away a call
 * made from one of the system's own scripts. A component belongs to a system through its own back
 * pointer; no list of components is kept here.
 */
#include "engine/scene/scene_system.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/component.h"
#include "engine/scene/own_script_guard.h"
#include "engine/task_system/call_task.h"

namespace vx::core {

SceneSystem::SceneSystem(const char *type_name)
    : type(GetTypeRegistry().GetType(type_name)), update_set(new task_set), commit_set(new task_set) {}

SceneSystem::~SceneSystem() = default;

void SceneSystem::Update(time) {}

bool SceneSystem::WaitSet(task_set *set, bool block) {
	if (set->get_count() == 0)
		return true;
	if (!block)
		return false;
	if (task_system *tasks = GetTaskSystem())
		tasks->wait(set);
	return true;
}

namespace {

// A script of the system waiting for the system's own set would wait for itself.
bool RefusedFromOwnScript(const SceneSystem &system, const char *wait) {
	if (!RunsScriptOf(system))
		return false;
	error(format("%1 refused: a script of this system runs it, and it would wait for itself").arg(wait).c_str());
	return true;
}

} // namespace

// A refused wait answers false even with block set, so false does not prove that tasks are still
// running.
bool SceneSystem::WaitUpdate(bool block) {
	return !RefusedFromOwnScript(*this, "WaitUpdate") && WaitSet(update_set.get(), block);
}
bool SceneSystem::WaitCommit(bool block) {
	return !RefusedFromOwnScript(*this, "WaitCommit") && WaitSet(commit_set.get(), block);
}

void SceneSystem::Commit() {
	task_system *tasks = GetTaskSystem();
	if (!tasks) {
		// Without a task system the calls run here on the caller's thread. Nothing enters the
		// commit set, so a later WaitCommit finds it empty.
		commit_queue.execute_lock();
		return;
	}
	// The task holds the system until it has run.
	tasks->queue(MakeTask([system = shared_ptr<SceneSystem>(this)] { system->GetCommitQueue().execute_lock(); }),
	             commit_set.get());
}

void SceneSystem::AddComponent(Component *component) {
	// A component is held by one system at a time.
	if (!component || (component->GetSceneSystem() && component->GetSceneSystem() != this))
		return;
	component->SetSceneSystem(this);
}

void SceneSystem::RemoveComponent(Component *component) {
	// A component that another system holds is left alone, so a late removal cannot unbind it from
	// its new owner.
	if (component && component->GetSceneSystem() == this)
		component->SetSceneSystem(nullptr);
}

void SceneSystem::DrawDebugPanel(render::RenderSystem &) {}
void SceneSystem::DrawDebugVisuals(render::RenderSystem &) {}
void SceneSystem::AttachScene(Scene &) {}
void SceneSystem::DetachScene(Scene &) {}
void SceneSystem::OnSceneCleared(Scene &) {}

} // namespace vx::core

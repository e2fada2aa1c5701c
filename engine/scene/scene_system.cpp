#include "engine/scene/scene_system.h"

#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/component.h"
#include "engine/task_system/task_system.h"

namespace vx::core {

namespace {

// Runs a system's queued calls; holds the system until it has run.
class commit_queue_task : public task {
public:
	commit_queue_task(SceneSystem *system, const char *name) : task(name), system(system) {}
	void Run() override { system->GetCommitQueue().execute_lock(); }

private:
	shared_ptr<SceneSystem> system;
};

} // namespace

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

bool SceneSystem::WaitUpdate(bool block) { return WaitSet(update_set.get(), block); }
bool SceneSystem::WaitCommit(bool block) { return WaitSet(commit_set.get(), block); }

void SceneSystem::Commit() {
	task_system *tasks = GetTaskSystem();
	if (!tasks) {
		commit_queue.execute_lock();
		return;
	}
	const string name = GetAspect() + "::commit_queue.execute_lock()";
	tasks->queue(new commit_queue_task(this, name.c_str()), commit_set.get());
}

void SceneSystem::AddComponent(Component *component) {
	// A component is held by one system at a time.
	if (!component || (component->GetSceneSystem() && component->GetSceneSystem() != this))
		return;
	component->SetSceneSystem(this);
}

void SceneSystem::RemoveComponent(Component *component) {
	if (component && component->GetSceneSystem() == this)
		component->SetSceneSystem(nullptr);
}

void SceneSystem::DrawDebugPanel(render::RenderSystem &) {}
void SceneSystem::DrawDebugVisuals(render::RenderSystem &) {}
void SceneSystem::AttachScene(Scene &) {}
void SceneSystem::DetachScene(Scene &) {}
void SceneSystem::OnSceneCleared(Scene &) {}

} // namespace vx::core

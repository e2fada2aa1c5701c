// The four steps of a scene's frame.
#include "engine/foundation/log.h"
#include "engine/input/input_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_system.h"
#include "engine/scene/script/mouse_event.h"
#include "engine/scene/script/script_system.h"

namespace vx::core {

void Scene::Update(time dt) {
	g_scene_update_signal.Emit(this);
	if (!(fixed_step < time::Zero))
		dt = fixed_step;
	frame_lock.lock();
	// Scripts get the mouse of every frame, also a frame in which it did not change.
	if (ScriptSystem *scripts = GetScriptSystem()) {
		input::System *input = GetInputSystem();
		if (input::Device *mouse = input ? input->GetDevice("mouse") : nullptr)
			scripts->SetMouseEvent(ReadMouseEvent(*mouse));
	}
	for (uint32_t i = 0; i < systems.size(); ++i)
		systems[i]->Update(dt);
}

bool Scene::WaitUpdate(bool block) {
	for (uint32_t i = 0; i < systems.size(); ++i)
		if (!systems[i]->WaitUpdate(block))
			return false;
	if (frame_lock.held_here())
		frame_lock.unlock();
	return true;
}

void Scene::Commit() {
	frame_lock.lock();
	commit_lock.lock();
	commit_queue.execute_lock();
	for (uint32_t i = 0; i < systems.size(); ++i)
		systems[i]->Commit();
}

bool Scene::WaitCommit(bool block) {
	for (uint32_t i = 0; i < systems.size(); ++i)
		if (!systems[i]->WaitCommit(block))
			return false;
	if (!commit_lock.held_here())
		return true;
	if (!current_camera)
		warn("No camera in scene");
	commit_lock.unlock();
	if (frame_lock.held_here())
		frame_lock.unlock();
	return true;
}

void Scene::UpdateAndCommitWaitAll(time dt) {
	Update(dt);
	WaitUpdate(true);
	Commit();
	WaitCommit(true);
}

void Scene::Dispose() {
	Clear();
	Commit();
	WaitCommit(true);
}

} // namespace vx::core

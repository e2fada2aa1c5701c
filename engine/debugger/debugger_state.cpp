// The debugger's state, its hook-up and its listeners.
#include "engine/debugger/debugger.h"
#include "engine/debugger/debugger_state.h"

#include "engine/imgui/debugger_switch.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/renderer.h"
#include "engine/scene/scene.h"

#include <mutex>

namespace vx {

// The state is allocated on the first call and never deleted, so listeners that still fire while
// static objects are being destroyed find it alive.
DebuggerState &GetDebuggerState() {
	static DebuggerState *state = new DebuggerState;
	return *state;
}

const DebuggerTypes &GetDebuggerTypes() {
	// The lookups run once, on the first call, and whatever they return stays cached, so the types
	// must be registered before then. The initialisers are positional: their order must match the
	// fields of DebuggerTypes.
	static const DebuggerTypes types = [] {
		TypeRegistry &registry = GetTypeRegistry();
		return DebuggerTypes{registry.GetType("bool"),           registry.GetType("int"),
		                     registry.GetType("float"),          registry.GetType("vx::Vector3"),
		                     registry.GetType("vx::Vector4"),    registry.GetType("vx::Color"),
		                     registry.GetType("vx::string"),     registry.GetType("vx::core::Node"),
		                     registry.GetType("vx::core::Scene")};
	}();
	return types;
}

void DebuggerPauseScene(bool pause) {
	DebuggerState &state = GetDebuggerState();
	state.pause = pause;
	// Resuming only clears the flag: scene_debugging stays set, and no time step is written here.
	if (!pause)
		return;
	SetEnableDebugger(true);
	state.scene_debugging = true;
	// The scene that will be shown stops at its very next update, not one shown frame later. Left
	// alone while its frame is under way on another thread: the next shown frame writes it.
	if (!GetRenderSystem())
		return;
	// Holding this lock keeps the chosen scene alive: its destructor has to get through
	// DebuggerOnSceneDestroyed, which waits for the same lock.
	std::lock_guard<critical_section> held(state.scene_lock);
	// An explicit selection wins; otherwise the scene that updated last is taken, and with neither
	// there is nothing to stop.
	core::Scene *scene = state.selected_scene ? state.selected_scene : state.last_updated_scene;
	if (scene && scene->GetFrameLock().try_lock()) {
		scene->fixed_step = time::Zero;
		scene->GetFrameLock().unlock();
	}
}

void DebuggerConnectRenderer(gpu::Renderer &renderer) {
	DebuggerState &state = GetDebuggerState();
	// Each renderer gets its own frame connection, while the log and scene listeners below are
	// shared and must be connected once only, or each event would be handled repeatedly.
	renderer.show_frame_signal.Connect(DebuggerOnShowFrame);
	std::lock_guard<critical_section> hooked(state.hook_lock);
	// The old count is tested: the first renderer sees 0 and goes on to connect, a second sees 1
	// and returns.
	if (state.hooked_renderers++ > 0)
		return;
	if (log_system *log = GetLogSystem())
		log->signal.Connect(DebuggerOnLog);
	core::g_scene_created_signal.Connect(DebuggerOnSceneCreated);
	core::g_scene_destroyed_signal.Connect(DebuggerOnSceneDestroyed);
	core::g_scene_update_signal.Connect(DebuggerOnSceneUpdated);
}

void DebuggerDisconnectRenderer(gpu::Renderer &renderer) {
	DebuggerState &state = GetDebuggerState();
	{
		std::lock_guard<critical_section> hooked(state.hook_lock);
		// Going from 2 to 1 keeps the shared listeners, and from 1 to 0 removes them. The first
		// test keeps an unmatched call from driving the count below zero.
		if (state.hooked_renderers > 0 && --state.hooked_renderers == 0) {
			core::g_scene_update_signal.Disconnect(DebuggerOnSceneUpdated);
			core::g_scene_destroyed_signal.Disconnect(DebuggerOnSceneDestroyed);
			core::g_scene_created_signal.Disconnect(DebuggerOnSceneCreated);
			if (log_system *log = GetLogSystem())
				log->signal.Disconnect(DebuggerOnLog);
			// Unhooked, the debugger is no longer told of their end: no pointer may outlive that.
			std::lock_guard<critical_section> held(state.scene_lock);
			state.scenes.clear();
			state.selected_scene = nullptr;
			state.last_updated_scene = nullptr;
		}
	}
	renderer.show_frame_signal.Disconnect(DebuggerOnShowFrame);
}

void DebuggerOnSceneCreated(core::Scene *scene) {
	DebuggerState &state = GetDebuggerState();
	std::lock_guard<critical_section> held(state.scene_lock);
	state.scenes.push_back(scene);
}

void DebuggerOnSceneDestroyed(core::Scene *scene) {
	DebuggerState &state = GetDebuggerState();
	std::lock_guard<critical_section> held(state.scene_lock);
	// Both pointers are cleared under the same lock as the list, so a drawing never sees a scene
	// that is gone from one but not the other.
	if (state.selected_scene == scene)
		state.selected_scene = nullptr;
	if (state.last_updated_scene == scene)
		state.last_updated_scene = nullptr;
	// Every occurrence; the others keep their order.
	for (uint32_t i = state.scenes.size(); i-- > 0;)
		if (state.scenes[i] == scene)
			state.scenes.erase(i);
}

void DebuggerOnSceneUpdated(core::Scene *scene) {
	DebuggerState &state = GetDebuggerState();
	std::lock_guard<critical_section> held(state.scene_lock);
	state.last_updated_scene = scene;
}

void DebuggerOnLog(const log_queue &entries) {
	DebuggerState &state = GetDebuggerState();
	std::lock_guard<critical_section> held(state.log_lock);
	for (uint32_t i = 0; i < entries.size(); ++i) {
		const string &message = entries[i].message;
		state.log_text.append(message.text(), message.size());
		state.log_text += '\n';
		// Set per entry, so an empty batch leaves the scroll position alone.
		state.scroll_to_bottom = true;
	}
}

} // namespace vx

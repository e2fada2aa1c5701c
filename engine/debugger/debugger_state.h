#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/vector.h"

#include <atomic>
#include <string>

namespace vx {

class Type;
namespace core {
class Scene;
}

// The debugger's process-wide state. The toggles, the step rate and the cached types are used on
// the rendering worker only; the flags the script's thread writes are atomic; the scene list, the
// two scene pointers and the log text are guarded by their locks.
struct DebuggerState {
	// Window toggles.
	bool show_renderer = false;
	bool show_render_system = false;
	bool show_texture_cache = false;
	bool show_geometry_cache = false;
	bool show_material_cache = false;
	bool show_log = false;

	std::atomic<bool> scene_debugging{false};
	std::atomic<bool> pause{false};
	int step_fps = 60;

	// Held by the scene listeners and by a whole drawing, after the GUI lock: a scene's destructor
	// emits its destroyed signal first, so it waits until the drawing that may read it has ended.
	critical_section scene_lock;
	vector<core::Scene *> scenes;
	core::Scene *selected_scene = nullptr;
	core::Scene *last_updated_scene = nullptr;

	// Held while a batch is appended and while the log window draws the text.
	critical_section log_lock;
	// Grows by doubling: a message costs its own length, not a copy of the whole text.
	std::string log_text;
	bool scroll_to_bottom = false;

	// How many renderers are hooked up; the log and scene listeners are connected while above 0.
	critical_section hook_lock;
	int hooked_renderers = 0;
};

DebuggerState &GetDebuggerState();

// The reflected types the editors know, looked up once.
struct DebuggerTypes {
	const Type *bool_type, *int_type, *float_type, *vector3_type, *vector4_type, *color_type, *string_type;
	const Type *node_type, *scene_type;
};
const DebuggerTypes &GetDebuggerTypes();

} // namespace vx

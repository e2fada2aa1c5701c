#pragma once

#include "engine/foundation/array_list.h"
#include "engine/script/vm.h"

namespace vx::core {

class Script;

// One script function of one component; no reference is held on the component.
struct ScriptDelegate {
	Script *component = nullptr;
	script::Object function;
};

// The callbacks of one logic machine, at most one per component in each list.
struct LogicDelegates {
	array_list<ScriptDelegate> update;
	array_list<ScriptDelegate> end_draw_frame;
	array_list<ScriptDelegate> mouse_event;
	array_list<ScriptDelegate> on_collision;
};

} // namespace vx::core

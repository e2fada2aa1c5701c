#pragma once

#include "engine/task_system/task_system.h"

#include <lua.hpp>

namespace vx::binding {

// Creates the task workers, or raises a Lua error when they are refused because the open
// renderer's graphics context is bound to the script's thread.
void CreateTaskWorkersOrRaise(lua_State *L, task_system &tasks);

} // namespace vx::binding

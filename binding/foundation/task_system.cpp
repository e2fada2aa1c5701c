// The Lua class task_system: the process's one task scheduler, reached through GetTaskSystem and
// never owned by a script.
#include "binding/foundation/foundation_types.h"
#include "binding/foundation/task_workers.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "engine/foundation/log.h"
#include "engine/renderer/rendering_worker.h"
#include "engine/task_system/task.h"

namespace vx::binding {

// Workers are refused while the open renderer's graphics context is bound to the script's thread
// (gpu::CreateTaskWorkers says why): the refusal is a Lua error.
void CreateTaskWorkersOrRaise(lua_State *L, task_system &tasks) {
	if (gpu::CreateTaskWorkers(tasks))
		return;
	PushErrorString(L,
	                "Cannot create task workers while the open renderer's graphics context is bound to this "
	                "thread: its graphics work would run on a worker without it");
	RaiseTop(L);
}

namespace {

void CreateWorkers(task_system &tasks, lua_State *L) { CreateTaskWorkersOrRaise(L, tasks); }

using TaskSystemClass = Class<task_system,
                              Destructor<nullptr>,
                              Method<"CreateWorkers", &CreateWorkers>,
                              Method<"DeleteWorkers", &task_system::DeleteWorkers>,
                              Method<"WaitAllTasks", &task_system::WaitAllTasks>>;

task_system *TheTaskSystem() { return GetTaskSystem(); }

using PartMembers = NamespaceMembers<Function<"GetTaskSystem", &TheTaskSystem, Unowned>>;

// Stored as signed 32-bit values: any_task_worker reads -1.
const ConstantRecord constants[] = {
    IntegerConstant("any_task_worker", int32_t(any_task_worker)),
    IntegerConstant("default_task_priority", int32_t(default_task_priority)),
};

} // namespace

ClassRecord &task_system_class = TaskSystemClass::record;
const NamespaceRecord task_functions{.name = "vx", .functions = PartMembers::functions, .constants = constants};

} // namespace vx::binding

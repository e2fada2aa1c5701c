// The Lua class task_system: the process's one task scheduler, reached through GetTaskSystem and
// never owned by a script.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/task_system/task.h"

namespace vx::binding {
namespace {

using TaskSystemClass = Class<task_system,
    Destructor<nullptr>,
    Method<"CreateWorkers", Pick<void()>(&task_system::CreateWorkers)>,
    Method<"DeleteWorkers", &task_system::DeleteWorkers>,
    Method<"WaitAllTasks", &task_system::WaitAllTasks>>;

task_system* TheTaskSystem() { return GetTaskSystem(); }

using ModuleMembers = NamespaceMembers<Function<"GetTaskSystem", &TheTaskSystem, Unowned>>;

// Stored as signed 32-bit values: any_task_worker reads -1.
const ConstantRecord constants[] = {
    IntegerConstant("any_task_worker", int32_t(any_task_worker)),
    IntegerConstant("default_task_priority", int32_t(default_task_priority)),
};

} // namespace

ClassRecord& task_system_class = TaskSystemClass::record;
const NamespaceRecord task_functions{.name = "vx", .functions = ModuleMembers::functions, .constants = constants};

} // namespace vx::binding

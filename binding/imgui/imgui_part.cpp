// The GUI's class and the engine debugger's switches in the "vx" namespace table.
#include "binding/imgui/imgui_types.h"
#include "binding/module_parts.h"
#include "binding/runtime/class_declaration.h"
#include "engine/debugger/debugger.h"
#include "engine/imgui/debugger_switch.h"

namespace vx::binding {
namespace {

ClassRecord *const classes[] = {&dear_imgui_class};

// The process's GUI object, which Lua never owns; nil before start-up made it.
DearImGui *ProcessGui() { return GetDearImGui(); }

using PartMembers = NamespaceMembers<Function<"vx::GetDearImGui", &ProcessGui, Unowned>,
                                     Function<"vx::GetEnableDebugger", &GetEnableDebugger>,
                                     Function<"vx::SetEnableDebugger", &SetEnableDebugger>,
                                     Function<"vx::DebuggerPauseScene", &DebuggerPauseScene>>;

} // namespace

const NamespaceRecord imgui_part{.name = "vx", .functions = PartMembers::functions, .classes = classes};

} // namespace vx::binding

// Scene scripting's classes and constants in the "vx" namespace table, with the script machines'.
#include "binding/module_parts.h"
#include "binding/runtime/class_declaration.h"
#include "binding/scene/script_types.h"
#include "binding/script/script_types.h"

namespace vx::binding {
namespace {

// Gathers the scripting class records, component and machine alike, into one flat list for the
// "vx" table. Bases stand ahead of the classes bound on them: VM before LuaVM, ScriptSystem before
// LuaSystem. The grouped arrays are copied element by element, so a class added to one of them
// stays out of the module until its index is written here too. The entries are read from arrays
// and references defined in other source files, which must therefore be initialised without
// run-time code, as script_param_classes is with its addresses of static records.
ClassRecord *const classes[] = {script_component_classes[0],
                                script_component_classes[1],
                                script_component_classes[2],
                                script_param_classes[0],
                                script_param_classes[1],
                                script_system_classes[0],
                                script_system_classes[1],
                                &script_error_class,
                                &script_engine_env_class,
                                mouse_record_classes[0],
                                mouse_record_classes[1],
                                &vm_class,
                                &lua_vm_class,
                                &script_object_class};

using Members = NamespaceMembers<Constant<"ScriptContextStandalone", core::ScriptContextStandalone>,
                                 Constant<"ScriptContextEditor", core::ScriptContextEditor>,
                                 Constant<"ScriptContextAll", -1>,
                                 Constant<"MouseEventNone", core::MouseEventNone>,
                                 Constant<"MouseEventMove", core::MouseEventMove>,
                                 Constant<"MouseEventClick", core::MouseEventClick>,
                                 Constant<"MouseEventNoButton", core::MouseEventNoButton>,
                                 Constant<"MouseEventLeftButton", core::MouseEventLeftButton>,
                                 Constant<"MouseEventRightButton", core::MouseEventRightButton>,
                                 Constant<"MouseEventMiddleButton", core::MouseEventMiddleButton>>;

} // namespace

// ScriptContextAll is spelled -1 because GetExecutionContext answers a signed 32-bit number: all
// 32 bits set read back as -1, so a script can compare the two directly.
const NamespaceRecord script_part{
    .name = "vx", .functions = Members::functions, .constants = Members::constants, .classes = classes};

} // namespace vx::binding

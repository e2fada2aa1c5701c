// The input area's classes and module functions in the "vx" namespace table.
#include "binding/input/input_types.h"
#include "binding/module_parts.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

ClassRecord *const classes[] = {
    &device_desc_class, &vector_device_desc_class, &input_system_class, &input_device_class};

using PartMembers = NamespaceMembers<Function<"vx::GetInputSystem", &GetInputSystem, Unowned>,
                                     Function<"vx::GetKeyboard", &GetKeyboard>,
                                     Function<"vx::GetMouse", &GetMouse>>;

} // namespace

const NamespaceRecord input_part{.name = "vx", .functions = PartMembers::functions, .classes = classes};

} // namespace vx::binding

// The Plus helper layer's classes and module functions in the "vx" namespace table.
#include "binding/module_parts.h"
#include "binding/plus/plus_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

ClassRecord *const classes[] = {&plus_class, &fps_controller_class, &orbital_controller_class};

// The process's helper object, which Lua never owns; nil before start-up made it.
Plus *ProcessPlus() { return GetPlus(); }

using PartMembers = NamespaceMembers<Function<"vx::GetPlus", &ProcessPlus, Unowned>>;

} // namespace

const NamespaceRecord plus_part{.name = "vx", .functions = PartMembers::functions, .classes = classes};

} // namespace vx::binding

// Module functions choosing the files the crash handler writes.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/foundation/crash_handler.h"

namespace vx::binding {
namespace {

using PartMembers = NamespaceMembers<Function<"vx::EnableCrashHandlerFiles", &EnableCrashHandlerFiles>,
                                     Function<"vx::SetCrashDumpFilename", &SetCrashDumpFilename>,
                                     Function<"vx::SetCrashReportFilename", &SetCrashReportFilename>>;

} // namespace

// External linkage comes from the extern declaration in foundation_types.h; a const at namespace
// scope is otherwise private to its file, and the address taken in foundation_part.cpp would not
// link.
const NamespaceRecord crash_functions{.name = "vx", .functions = PartMembers::functions};

} // namespace vx::binding

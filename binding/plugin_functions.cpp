// Module functions of the plug-in manager.
#include "binding/module_parts.h"
#include "binding/plugin_loader.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

// Scripts learn how a scan went from the log: the Lua function returns nothing.
void Scan() { LoadPlugins(nullptr, nullptr); }
void ScanFolder(const char *folder) { LoadPlugins(folder, nullptr); }
void ScanFiltered(const char *folder, const char *filter) { LoadPlugins(folder, filter); }

using ModuleMembers =
    NamespaceMembers<FunctionOverloads<"vx::core::LoadPlugins", Form<&ScanFiltered>, Form<&ScanFolder>, Form<&Scan>>>;

} // namespace

const NamespaceRecord plugin_functions{.name = "vx", .functions = ModuleMembers::functions};

} // namespace vx::binding

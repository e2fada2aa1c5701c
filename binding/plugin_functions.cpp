// Module functions of the plug-in manager.
#include "binding/module_parts.h"
#include "binding/runtime/class_declaration.h"
#include "host/load_plugins.h"

namespace vx::binding {
namespace {

// Scripts learn how a scan went from the log: the Lua function returns nothing.
void Scan() { vx::core::LoadPlugins(); }
void ScanFolder(const char *folder) { vx::core::LoadPlugins(folder); }
void ScanFiltered(const char *folder, const char *filter) { vx::core::LoadPlugins(folder, filter); }

using Members = NamespaceMembers<
    FunctionOverloads<"vx::core::LoadPlugins", Form<&Scan>, Form<&ScanFolder>, Form<&ScanFiltered>>>;

} // namespace

const NamespaceRecord plugin_functions{.name = "vx", .functions = Members::functions};

} // namespace vx::binding

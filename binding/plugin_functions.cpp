// Module functions of the plug-in manager.
#include "binding/module_parts.h"
#include "binding/plugin_loader.h"
#include "binding/runtime/overload.h"
#include "binding/runtime/wrapper.h"

namespace vx::binding {
namespace {

// Scripts learn how a scan went from the log: the Lua function returns nothing.
inline constexpr Fn load_plugins_0{"vx::core::LoadPlugins", "LoadPlugins", [] { LoadPlugins(nullptr, nullptr); }};
inline constexpr Fn load_plugins_1{"vx::core::LoadPlugins", "LoadPlugins",
                                   [](const char *folder) { LoadPlugins(folder, nullptr); }, "char const *"};
inline constexpr Fn load_plugins_2{"vx::core::LoadPlugins", "LoadPlugins",
                                   [](const char *folder, const char *filter) { LoadPlugins(folder, filter); },
                                   "char const *", "char const *"};
inline constexpr OverloadSet load_plugins{
    "LoadPlugins", Candidate{0, {}, Wrap<load_plugins_0>, "vx::core::LoadPlugins()"},
    Candidate{1, {}, Wrap<load_plugins_1>, "vx::core::LoadPlugins(char const *)"},
    Candidate{2, {}, Wrap<load_plugins_2>, "vx::core::LoadPlugins(char const *,char const *)"}};

const MethodEntry functions[] = {
    {"LoadPlugins", Dispatch<load_plugins>},
};

} // namespace

const NamespaceRecord plugin_functions{.name = "vx", .functions = functions};

} // namespace vx::binding

// The Lua class NavigationSystem: the scene system of the "Navigation" aspect, asked for paths in
// world space. Its configuration is a view that keeps the system's box alive.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/terrain_navigation_types.h"

namespace vx::binding {
namespace {

using core::NavigationSystem;

Pushed Config(const NavigationSystem &system, lua_State *L) { return PushOwnedMember(L, system.GetConfig()); }

using NavigationSystemClass = Class<NavigationSystem,
                                    Constructor<>,
                                    Method<"FindPathTo", &NavigationSystem::FindPathTo, Spell<4, "uint">, Defaults<0u>>,
                                    Method<"GetConfig", &Config>>;

} // namespace

ClassRecord &navigation_system_class = NavigationSystemClass::record;

} // namespace vx::binding

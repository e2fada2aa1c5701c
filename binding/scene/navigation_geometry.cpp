// The Lua classes NavigationGeometry, the navigation meshes built from one core geometry, and
// NavigationConfig, the layers to build. A geometry is made only by CreateNavigationGeometry; its
// configuration and box are views that keep the geometry's box alive. A configuration has no
// members: scripts make the default one or hand on one they were given.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/terrain_navigation_types.h"

namespace vx::binding {
namespace {

using core::NavigationConfig;
using core::NavigationGeometry;

Pushed Config(const NavigationGeometry &geometry, lua_State *L) { return PushOwnedMember(L, geometry.GetConfig()); }
Pushed Box(const NavigationGeometry &geometry, lua_State *L) { return PushOwnedMember(L, geometry.GetMinMax()); }

using NavigationGeometryClass = Class<NavigationGeometry, Method<"GetConfig", &Config>, Method<"GetMinMax", &Box>>;

using NavigationConfigClass = Class<NavigationConfig, Constructor<>>;

} // namespace

ClassRecord &navigation_geometry_class = NavigationGeometryClass::record;
ClassRecord &navigation_config_class = NavigationConfigClass::record;

} // namespace vx::binding

// The Lua class Navigation: a navigation geometry attached to a node or a scene, asked for paths
// in the geometry's own space. Its box holds one reference; the geometry crosses with a reference
// of its own both ways.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/terrain_navigation_types.h"

namespace vx::binding {
namespace {

using core::Navigation;
using core::NavigationGeometry;
using core::NavigationPath;

void SetGeometry(Navigation &navigation, NavigationGeometry *geometry) {
	navigation.SetGeometry(shared_ptr<NavigationGeometry>(geometry));
}
// Taking the component as the engine interface lists it, without const.
bool FindPathTo(Navigation &navigation, const Vector3 &from, const Vector3 &to, NavigationPath &path, uint32_t layer) {
	return navigation.FindPathTo(from, to, path, layer);
}

using NavigationClass = Class<Navigation,
                              Constructor<>,
                              Method<"SetGeometry", &SetGeometry>,
                              Method<"GetGeometry", &Navigation::GetGeometry>,
                              Method<"FindPathTo", &FindPathTo, Spell<4, "uint">, Defaults<0u>>>;

} // namespace

ClassRecord &navigation_class = NavigationClass::record;

} // namespace vx::binding

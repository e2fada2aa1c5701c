// The Lua class NavigationPath: the points of a walkable path, owned by Lua. Points cross as owned
// copies: a later query into the same path refills it, which would free a view into it.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/value_conversion.h"
#include "binding/scene/terrain_navigation_types.h"

namespace vx::binding {
namespace {

using core::NavigationPath;

Pushed Point(const NavigationPath &path, uint32_t index, lua_State *L) {
	if (index >= path.GetPointCount()) {
		PushErrorString(L,
		                "Error in vx::core::NavigationPath::GetPoint, index %f is not below the point count %f",
		                lua_Number(index),
		                lua_Number(path.GetPointCount()));
		RaiseTop(L);
	}
	PushVector3(L, path.GetPoint(index));
	return {1};
}

// A new table of owned copies, start first.
Pushed Points(const NavigationPath &path, lua_State *L) {
	const uint32_t count = path.GetPointCount();
	lua_createtable(L, int(count), 0);
	for (uint32_t i = 0; i < count; ++i) {
		PushVector3(L, path.GetPoint(i));
		lua_rawseti(L, -2, int(i + 1));
	}
	return {1};
}

using NavigationPathClass = Class<NavigationPath,
                                  Constructor<>,
                                  Method<"GetPointCount", &NavigationPath::GetPointCount>,
                                  Method<"GetPoint", &Point, Spell<1, "uint">>,
                                  Method<"GetPoints", &Points>>;

} // namespace

ClassRecord &navigation_path_class = NavigationPathClass::record;

} // namespace vx::binding

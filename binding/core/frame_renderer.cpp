// The module functions that find the frame renderers of the loaded plug-ins.
#include "binding/core/core_types.h"
#include "binding/frame_renderer_source.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/results.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {
namespace {

// The box holds one reference of its own, released when it is collected.
core::IFrameRenderer *Find(const char *plugin_name) { return FindFrameRenderer(plugin_name); }

// The plug-in names at keys 1 to n, in registration order.
Pushed Names(lua_State *L) {
	const vector<string> names = FrameRendererNames();
	lua_createtable(L, int(names.size()), 0);
	int key = 0;
	for (const string &name : names) {
		lua_pushlstring(L, name.text(), name.size());
		lua_rawseti(L, -2, ++key);
	}
	return {1};
}

using PartMembers = NamespaceMembers<Function<"vx::core::GetFrameRenderer", &Find>,
                                     Function<"vx::core::GetAvailableFrameRenderers", &Names>>;

} // namespace

const NamespaceRecord frame_renderer_functions{.name = "vx", .functions = PartMembers::functions};

} // namespace vx::binding

// The Lua class IFrameRenderer (a frame renderer a plug-in provides) and the module functions that
// find the loaded ones.
#include "binding/core/core_types.h"
#include "binding/frame_renderer_source.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/results.h"

namespace vx::binding {
namespace {

using FrameRendererClass = Class<core::IFrameRenderer>;

// The box holds one reference of its own, released when it is collected.
core::IFrameRenderer* Find(const char* plugin_name) { return FindFrameRenderer(plugin_name); }

// The plug-in names at keys 1 to n, in registration order.
Pushed Names(lua_State* L) {
	const vector<string> names = FrameRendererNames();
	lua_createtable(L, int(names.size()), 0);
	int key = 0;
	for (const string& name : names) {
		lua_pushlstring(L, name.text(), name.size());
		lua_rawseti(L, -2, ++key);
	}
	return {1};
}

using Members = NamespaceMembers<
    Function<"vx::core::GetFrameRenderer", &Find>,
    Function<"vx::core::GetAvailableFrameRenderers", &Names>>;

} // namespace

ClassRecord& frame_renderer_class = FrameRendererClass::record;
const NamespaceRecord frame_renderer_functions{.name = "vx", .functions = Members::functions};

} // namespace vx::binding

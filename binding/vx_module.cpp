#include "binding/vx_module.h"

#include "binding/module_parts.h"
#include "binding/runtime/module.h"

#include <lua.hpp>

namespace vx::binding {
namespace {

const NamespaceRecord *const parts[] = {
    &io_part,       &plugin_functions, &foundation_part,    &math_part,         &window_part,
    &input_part,    &core_part,        &picture_part,       &document_part,     &reflection_part,
    &scene_part,    &mixer_part,       &render_system_part, &math_futures_part, &font_part,
    &renderer_part, &video_part,       &plus_part,          &geometry_part,     &render_geometry_part,
    &script_part,   &imgui_part,       &physics_part,
};

NamespaceRecord root{.name = "vx", .parts = parts};
ModuleTypes module_types{{}};
ModuleDefinition vx_module{module_types, root};

} // namespace
} // namespace vx::binding

extern "C" int luaopen_vx(lua_State *L) { return vx::binding::OpenModule(L, vx::binding::vx_module); }

namespace vx::script {

bool BindEngineModule(lua_State *L) {
	// The module's thousands of tables and functions are all live once built: collector steps
	// while building them would only walk them again and again. The state is a fresh one whose
	// collector runs, so it runs again afterwards.
	lua_gc(L, LUA_GCSTOP, 0);
	const int opened = luaopen_vx(L);
	lua_gc(L, LUA_GCRESTART, 0);
	if (opened != 1)
		return false;
	lua_pop(L, 1); // the namespace table is also the global "vx"
	return true;
}

} // namespace vx::script

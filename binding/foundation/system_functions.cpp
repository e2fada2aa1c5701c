// Module functions of the process: processor counts, sleeping, the clock text of a time, the
// version strings and the text test of the binding.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/lua_value.h"
#include "binding/runtime/results.h"
#include "engine/foundation/processor.h"
#include "engine/foundation/thread.h"
#include "engine/foundation/version.h"

#include <algorithm>

namespace vx::binding {
namespace {

// A negative count does not wait.
void SleepMs(int milliseconds) { ThreadSleep(std::max(milliseconds, 0)); }

string TimeText(const time &t) { return to_string(t); }

// The value's text (as Lua converts it) followed by "_suffixed"; values without a text give the
// suffix alone.
Pushed Suffixed(LuaValue value) {
	lua_State *L = value.L;
	size_t length = lua_objlen(L, value.index);
	const char *text = lua_isstring(L, value.index) ? lua_tolstring(L, value.index, &length) : nullptr;
	luaL_Buffer buffer;
	luaL_buffinit(L, &buffer);
	if (text)
		luaL_addlstring(&buffer, text, length);
	luaL_addstring(&buffer, "_suffixed");
	luaL_pushresult(&buffer);
	return {1};
}

using PartMembers = NamespaceMembers<Function<"Sleep", &SleepMs>,
                                     Function<"vx::get_system_thread_count", &get_system_thread_count>,
                                     Function<"vx::get_system_core_count", &get_system_core_count>,
                                     Function<"vx::UnitTestSuffixVXString", &Suffixed>,
                                     Function<"vx::to_string", &TimeText>,
                                     Function<"vx::get_version_string", &get_version_string>,
                                     Function<"vx::get_build_sha", &get_build_sha>>;

} // namespace

const NamespaceRecord system_functions{.name = "vx", .functions = PartMembers::functions};

} // namespace vx::binding

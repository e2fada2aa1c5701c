#pragma once

// A Lua state with the engine module as `vx`, for benchmarks that time chunks of Lua; any failing
// chunk ends the run.

#include <cstdlib>
#include <lua.hpp>
#include <string>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {

struct ModuleState {
	lua_State *L = luaL_newstate();
	ModuleState() {
		luaL_openlibs(L);
		luaopen_vx(L);
		lua_setglobal(L, "vx");
	}
	~ModuleState() { lua_close(L); }
	ModuleState(const ModuleState &) = delete;
	ModuleState &operator=(const ModuleState &) = delete;

	void Run(const std::string &code) {
		if (luaL_dostring(L, code.c_str()))
			std::abort();
	}
	// The chunk as a function kept on the stack.
	int Load(const std::string &code) {
		if (luaL_loadstring(L, code.c_str()))
			std::abort();
		return lua_gettop(L);
	}
	void Call(int function) {
		lua_pushvalue(L, function);
		if (lua_pcall(L, 0, 0, 0))
			std::abort();
	}
};

} // namespace bench

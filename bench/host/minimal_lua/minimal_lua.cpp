// The baseline of the start-up benchmark: a LuaJIT state with the standard libraries running an
// empty chunk.
#include <lua.hpp>

int main() {
	lua_State *L = luaL_newstate();
	if (!L)
		return 3;
	luaL_openlibs(L);
	const int status = luaL_dostring(L, "");
	lua_close(L);
	return status;
}

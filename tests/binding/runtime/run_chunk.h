#pragma once

#include <lua.hpp>

#include <string>

namespace vx::test {

// Runs a chunk named "test" in the state and empties its stack; returns the error text, or "ok".
inline std::string RunChunk(lua_State *L, const std::string &code) {
	std::string result = "ok";
	if (luaL_loadbuffer(L, code.data(), code.size(), "=test") || lua_pcall(L, 0, 0, 0))
		result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error without text)";
	lua_settop(L, 0);
	return result;
}

} // namespace vx::test

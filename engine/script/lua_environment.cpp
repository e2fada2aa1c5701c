#include "engine/script/lua_environment.h"

#include "engine/foundation/log.h"
#include "engine/foundation/string.h"
#include "engine/io/filesystem.h"
#include "engine/script/lua_vm.h"

#include <cstring>
#include <lua.hpp>

extern "C" int luaopen_socket_core(lua_State *L);
extern "C" int luaopen_mime_core(lua_State *L);

namespace vx::script {
namespace {

constexpr const char *kCorePackagePath = ";@core/lua/packages/?.lua";

string ReadEngineFile(const char *path) {
	io::Filesystem *filesystem = GetFilesystem();
	return filesystem && path ? filesystem->FileToString(path) : string();
}

void Preload(lua_State *L, lua_CFunction opener, const char *name) {
	lua_pushcfunction(L, opener);
	lua_call(L, 0, 1);
	lua_setfield(L, -2, name);
}

// Loads the file as a chunk named by its path; the chunk (or the compiler's message) is on top.
enum class Loaded { Missing, Chunk, Error };
Loaded LoadEngineFile(lua_State *L, const char *path) {
	const string text = ReadEngineFile(path);
	if (text.empty())
		return Loaded::Missing;
	const char *code = text.c_str();
	return luaL_loadbuffer(L, code, strlen(code), path) == 0 ? Loaded::Chunk : Loaded::Error;
}

} // namespace

void PrepareLuaEnvironment(lua_State *L) {
	luaL_openlibs(L);

	luaL_findtable(L, LUA_REGISTRYINDEX, "_LOADED", 1);
	Preload(L, luaopen_socket_core, "socket.core");
	Preload(L, luaopen_mime_core, "mime.core");
	lua_pop(L, 1);

	lua_pushcfunction(L, LuaPrint);
	lua_setglobal(L, "print");
	lua_pushcfunction(L, LuaDoFile);
	lua_setglobal(L, "dofile");

	lua_getglobal(L, "package");
	lua_getfield(L, -1, "path");
	lua_pushstring(L, kCorePackagePath);
	lua_concat(L, 2);
	lua_setfield(L, -2, "path");
	lua_getfield(L, -1, "loaders");
	lua_pushcfunction(L, LuaPackageLoader);
	lua_rawseti(L, -2, 3);
	lua_pop(L, 2);
}

int LuaPrint(lua_State *L) {
	const int count = lua_gettop(L);
	{
		string text;
		for (int i = 1; i <= count; ++i)
			if (lua_isstring(L, i))
				text += lua_tostring(L, i);
		LuaVM *machine = LuaVM::FromState(L);
		log(text.c_str() ? text.c_str() : "", machine ? machine->GetName() : nullptr);
	}
	return 0;
}

int LuaDoFile(lua_State *L) {
	const char *path = luaL_checkstring(L, 1);
	const Loaded loaded = LoadEngineFile(L, path);
	if (loaded == Loaded::Missing)
		return luaL_error(L, "file '%s' not found", path);
	if (loaded == Loaded::Error)
		return luaL_error(L, "failed to load '%s' buffer", path);
	if (lua_pcall(L, 0, 0, 0) != 0)
		return lua_error(L);
	return 0;
}

int LuaPackageLoader(lua_State *L) {
	const char *name = luaL_checkstring(L, 1);
	lua_getglobal(L, "package");
	lua_getfield(L, -1, "path");
	const char *templates = lua_tostring(L, -1);
	if (!templates)
		return 0;
	for (const char *begin = templates;;) {
		const char *end = strchr(begin, ';');
		if (!end)
			end = begin + strlen(begin);
		const char *mark = static_cast<const char *>(memchr(begin, '?', size_t(end - begin)));
		if (mark) {
			string path;
			path.assign(begin, mark);
			string rest;
			rest.assign(mark + 1, end);
			path += string(name);
			path += rest;
			if (LoadEngineFile(L, path.c_str()) != Loaded::Missing)
				return 1;
		}
		if (*end == 0)
			return 0;
		begin = end + 1;
	}
}

} // namespace vx::script

#include "engine/script/lua_environment.h"

#include "engine/foundation/log.h"
#include "engine/foundation/string.h"
#include "engine/io/filesystem.h"
#include "engine/script/lua_vm.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <lua.hpp>

extern "C" int luaopen_socket_core(lua_State *L);
extern "C" int luaopen_mime_core(lua_State *L);

namespace vx::script {

namespace {

// The registry key of a state's part in an os.exit, by its address; its value is one of these.
const char kExitRole = 0;
enum ExitRole : int { OwnExit = 0, HandsExitOn = 1, EndsTheRun = 2 };

ExitRole RoleOf(lua_State *L) {
	lua_pushlightuserdata(L, const_cast<char *>(&kExitRole));
	lua_rawget(L, LUA_REGISTRYINDEX);
	const auto role = ExitRole(lua_tointeger(L, -1));
	lua_pop(L, 1);
	return role;
}

void SetRole(lua_State *L, ExitRole role) {
	lua_pushlightuserdata(L, const_cast<char *>(&kExitRole));
	lua_pushinteger(L, role);
	lua_rawset(L, LUA_REGISTRYINDEX);
}

// The code handed over with a mark above its 32 bits; 0 for none. One word, so that the first
// request wins and a taker reads it whole.
std::atomic<uint64_t> handed_exit{0};
constexpr uint64_t kHanded = uint64_t(1) << 32;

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

// A library function that a machine under an execution-time limit may not call (it would let the
// script escape the limit); upvalue 1 is the original, upvalue 2 its name.
int RefusedUnderTimeLimit(lua_State *L) {
	LuaVM *machine = LuaVM::FromState(L);
	if (machine && machine->HasExecutionTimeLimit())
		return luaL_error(L, "%s is not available under an execution-time limit", lua_tostring(L, lua_upvalueindex(2)));
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
	return lua_gettop(L);
}

// Wraps the function under the name in the table on top of the stack, which is popped.
void GuardInTable(lua_State *L, const char *name, const char *shown) {
	if (lua_istable(L, -1)) {
		lua_getfield(L, -1, name);
		lua_pushstring(L, shown);
		lua_pushcclosure(L, RefusedUnderTimeLimit, 2);
		lua_setfield(L, -2, name);
	}
	lua_pop(L, 1);
}

// A null library means the globals.
void GuardUnderTimeLimit(lua_State *L, const char *library, const char *name, const char *shown) {
	if (library)
		lua_getglobal(L, library);
	else
		lua_pushvalue(L, LUA_GLOBALSINDEX);
	GuardInTable(L, name, shown);
}

// The script's error handler, upvalue 1, behind a guard: the stop of a chunk is raised from the
// count hook, where hooks are off, so a handler run then could loop unstopped. It is skipped and
// the message passes unchanged.
int GuardedErrorHandler(lua_State *L) {
	LuaVM *machine = LuaVM::FromState(L);
	if (machine && machine->IsStopping())
		return 1;
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, 1);
	return 1;
}

// xpcall(f, handler, ...) with the handler guarded; upvalue 1 is the library's xpcall.
int GuardedXpcall(lua_State *L) {
	luaL_checkany(L, 2);
	const int count = lua_gettop(L);
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_pushvalue(L, 1);
	lua_pushvalue(L, 2);
	lua_pushcclosure(L, GuardedErrorHandler, 1);
	for (int i = 3; i <= count; ++i)
		lua_pushvalue(L, i);
	lua_call(L, count, LUA_MULTRET);
	return lua_gettop(L) - count;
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
	lua_getglobal(L, "os");
	lua_pushcfunction(L, LuaExit);
	lua_setfield(L, -2, "exit");
	lua_pop(L, 1);
	lua_getglobal(L, "xpcall");
	lua_pushcclosure(L, GuardedXpcall, 1);
	lua_setglobal(L, "xpcall");
	GuardUnderTimeLimit(L, "jit", "on", "jit.on");
	GuardUnderTimeLimit(L, "debug", "sethook", "debug.sethook");
	// Finalizers run with the hook off: one that loops would never be stopped.
	GuardUnderTimeLimit(L, nullptr, "newproxy", "newproxy");
	// The FFI calls into any C code and attaches finalizers, out of the hook's reach.
	lua_getglobal(L, "package");
	lua_getfield(L, -1, "preload");
	lua_remove(L, -2);
	GuardInTable(L, "ffi", "ffi");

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
		log(text.text(), machine ? machine->GetName() : nullptr);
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

int LuaExit(lua_State *L) {
	int code = 0;
	if (lua_isboolean(L, 1))
		code = lua_toboolean(L, 1) ? 0 : 1;
	else
		code = static_cast<int>(luaL_optinteger(L, 1, 0));
	LuaVM *machine = LuaVM::FromState(L);
	if (!machine)
		return luaL_error(L, "os.exit: the state has no machine");
	if (RoleOf(L) == HandsExitOn) {
		uint64_t none = 0;
		handed_exit.compare_exchange_strong(none, kHanded | uint32_t(code));
	}
	machine->RequestExit(code);
	lua_pushstring(L, LuaVM::kExitMessage);
	return lua_error(L);
}

void HandExitOver(lua_State *L) { SetRole(L, HandsExitOn); }

void TakeExitsHandedOver(lua_State *L) { SetRole(L, EndsTheRun); }

bool TakeHandedExit(int &code) {
	const uint64_t handed = handed_exit.exchange(0);
	if (!(handed & kHanded))
		return false;
	code = int(uint32_t(handed));
	return true;
}

void EndRunWhenHandedExit(lua_State *L) {
	LuaVM *machine = LuaVM::FromState(L);
	int code = 0;
	if (!machine || RoleOf(L) != EndsTheRun || !TakeHandedExit(code))
		return;
	machine->RequestExit(code);
	lua_pushstring(L, LuaVM::kExitMessage);
	lua_error(L);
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

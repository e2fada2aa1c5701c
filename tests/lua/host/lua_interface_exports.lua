-- LuaJIT is linked into the program. Native code it loads (plug-ins, the FFI) must still find the
-- whole Lua C interface under its names, including the entry points the engine itself never
-- calls, and the process must hold one LuaJIT only: a second one, from the shared library, would
-- run its own copy of the functions on this state.
local ffi = require("ffi")
local mapped = require("support.mapped_libraries")

ffi.cdef [[
typedef struct lua_State lua_State;
typedef double lua_Number;
int lua_gettop(lua_State *L);
void lua_xmove(lua_State *from, lua_State *to, int n);
int lua_dump(lua_State *L, void *writer, void *data);
void *lua_getallocf(lua_State *L, void **ud);
void luaL_traceback(lua_State *L, lua_State *L1, const char *msg, int level);
int luaL_loadbufferx(lua_State *L, const char *buff, size_t sz, const char *name, const char *mode);
const lua_Number *lua_version(lua_State *L);
int luaJIT_setmode(lua_State *L, int idx, int mode);
void luaJIT_profile_stop(lua_State *L);
int luaopen_ffi(lua_State *L);
int luaopen_jit(lua_State *L);
]]

for _, name in ipairs({
	"lua_gettop", "lua_xmove", "lua_dump", "lua_getallocf", "luaL_traceback", "luaL_loadbufferx",
	"lua_version", "luaJIT_setmode", "luaJIT_profile_stop", "luaopen_ffi", "luaopen_jit",
}) do
	local found, entry = pcall(function() return ffi.C[name] end)
	assert(found, "the program does not export " .. name .. ": " .. tostring(entry))
	assert(entry ~= nil, name)
end

assert(not mapped.has("libluajit"), "LuaJIT's shared library is mapped into the process beside the linked one")

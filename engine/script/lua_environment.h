#pragma once

struct lua_State;

namespace vx::script {

// What every engine state gets on top of the standard libraries: the LuaSocket cores preloaded as
// "socket.core" and "mime.core", the engine's print and dofile, ";@core/lua/packages/?.lua" at the
// end of package.path, and the engine package loader in place of the native-library loader.
void PrepareLuaEnvironment(lua_State *L);

// print: the texts of its string and number arguments, joined, logged under the machine's name.
int LuaPrint(lua_State *L);
// dofile: runs a file read through the engine filesystem; returns no values.
int LuaDoFile(lua_State *L);
// The package loader: each package.path template with its first '?' replaced by the module name
// (dots kept), read through the engine filesystem.
int LuaPackageLoader(lua_State *L);

} // namespace vx::script

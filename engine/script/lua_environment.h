#pragma once

struct lua_State;

namespace vx::script {

// What every engine state gets on top of the standard libraries: the LuaSocket cores preloaded as
// "socket.core" and "mime.core", the engine's print, dofile and os.exit, xpcall whose handler
// cannot hold a stopped chunk, jit.on, debug.sethook and newproxy refused under an execution-time
// limit, ";@core/lua/packages/?.lua" at the
// end of package.path, and the engine package loader in place of the native-library loader.
void PrepareLuaEnvironment(lua_State *L);

// print: the texts of its string and number arguments, joined, logged under the machine's name.
int LuaPrint(lua_State *L);
// dofile: runs a file read through the engine filesystem; returns no values.
int LuaDoFile(lua_State *L);
// os.exit([code]): asks the machine to end the run with the code (true or none 0, false 1) and
// unwinds the running chunk; the program shuts the engine down and exits with it.
int LuaExit(lua_State *L);
// Marks the state as one that hands os.exit over: a scene script's, run by the frames that the
// run's own script drives. Its os.exit stops its chunk all the same and records the code for the
// run's machine; the first code recorded wins until taken.
void HandExitOver(lua_State *L);
// The code recorded, taken once; false when no state handed one over.
bool TakeHandedExit(int &code);
// Marks the state as the run's own: the one that ends the run with a code handed over.
void TakeExitsHandedOver(lua_State *L);
// When a code was handed over and L is the run's state: unwinds L's chunk as os.exit with that
// code does. Otherwise returns. Called where the run's script gets control back from the frames
// that run scene scripts; the run's end takes a code left over.
void EndRunWhenHandedExit(lua_State *L);
// The package loader: each package.path template with its first '?' replaced by the module name
// (dots kept), read through the engine filesystem.
int LuaPackageLoader(lua_State *L);

} // namespace vx::script

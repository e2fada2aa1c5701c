#pragma once

// The fixed error texts of the wrappers. Every error begins with the position of the Lua code
// that called the running function and is raised with lua_error; the raising functions never
// return.

#include "binding/runtime/type_info.h"

#include <lua.hpp>
#include <cstddef>

namespace vx::binding {

// Chunk name of the binding's own Lua code; its frames never count as the caller.
inline constexpr const char *kInternalChunkName = "=[vx binding]";

// The position of the code that called the running function ("chunk:line: "), looking through
// the binding's own frames in between; empty when that caller is a C function or unknown.
void PushCallerPosition(lua_State *L);

// Pushes the caller's position followed by the formatted message
// (lua_pushfstring's %s, %d, %f, %p, %c, %%).
void PushErrorString(lua_State *L, const char *format, ...);

[[noreturn]] void RaiseTop(lua_State *L);

// "Error in %s expected %d..%d args, got %d"
[[noreturn]] void RaiseCountError(lua_State *L, const char *name, int min, int max, int got);
// "Error in %s (arg %d), expected '%s' got '%s'" with the argument's type name.
[[noreturn]] void RaiseKindError(lua_State *L, const char *name, int arg, const char *expected);
// The same message naming the Lua symbol (plus suffix, such as "_get") and the wanted type's
// display name ("void*" without one).
[[noreturn]] void RaiseConversionError(lua_State *L, const char *symbol, const char *suffix, int arg,
                                       const TypeInfo *wanted);
// "number must not be negative"
[[noreturn]] void RaiseNegativeError(lua_State *L);
// "Error in %s, expected a %s at argument number %d\n" for untyped pointer arguments.
[[noreturn]] void RaiseUntypedPointerError(lua_State *L, const char *symbol, int arg);
// "Wrong arguments for overloaded function '...'" with one line for each of the `count` prototypes,
// written one after another, each ended by a zero.
[[noreturn]] void RaiseOverloadError(lua_State *L, const char *symbol, const char *prototypes, std::size_t count);

// The setter of every read-only variable: "This variable is immutable".
int SetImmutable(lua_State *L);

} // namespace vx::binding

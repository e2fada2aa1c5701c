#include "binding/runtime/errors.h"

#include "binding/runtime/module.h"
#include "binding/runtime/userdata_box.h"

#include <cstdarg>
#include <cstring>

namespace vx::binding {

// Frames looked through for the script's position above the binding's own C frames.
constexpr int kMaxCallerSearchLevels = 32;

void PushCallerPosition(lua_State *L) {
	// The frame that called the running function gives the position, as luaL_where(L, 1) would;
	// the binding's own frames in between (its Lua fast paths and the C metamethods that forward
	// to a wrapper) are looked through. When that caller is a C function of another library
	// (pcall, a host) there is no position.
	lua_Debug frame;
	for (int level = 1; level < kMaxCallerSearchLevels && lua_getstack(L, level, &frame); ++level) {
		lua_getinfo(L, "Slf", &frame);
		lua_CFunction function = lua_tocfunction(L, -1);
		lua_pop(L, 1);
		if (frame.source && std::strcmp(frame.source, kInternalChunkName) == 0)
			continue;
		if (function && IsRuntimeMetamethod(function))
			continue;
		if (frame.currentline > 0) {
			lua_pushfstring(L, "%s:%d: ", frame.short_src, frame.currentline);
			return;
		}
		break;
	}
	lua_pushliteral(L, "");
}

void PushErrorString(lua_State *L, const char *format, ...) {
	PushCallerPosition(L);
	va_list args;
	va_start(args, format);
	lua_pushvfstring(L, format, args);
	va_end(args);
	lua_concat(L, 2);
}

void RaiseTop(lua_State *L) {
	lua_error(L);
	__builtin_unreachable();
}

void RaiseCountError(lua_State *L, const char *name, int min, int max, int got) {
	PushErrorString(L, "Error in %s expected %d..%d args, got %d", name, min, max, got);
	RaiseTop(L);
}

void RaiseKindError(lua_State *L, const char *name, int arg, const char *expected) {
	PushErrorString(L, "Error in %s (arg %d), expected '%s' got '%s'", name, arg, expected, ArgumentTypeName(L, arg));
	RaiseTop(L);
}

void RaiseConversionError(lua_State *L, const char *symbol, const char *suffix, int arg, const TypeInfo *wanted) {
	const char *wanted_name = wanted && wanted->display_name ? wanted->display_name : "void*";
	PushErrorString(L, "Error in %s%s (arg %d), expected '%s' got '%s'", symbol, suffix, arg, wanted_name,
	                ArgumentTypeName(L, arg));
	RaiseTop(L);
}

void RaiseNegativeError(lua_State *L) {
	PushErrorString(L, "number must not be negative");
	RaiseTop(L);
}

void RaiseUntypedPointerError(lua_State *L, const char *symbol, int arg) {
	PushErrorString(L, "Error in %s, expected a %s at argument number %d\n", symbol, "void*", arg);
	RaiseTop(L);
}

void RaiseOverloadError(lua_State *L, const char *symbol, const char *prototypes, std::size_t count) {
	luaL_Buffer buffer;
	PushCallerPosition(L);
	luaL_buffinit(L, &buffer);
	luaL_addstring(&buffer, "Wrong arguments for overloaded function '");
	luaL_addstring(&buffer, symbol);
	luaL_addstring(&buffer, "'\n  Possible C/C++ prototypes are:\n");
	for (std::size_t i = 0; i < count; ++i, prototypes += std::strlen(prototypes) + 1) {
		luaL_addstring(&buffer, "    ");
		luaL_addstring(&buffer, prototypes);
		luaL_addstring(&buffer, "\n");
	}
	luaL_pushresult(&buffer);
	lua_concat(L, 2);
	RaiseTop(L);
}

int SetImmutable(lua_State *L) {
	lua_settop(L, 0);
	PushErrorString(L, "This variable is immutable");
	RaiseTop(L);
}

} // namespace vx::binding

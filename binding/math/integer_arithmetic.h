#pragma once

// Arithmetic of the wrappers over template instances of float and int: int operations wrap around
// on overflow as 32-bit machine integers do (the engine's C++ would have undefined behaviour) and
// an integer division that would trap raises a Lua error instead of stopping the process.

#include "binding/runtime/errors.h"

#include <cstdint>
#include <limits>
#include <lua.hpp>
#include <type_traits>

namespace vx::binding::arithmetic {

template <class T> T Plus(T a, T b) {
	if constexpr (std::is_integral_v<T>)
		return T(uint32_t(a) + uint32_t(b));
	else
		return a + b;
}
template <class T> T Minus(T a, T b) {
	if constexpr (std::is_integral_v<T>)
		return T(uint32_t(a) - uint32_t(b));
	else
		return a - b;
}
template <class T> T Times(T a, T b) {
	if constexpr (std::is_integral_v<T>)
		return T(uint32_t(a) * uint32_t(b));
	else
		return a * b;
}
template <class T> T Negated(T a) { return Minus(T(0), a); }

// Integer division truncating towards zero. The two divisions the processor traps on (by zero,
// and the smallest int by -1, whose quotient has no int) raise a Lua error instead.
template <class T> T Quotient(lua_State *L, T a, T b) {
	static_assert(std::is_integral_v<T>);
	if (b == 0) {
		PushErrorString(L, "integer division by zero");
		RaiseTop(L);
	}
	if (b == -1 && a == std::numeric_limits<T>::lowest()) {
		PushErrorString(L, "integer division overflow");
		RaiseTop(L);
	}
	return a / b;
}

} // namespace vx::binding::arithmetic

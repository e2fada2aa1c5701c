#pragma once

// Row and column accessors of the matrix classes with the index checked: the engine's accessors
// do not test it, so a script's index is refused here rather than reading or writing past the
// matrix.
#include "binding/runtime/errors.h"

#include <cstdint>

namespace vx::binding {

template <class P> struct MatrixOf;
template <class R, class M, class... A> struct MatrixOf<R (M::*)(A...) const> { using type = M; };
template <class R, class M, class... A> struct MatrixOf<R (M::*)(A...)> { using type = M; };

inline void CheckIndex(lua_State *L, uint32_t index, uint32_t last) {
	if (index > last) {
		PushErrorString(L, "index %f out of range 0..%d", lua_Number(index), int(last));
		RaiseTop(L);
	}
}
template <uint32_t Last, auto Get>
auto GetChecked(const typename MatrixOf<decltype(Get)>::type &m, uint32_t i, lua_State *L) {
	CheckIndex(L, i, Last);
	return (m.*Get)(int(i));
}
template <uint32_t Last, auto Set, class Value>
void SetChecked(typename MatrixOf<decltype(Set)>::type &m, uint32_t i, Value v, lua_State *L) {
	CheckIndex(L, i, Last);
	(m.*Set)(int(i), v);
}

} // namespace vx::binding

#pragma once

// Integer arrays for engine functions that take a pointer and a count. Reading fails by value:
// the reason is pushed (with the caller's position in front) and the wrapper raises it.
//   inline constexpr vb::Fn set_indices{"vx::Foo::SetIndices", "Foo_SetIndices",
//       [](vx::Foo& foo, const vb::IntArray& a) { foo.SetIndices(a.values.get(), a.count); },
//       "vx::Foo *", "int *"};

#include "binding/runtime/errors.h"
#include "binding/runtime/parameters.h"

#include <lua.hpp>
#include <memory>

namespace vx::binding {

// The elements 1, 2, ... of the table at idx up to the first nil, each passing the number test
// and truncated to int. Null, with "expected a table", "table appears to be empty" or "table
// must contain numbers" pushed, when it cannot be read.
std::unique_ptr<int[]> ReadIntArray(lua_State *L, int idx, int &count);

// A new table with the values at keys 1 to count.
void PushIntArray(lua_State *L, const int *values, int count);

struct IntArray {
	std::unique_ptr<int[]> values;
	int count = 0;
};

template <class P>
requires std::is_same_v<Bare<P>, IntArray>
struct Param<P> : ReaderDefaults {
	using Storage = IntArray;
	static bool Kind(lua_State *, int, Storage &) { return true; }
	static bool Convert(lua_State *L, int idx, Storage &s) {
		s.values = ReadIntArray(L, idx, s.count);
		if (!s.values)
			RaiseTop(L);
		return true;
	}
	static const IntArray &Get(Storage &s) { return s; }
};

} // namespace vx::binding

#pragma once

// Engine texts for functions that take any value as text without a type check: a string, or a
// number as its decimal text; any other value (nil, a table, a boolean) gives the empty text.
// The interface spells it as the engine string it stands for ("vx::string const &").
//   vb::Function<"vx::io::CleanPath", [](const vb::UncheckedText& t) { return vx::io::CleanPath(t.text); }>

#include "binding/runtime/parameters.h"
#include "binding/runtime/type_text.h"

#include <lua.hpp>

namespace vx::binding {

struct UncheckedText {
	vx::string text;
};

template <> struct TypeName<UncheckedText> : Named<"vx::string"> {};

template <class P>
requires std::is_same_v<Bare<P>, UncheckedText>
struct Param<P> : ReaderDefaults {
	using Storage = UncheckedText;
	static bool Kind(lua_State *, int, Storage &) { return true; }
	static void Read(lua_State *L, int idx, Storage &s) {
		if (!lua_isstring(L, idx))
			return;
		size_t length = 0;
		const char *text = lua_tolstring(L, idx, &length);
		s.text.assign(text, text + length);
	}
	static const UncheckedText &Get(Storage &s) { return s; }
};

} // namespace vx::binding

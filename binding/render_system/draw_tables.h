#pragma once

// The tables of points, colours, texture coordinates and scales that the drawing families of the
// render system and of its front take: one shorter than the count needs is refused, since the
// engine reads as many entries as the count says.

#include "engine/foundation/array.h"

#include <cstdint>
#include <lua.hpp>

namespace vx::binding::draw_tables {

// A table given for the call: absent when empty, refused when it holds fewer entries than needed.
template <class T> const T *Entries(lua_State *L, const char *symbol, int arg, const array<T> &table, uint64_t needed) {
	if (table.size() == 0)
		return nullptr;
	if (table.size() < needed)
		luaL_error(L,
		           "Error in %s (arg %d), the table holds %d entries but the count needs %f",
		           symbol,
		           arg,
		           int(table.size()),
		           double(needed));
	return table.data();
}
// Positions (argument 3) are never optional once something is to be drawn.
template <class T> const T *Positions(lua_State *L, const char *symbol, const array<T> &table, uint64_t needed) {
	if (table.size() < needed)
		luaL_error(L,
		           "Error in %s (arg %d), the table holds %d entries but the count needs %f",
		           symbol,
		           3,
		           int(table.size()),
		           double(needed));
	return table.size() ? table.data() : nullptr;
}

constexpr uint64_t Lines(uint32_t count) { return 2ull * count; }
constexpr uint64_t Triangles(uint32_t count) { return 3ull * count; }
constexpr uint64_t Sprites(uint32_t count) { return count; }

} // namespace vx::binding::draw_tables

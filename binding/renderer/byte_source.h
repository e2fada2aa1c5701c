#pragma once

// The bytes a script hands to the renderer through a raw data pointer ("void const *"): a
// BinaryBlob's data or a Picture's pixels, with their size, which bounds what may be read; nil for
// none. Any other object is refused: its memory has no size that a count could be checked against.

#include "binding/io/io_types.h"
#include "binding/picture/picture_types.h"
#include "binding/runtime/parameters.h"
#include "binding/runtime/type_text.h"

#include <cstdint>
#include <lua.hpp>

namespace vx::binding {

struct ByteSource {
	const void *data = nullptr;
	uint64_t size = 0;

	// Whether count bytes can be read from the source (nil reads none, and the renderer refuses a
	// count without data itself).
	bool Holds(uint64_t count) const { return !data || count <= size; }
};

template <> struct TypeName<ByteSource> : Named<"void const *"> {};
template <class P>
requires std::is_same_v<Bare<P>, ByteSource>
struct Param<P> : ReaderDefaults {
	static constexpr bool untyped = true;
	using Storage = ByteSource;
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_isuserdata(L, idx) || lua_isnil(L, idx); }
	static bool Convert(lua_State *L, int idx, Storage &s) {
		if (lua_isnil(L, idx))
			return true;
		void *object = nullptr;
		if (ConvertBox(L, idx, TypeOf<BinaryBlob>(), &object) && object) {
			const auto *blob = static_cast<const BinaryBlob *>(object);
			s = {blob->GetData(), blob->GetDataSize()};
			return true;
		}
		if (ConvertBox(L, idx, TypeOf<Picture>(), &object) && object) {
			const auto *picture = static_cast<const Picture *>(object);
			s = {picture->GetData(), picture->GetBufferSize()};
			return true;
		}
		return false;
	}
	static const Storage &Get(Storage &s) { return s; }
};

} // namespace vx::binding

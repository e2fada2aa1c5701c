#pragma once

// Engine values between Lua and the wrappers: copies read out of boxes, vectors and colours that
// may also be given as Lua tables of numbers, and new owned copies pushed to Lua.
//
// In a wrapper, a parameter that takes a vector or colour userdata or a table of numbers is
// declared with one of the argument types below; it passes to the engine as the plain value:
//   inline constexpr vb::Fn m3_translation{"vx::Matrix3::TranslationMatrix", "Matrix3_TranslationMatrix",
//       [](const vb::Vector3Arg& t) { return vx::Matrix3::TranslationMatrix(t); }, "vx::Vector3 const &"};
// Such an argument has no kind test; a value that is neither gives the conversion error naming
// the text of its type (Vector3ArgOf<"vx::Vector3 &"> and the like where the interface writes
// another one).

#include "binding/runtime/class_record.h"
#include "binding/runtime/destructors.h"
#include "binding/runtime/parameters.h"
#include "binding/runtime/type_text.h"
#include "binding/runtime/userdata_box.h"
#include "binding/runtime/value_types.h"

#include <lua.hpp>
#include <new>
#include <utility>

namespace vx::binding {

// A copy of the object of a box converting to T's class. False for nil, other values, other
// classes and boxes whose object is gone; the destination is then unchanged.
template <ValueClass T> bool ReadValue(lua_State *L, int idx, T &destination) {
	TypeInfo *type = ValueType<T>();
	void *object = nullptr;
	if (!type || !ConvertBox(L, idx, type, &object) || !object)
		return false;
	destination = *static_cast<const T *>(object);
	return true;
}

bool ReadVector2(lua_State *L, int idx, Vector2 &destination);
bool ReadColor(lua_State *L, int idx, Color &destination);
bool ReadMinMax(lua_State *L, int idx, MinMax &destination);
bool ReadVector3(lua_State *L, int idx, Vector3 &destination);
bool ReadVector4(lua_State *L, int idx, Vector4 &destination);
bool ReadMatrix4(lua_State *L, int idx, Matrix4 &destination);

// A box as above, or a table whose first values in traversal order are numbers (numeric strings
// pass): three or four for a colour (alpha 1 when three), exactly the first three for Vector3,
// three or four for Vector4 (w 1 when three). Further values are not looked at.
bool ReadColorArg(lua_State *L, int idx, Color &destination);
bool ReadVector3Arg(lua_State *L, int idx, Vector3 &destination);
bool ReadVector4Arg(lua_State *L, int idx, Vector4 &destination);

// A box of exactly the Vector3 class (no derived or equivalent type).
bool IsVector3(lua_State *L, int idx);

// The kind test of a text argument that may be null: a string, a number or nil.
bool IsStringOrNil(lua_State *L, int idx);

// Pushes a new copy owned by its box (inside the box for a plain value, see PushInlineValue, else
// on the heap). Pushes nil and answers false when no module binds the class with a destructor
// (nothing would ever free the copy) or the copy cannot be allocated.
// PushValueTaken moves the value into the box instead.
template <ValueClass T, class From> bool PushValueMade(lua_State *L, From &&value) {
	TypeInfo *type = ValueType<T>();
	ClassRecord *record = type ? type->class_record.load(std::memory_order_acquire) : nullptr;
	if constexpr (InlineValue<T>) {
		if (record && record->destructor == &DeleteValue<T>) {
			new (PushInlineBox(L, sizeof(T), type, false)) T(std::forward<From>(value));
			return true;
		}
	}
	T *copy = record && record->destructor ? new (std::nothrow) T(std::forward<From>(value)) : nullptr;
	if (!copy) {
		lua_pushnil(L);
		return false;
	}
	PushPointer(L, copy, type, 1);
	return true;
}
template <ValueClass T> bool PushValueCopy(lua_State *L, const T &value) { return PushValueMade<T>(L, value); }
template <ValueClass T> bool PushValueTaken(lua_State *L, T &&value) { return PushValueMade<T>(L, std::move(value)); }

bool PushVector2(lua_State *L, const Vector2 &value);
bool PushFrustumPlanes(lua_State *L, const FrustumPlanes &value);
bool PushVector3(lua_State *L, const Vector3 &value);
bool PushVector4(lua_State *L, const Vector4 &value);
bool PushBinaryBlob(lua_State *L, const BinaryBlob &value);
// Hands the blob's bytes to Lua without copying them.
bool PushBinaryBlob(lua_State *L, BinaryBlob &&value);
bool PushMatrix3(lua_State *L, const Matrix3 &value);
bool PushMatrix44(lua_State *L, const Matrix44 &value);

// Argument types taking a box or a table of numbers. Text is the type the conversion error names.
template <FixedString Text> struct Vector3ArgOf : Vector3 {
	using table_or_value_argument = void;
	static constexpr auto read = &ReadVector3Arg;
	static constexpr const char *text = Text.text;
};
template <FixedString Text> struct Vector4ArgOf : Vector4 {
	using table_or_value_argument = void;
	static constexpr auto read = &ReadVector4Arg;
	static constexpr const char *text = Text.text;
};
template <FixedString Text> struct ColorArgOf : Color {
	using table_or_value_argument = void;
	static constexpr auto read = &ReadColorArg;
	static constexpr const char *text = Text.text;
};
// Taken by value in a declared form, such an argument shows the text it was declared with.
template <FixedString Text> struct TypeName<Vector3ArgOf<Text>> : Named<Text> {};
template <FixedString Text> struct TypeName<Vector4ArgOf<Text>> : Named<Text> {};
template <FixedString Text> struct TypeName<ColorArgOf<Text>> : Named<Text> {};

using Vector3Arg = Vector3ArgOf<"vx::Vector3 const &">;
using Vector4Arg = Vector4ArgOf<"vx::Vector4 const &">;
using ColorArg = ColorArgOf<"vx::Color const &">;

template <class P>
requires requires { typename Bare<P>::table_or_value_argument; }
struct Param<P> : ReaderDefaults {
	using Storage = Bare<P>;
	static bool Kind(lua_State *, int, Storage &) { return true; }
	static bool Convert(lua_State *L, int idx, Storage &s) { return Storage::read(L, idx, s); }
	static Storage &Get(Storage &s) { return s; }
	// The wrapper names the wanted type's display name in a failed conversion; this record exists
	// only to carry the argument's own type text there.
	static const TypeInfo *Wanted() { return &declared; }
	static inline TypeInfo declared{"", Storage::text};
};

} // namespace vx::binding

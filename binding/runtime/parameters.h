#pragma once

// How a wrapper reads one C++ parameter from Lua, chosen by the parameter's C++ type. A reader
// runs in three passes over all arguments, in this order: the kind test of every argument, then
// the conversion of every object, then the reading of every value (where unsigned numbers are
// refused when negative). Nothing is converted before every kind test has passed.
//
// Each reader offers:
//   slots                 Lua arguments it takes (0 for the state itself)
//   Storage               what the wrapper keeps between the passes
//   Kind(L, idx, s)       the kind test (failure: the kind error naming the engine member); a
//                         number is taken here already, as the test reads it anyway
//   Convert(L, idx, s)    object conversion (failure: the conversion error naming the Lua symbol)
//   Read(L, idx, s)       value reading; may raise "number must not be negative"
//   Get(s)                the argument handed to the engine
//   Wanted()              the type named by a failed conversion
// Other readers (a vector given as a table, a table of values) are added by specialising Param for
// a parameter type of their own.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/userdata_box.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <lua.hpp>
#include <type_traits>

namespace vx::binding {

// Truncates toward zero; NaN gives 0 and values beyond the type's range saturate.
template <class T> T TruncateNumber(lua_Number value) {
	if (!(value == value))
		return T(0);
	using Limits = std::numeric_limits<T>;
	if (value <= static_cast<lua_Number>(Limits::lowest()))
		return Limits::lowest();
	if (value >= static_cast<lua_Number>(Limits::max()))
		return Limits::max();
	return static_cast<T>(value);
}

// Enumerations cross without a range test, so each one bound must have a fixed underlying type:
// then every value of that type is a valid enumerator value. (Only such an enumeration can be
// list-initialised from its underlying type.)
template <class E>
concept FixedEnum = std::is_enum_v<E> && requires {
	E{std::underlying_type_t<E>{}};
};

struct ReaderDefaults {
	static constexpr int slots = 1;
	static constexpr bool untyped = false;
	template <class S> static bool Convert(lua_State *, int, S &) { return true; }
	template <class S> static void Read(lua_State *, int, S &) {}
	static const TypeInfo *Wanted() { return nullptr; }
};

template <class P> struct Param { static_assert(sizeof(P) == 0, "no Lua reader for this parameter type"); };

// The state itself, for bodies that push their own results.
template <> struct Param<lua_State *> : ReaderDefaults {
	static constexpr int slots = 0;
	using Storage = lua_State *;
	static bool Kind(lua_State *, int, Storage &) { return true; }
	static void Read(lua_State *L, int, Storage &s) { s = L; }
	static lua_State *Get(Storage &s) { return s; }
};

template <class P>
requires std::is_same_v < Bare<P>,
bool > struct Param<P> : ReaderDefaults {
	using Storage = bool;
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_isboolean(L, idx); }
	static void Read(lua_State *L, int idx, Storage &s) { s = lua_toboolean(L, idx) != 0; }
	static bool Get(Storage &s) { return s; }
};

// A character crosses as the first byte of a string; nil gives 0.
template <class P>
requires std::is_same_v < Bare<P>,
char > struct Param<P> : ReaderDefaults {
	using Storage = char;
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_isstring(L, idx) || lua_isnil(L, idx); }
	static void Read(lua_State *L, int idx, Storage &s) {
		const char *text = lua_tostring(L, idx);
		s = text ? text[0] : 0;
	}
	static char Get(Storage &s) { return s; }
};

// float, double, signed integers and enumerations: the number test, truncation toward zero.
template <class P>
requires(std::is_floating_point_v<Bare<P>> ||
         (std::is_integral_v<Bare<P>> && std::is_signed_v<Bare<P>> && !std::is_same_v<Bare<P>, char>) ||
         std::is_enum_v<Bare<P>>) struct Param<P> : ReaderDefaults {
	using Storage = lua_Number;
	static bool Kind(lua_State *L, int idx, Storage &s) {
		s = lua_tonumber(L, idx);
		return s != 0 || lua_isnumber(L, idx);
	}
	static_assert(!std::is_enum_v<Bare<P>> || FixedEnum<Bare<P>>,
	              "a bound enumeration needs a fixed underlying type (enum E : int)");
	static Bare<P> Get(Storage &s) {
		using T = Bare<P>;
		if constexpr (std::is_floating_point_v<T>)
			return static_cast<T>(s);
		else if constexpr (std::is_enum_v<T>)
			return static_cast<T>(TruncateNumber<std::underlying_type_t<T>>(s));
		else
			return TruncateNumber<T>(s);
	}
};

// Unsigned integers refuse negative numbers and NaN.
template <class P>
requires(std::is_integral_v<Bare<P>> &&std::is_unsigned_v<Bare<P>> && !std::is_same_v<Bare<P>, bool>) struct Param<P>
    : ReaderDefaults {
	using Storage = lua_Number;
	static bool Kind(lua_State *L, int idx, Storage &s) {
		s = lua_tonumber(L, idx);
		return s != 0 || lua_isnumber(L, idx);
	}
	static void Read(lua_State *L, int, Storage &s) {
		if (!(s >= 0))
			RaiseNegativeError(L);
	}
	static Bare<P> Get(Storage &s) { return TruncateNumber<Bare<P>>(s); }
};

// A C text that may be null: a string, a number (as its text) or nil.
template <> struct Param<const char *> : ReaderDefaults {
	using Storage = const char *;
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_isstring(L, idx) || lua_isnil(L, idx); }
	static void Read(lua_State *L, int idx, Storage &s) { s = lua_isnil(L, idx) ? nullptr : lua_tostring(L, idx); }
	static const char *Get(Storage &s) { return s; }
};

// An engine string: a string or a number (as its text). Text crosses as Lua strings even though
// the string class is bound: only pointers to strings take and give its objects.
template <class P>
requires std::is_same_v<Bare<P>, vx::string>
struct Param<P> : ReaderDefaults {
	using Storage = vx::string;
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_isstring(L, idx); }
	static void Read(lua_State *L, int idx, Storage &s) {
		size_t length = 0;
		const char *text = lua_tolstring(L, idx, &length);
		s.assign(text, text + length);
	}
	static Storage &Get(Storage &s) { return s; }
};

// Untyped pointers: any box of the module (its object pointer, unchecked) or nil.
template <class P>
requires(std::is_pointer_v<P> &&std::is_void_v<std::remove_pointer_t<P>>) struct Param<P> : ReaderDefaults {
	static constexpr bool untyped = true;
	using Storage = void *;
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_isuserdata(L, idx) || lua_isnil(L, idx); }
	static bool Convert(lua_State *L, int idx, Storage &s) { return ConvertPointer(L, idx, &s, nullptr, 0) == 0; }
	static P Get(Storage &s) { return s; }
};

// An object taken by pointer: a box converting to the class, or nil (a null pointer).
template <class P>
requires(std::is_pointer_v<P> &&BoundClass<std::remove_pointer_t<P>>) struct Param<P> : ReaderDefaults {
	using Class = std::remove_cv_t<std::remove_pointer_t<P>>;
	// Between the passes the storage holds the userdata block, then the object.
	using Storage = void *;
	static bool Kind(lua_State *L, int idx, Storage &s) {
		s = lua_touserdata(L, idx);
		return s || lua_isuserdata(L, idx) || lua_isnil(L, idx);
	}
	static bool Convert(lua_State *L, int idx, Storage &s) {
		void *block = s;
		s = nullptr;
		if (!block && lua_isnil(L, idx))
			return true;
		return ConvertFound(L, idx, s, ToBoxInCall(L, idx, block));
	}
	// Convert with the caller's class metatable already read (see CallerClassMetatable).
	static bool ConvertIn(lua_State *L, int idx, Storage &s, const void *caller_metatable) {
		void *block = s;
		s = nullptr;
		if (!block && lua_isnil(L, idx))
			return true;
		return ConvertFound(L, idx, s, ToBoxInCall(L, idx, block, caller_metatable));
	}
	// Convert for an argument already known to be this box (found by an overload dispatcher).
	static bool ConvertFound(lua_State *L, int idx, Storage &s, UserdataBox *box) {
		s = nullptr;
		box = ConvertFoundBox(L, idx, box, Wanted(), &s);
		if constexpr (!std::is_const_v<std::remove_pointer_t<P>>)
			RefuseImmutable(L, box);
		return box != nullptr;
	}
	static P Get(Storage &s) { return static_cast<P>(s); }
	static const TypeInfo *Wanted() { return TypeOf<Class>(); }
};

// An object taken by reference or by value (the object of a method included): a box converting
// to the class; nil is refused by the kind test.
template <class P>
requires(!std::is_pointer_v<P> && BoundClass<Bare<P>> && !std::is_same_v<Bare<P>, vx::string>) struct Param<P>
    : ReaderDefaults {
	using Class = Bare<P>;
	// Between the passes the storage holds the userdata block, then the object.
	using Storage = void *;
	static bool Kind(lua_State *L, int idx, Storage &s) {
		s = lua_touserdata(L, idx);
		return s || lua_isuserdata(L, idx);
	}
	static bool Convert(lua_State *L, int idx, Storage &s) { return ConvertFound(L, idx, s, ToBoxInCall(L, idx, s)); }
	// Convert with the caller's class metatable already read (see CallerClassMetatable).
	static bool ConvertIn(lua_State *L, int idx, Storage &s, const void *caller_metatable) {
		return ConvertFound(L, idx, s, ToBoxInCall(L, idx, s, caller_metatable));
	}
	// Convert for an argument already known to be this box (found by an overload dispatcher).
	static bool ConvertFound(lua_State *L, int idx, Storage &s, UserdataBox *box) {
		s = nullptr;
		box = ConvertFoundBox(L, idx, box, Wanted(), &s);
		if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>)
			RefuseImmutable(L, box);
		return box && s != nullptr;
	}
	static Class &Get(Storage &s) { return *static_cast<Class *>(s); }
	static const TypeInfo *Wanted() { return TypeOf<Class>(); }
};

// A shared pointer argument: like a pointer; the engine gets its own reference.
template <class P>
requires requires {
	typename Bare<P>::element_type;
} && std::is_same_v<Bare<P>, vx::shared_ptr<typename Bare<P>::element_type>>
struct Param<P> : ReaderDefaults {
	using Class = std::remove_cv_t<typename Bare<P>::element_type>;
	using Storage = void *;
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_isuserdata(L, idx) || lua_isnil(L, idx); }
	static bool Convert(lua_State *L, int idx, Storage &s) { return ConvertPointer(L, idx, &s, Wanted(), 0) == 0; }
	static Bare<P> Get(Storage &s) { return Bare<P>(static_cast<Class *>(s)); }
	static const TypeInfo *Wanted() { return TypeOf<Class>(); }
};

// An output parameter: no Lua argument; the value is pushed as a further result after the call.
template <class P> struct OutParam : ReaderDefaults {
	static constexpr int slots = 0;
	using Storage = Bare<P>;
	static bool Kind(lua_State *, int, Storage &) { return true; }
	static Storage &Get(Storage &s) { return s; }
};

} // namespace vx::binding

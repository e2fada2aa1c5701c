#pragma once

// How a wrapper pushes a result, chosen by its C++ type and the wrapper's ownership rule:
//   numbers, booleans, one-character strings, C texts (nil when null), engine strings;
//   a bound class by value: a copy owned by the box, inside the box for a plain value of a class
//   bound with the plain destructor (see InlineValue), else on the heap;
//   a constructor's new object (Constructed): the same;
//   a bound class by pointer or reference: a shared object gets one reference held by the box,
//   anything else is pushed unowned (it lives elsewhere), unless the wrapper says Owned;
//   a shared pointer: the object with one reference held by the box;
//   a bound class by const pointer or reference: the box is marked immutable;
//   Pushed: the body pushed its results itself.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/destructors.h"
#include "binding/runtime/userdata_box.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"

#include <lua.hpp>
#include <new>
#include <type_traits>
#include <utility>

namespace vx::binding {

enum class Ownership {
	Auto,    // the rules above
	Owned,   // a returned pointer is handed to Lua (constructors, factories of plain objects)
	Unowned, // never owned, even for shared objects (singletons)
};

// The result of a body that pushed its own values.
struct Pushed {
	int count;
};

// The bound type and pointer under which an object is pushed. Specialised where the pushed type
// must be found from the object itself (the most derived class of a component).
template <class T> struct PushType {
	static TypeInfo *Of(const T *) { return TypeOf<T>(); }
};

// in_call: pushed by a wrapper's own call (see PushPointerInCall).
template <class T> void PushObject(lua_State *L, T *object, Ownership ownership, bool in_call = false) {
	using Class = std::remove_cv_t<T>;
	void *pointer = const_cast<Class *>(object);
	if (!object) {
		lua_pushnil(L);
		return;
	}
	TypeInfo *type = PushType<Class>::Of(object);
	// An object reached through a const pointer or reference (an engine constant) keeps its
	// identity but refuses every member that could change it.
	constexpr bool immutable = std::is_const_v<T>;
	if constexpr (std::is_base_of_v<shared_object, Class>) {
		if (ownership != Ownership::Unowned) {
			const_cast<Class *>(object)->add_ref();
			(in_call ? PushPointerInCall : PushPointer)(L, pointer, type, 1, immutable);
			return;
		}
	}
	(in_call ? PushPointerInCall : PushPointer)(L, pointer, type, ownership == Ownership::Owned ? 1 : 0, immutable);
}

// A plain value pushed as a new owned box holding it inline, when its class is bound with the
// plain destructor (any other destructor is kept: the value goes to the heap as before). False,
// nothing pushed, when it cannot.
template <class Class> bool PushInlineValue(lua_State *L, const Class &value, const ClassRecord *record) {
	if constexpr (InlineValue<Class>) {
		if (record && record->destructor == &DeleteValue<Class>) {
			new (PushInlineBox(L, sizeof(Class), PushType<Class>::Of(&value), true)) Class(value);
			return true;
		}
	}
	return false;
}

// A new object of a constructor: a plain value returned as one, so that its box may hold it
// (see Construct); Owned pushes it as the constructor's own object.
template <class T> struct Constructed {
	using Made = T;
	T value;
};

template <class R> struct Result { static_assert(sizeof(R) == 0, "no Lua pusher for this result type"); };

template <class R>
requires std::is_same_v<Bare<R>, Pushed>
struct Result<R> {
	static int Push(lua_State *, Pushed pushed, Ownership) { return pushed.count; }
};

template <class R>
requires std::is_same_v < Bare<R>,
bool > struct Result<R> {
	static int Push(lua_State *L, bool value, Ownership) {
		lua_pushboolean(L, value);
		return 1;
	}
};

template <class R>
requires std::is_same_v < Bare<R>,
char > struct Result<R> {
	static int Push(lua_State *L, char value, Ownership) {
		lua_pushlstring(L, &value, 1);
		return 1;
	}
};

template <class R>
requires((std::is_arithmetic_v<Bare<R>> && !std::is_same_v<Bare<R>, bool> && !std::is_same_v<Bare<R>, char>) ||
         std::is_enum_v<Bare<R>>) struct Result<R> {
	static int Push(lua_State *L, Bare<R> value, Ownership) {
		lua_pushnumber(L, static_cast<lua_Number>(value));
		return 1;
	}
};

template <class R>
requires(std::is_same_v<Bare<R>, const char *> || std::is_same_v<Bare<R>, char *>) struct Result<R> {
	static int Push(lua_State *L, const char *text, Ownership) {
		if (text)
			lua_pushstring(L, text);
		else
			lua_pushnil(L);
		return 1;
	}
};

template <class R>
requires std::is_same_v<Bare<R>, vx::string>
struct Result<R> {
	static int Push(lua_State *L, const vx::string &text, Ownership) {
		lua_pushlstring(L, text.text(), text.size());
		return 1;
	}
};

// By value: a new copy owned by the box. While no module binds the class with a destructor (its
// type is declared for the wrappers that take it, its own class is not bound yet) nothing could
// free the copy, so nil is pushed instead.
template <class R>
requires(!std::is_reference_v<R> && !std::is_pointer_v<R> && BoundClass<R> &&
         !std::is_same_v<Bare<R>, vx::string>) struct Result<R> {
	static int Push(lua_State *L, R value, Ownership ownership) {
		using Class = std::remove_cv_t<R>;
		const ClassRecord *record = TypeOf<Class>()->class_record.load(std::memory_order_acquire);
		if (!record || !record->destructor) {
			lua_pushnil(L);
			return 1;
		}
		if (ownership == Ownership::Unowned || !PushInlineValue<Class>(L, value, record))
			PushObject(L, new Class(std::move(value)),
			           ownership == Ownership::Unowned ? Ownership::Unowned : Ownership::Owned, true);
		return 1;
	}
};

template <class R>
requires requires { typename Bare<R>::Made; } && std::is_same_v<Bare<R>, Constructed<typename Bare<R>::Made>>
struct Result<R> {
	static int Push(lua_State *L, const Bare<R> &made, Ownership ownership) {
		using Class = typename Bare<R>::Made;
		const ClassRecord *record = TypeOf<Class>()->class_record.load(std::memory_order_acquire);
		if (ownership != Ownership::Owned || !PushInlineValue<Class>(L, made.value, record))
			PushObject(L, new Class(made.value), ownership, true);
		return 1;
	}
};

template <class R>
requires(std::is_pointer_v<R> &&BoundClass<std::remove_pointer_t<R>>) struct Result<R> {
	static int Push(lua_State *L, R object, Ownership ownership) {
		PushObject(L, object, ownership, true);
		return 1;
	}
};

template <class R>
requires(std::is_reference_v<R> &&BoundClass<Bare<R>> && !std::is_same_v<Bare<R>, vx::string>) struct Result<R> {
	static int Push(lua_State *L, R object, Ownership ownership) {
		PushObject(L, &object, ownership, true);
		return 1;
	}
};

template <class R>
requires requires {
	typename Bare<R>::element_type;
} && std::is_same_v<Bare<R>, vx::shared_ptr<typename Bare<R>::element_type>>
struct Result<R> {
	static int Push(lua_State *L, const Bare<R> &pointer, Ownership ownership) {
		PushObject(L, pointer.get(), ownership, true);
		return 1;
	}
};

} // namespace vx::binding

#pragma once

// The userdata that wraps an engine object, and the few operations every wrapper uses on it.
// A userdata counts as a box only when its metatable is one of the module's class metatables or
// its marker metatable for boxes without a class: the registry maps each of those tables to a
// private marker, out of reach of scripts. Any other userdata, light userdata included, is never
// read as one.

#include "binding/runtime/type_info.h"

#include <cstddef>
#include <cstdint>
#include <lua.hpp>
#include <type_traits>

namespace vx::binding {

// Two words, the object pointer and the type with the box's flags in its low bits: the smallest
// box that still knows its type. Every box a script makes is garbage the collector paces by its
// size, so each word here costs on every call that returns an object.
// A copy of a plain value (trivially copied and destroyed) may live in the userdata itself, right
// after these two words, instead of on the heap: then the pointer points there, and the object
// needs neither an allocation nor a destructor.
class UserdataBox {
public:
	void *pointer;

	UserdataBox(void *object, TypeInfo *type, bool own, bool immutable)
	    : pointer(object),
	      tagged_type_(reinterpret_cast<std::uintptr_t>(type) | (own ? kOwn : 0) | (immutable ? kImmutable : 0)) {}

	TypeInfo *Type() const { return reinterpret_cast<TypeInfo *>(tagged_type_ & ~kFlags); }
	// Lua owns the object and destroys it at collection.
	bool Owns() const { return tagged_type_ & kOwn; }
	void Disown() { tagged_type_ &= ~kOwn; }
	// One of the engine's constants: only const members may use the object.
	bool IsImmutable() const { return tagged_type_ & kImmutable; }
	// An object inside another box's object (its owner, kept alive).
	bool IsReference() const { return tagged_type_ & kReference; }
	void MarkReference() { tagged_type_ |= kReference; }
	// The object lives in the box's own userdata (no other pointer can point there).
	bool HoldsInline() const { return pointer == InlineStorage(); }
	const void *InlineStorage() const { return this + 1; }
	void *InlineStorage() { return this + 1; }

private:
	static constexpr std::uintptr_t kOwn = 1, kImmutable = 2, kReference = 4, kFlags = 7;
	static_assert(alignof(TypeInfo) > kFlags, "the flags live in the alignment bits of the type");
	std::uintptr_t tagged_type_;
};
static_assert(sizeof(UserdataBox) == 2 * sizeof(void *));

// The object of a box: null once it is destroyed, or once the owner of a member reference was
// destroyed (a "__gc" called by hand while the reference lives).
void *ReferencedObject(lua_State *L, int idx, const UserdataBox *box);
inline void *BoxObject(lua_State *L, int idx, const UserdataBox *box) {
	return box->IsReference() ? ReferencedObject(L, idx, box) : box->pointer;
}

// Flag of ConvertPointer: hand the object to the engine (the box no longer owns it). A box holding
// its object inline cannot hand it over: the memory is the collector's.
inline constexpr int kDisown = 1;

// Registry and metatable keys private to the binding.
extern const char kBoxMarkerKey;
extern const char kMarkerMetatableKey;

// The functions the runtime registers for a class (its methods, attributes, operators, statics,
// constructor and "__gc") are closures over the class's metatable and record, in these upvalues.
// Inside such a function a box of that class is known by one comparison of metatables, and a new
// box of it gets its metatable without a registry lookup. Outside a C function the upvalue slots
// mean nothing: only code reached from a wrapper's own call may use the "InCall" forms below.
inline constexpr int kClassMetatableUpvalue = 1;
inline constexpr int kClassRecordUpvalue = 2;

// The box at idx, or null when the value is not one of the module's boxes.
// (A light userdata has no metatable of its own, so the metatable test refuses it as well.)
inline UserdataBox *ToBox(lua_State *L, int idx) {
	void *block = lua_touserdata(L, idx);
	if (!block || !lua_getmetatable(L, idx))
		return nullptr;
	lua_rawget(L, LUA_REGISTRYINDEX);
	bool ours = lua_touserdata(L, -1) == &kBoxMarkerKey;
	lua_pop(L, 1);
	return ours ? static_cast<UserdataBox *>(block) : nullptr;
}

// ToBox inside a function registered for a class: the metatable of that class is trusted at
// once (it is the calling closure's own upvalue, out of reach of scripts); any other metatable
// is looked up in the registry.
// The block is the value's lua_touserdata, which the caller may already hold.
inline UserdataBox *ToBoxInCall(lua_State *L, int idx, void *block) {
	if (!block || !lua_getmetatable(L, idx))
		return nullptr;
	bool ours = lua_rawequal(L, -1, lua_upvalueindex(kClassMetatableUpvalue)) != 0;
	if (!ours) {
		lua_rawget(L, LUA_REGISTRYINDEX);
		ours = lua_touserdata(L, -1) == &kBoxMarkerKey;
	}
	lua_pop(L, 1);
	return ours ? static_cast<UserdataBox *>(block) : nullptr;
}

inline UserdataBox *ToBoxInCall(lua_State *L, int idx) { return ToBoxInCall(L, idx, lua_touserdata(L, idx)); }

// The class metatable of the calling closure, as an address to compare with (null in a function
// registered for no class). Read once by a wrapper with several object arguments: comparing
// addresses is then cheaper than comparing with the upvalue for each argument.
inline const void *CallerClassMetatable(lua_State *L) {
	return lua_topointer(L, lua_upvalueindex(kClassMetatableUpvalue));
}

// ToBoxInCall with the caller's class metatable already read (CallerClassMetatable). Both tables
// are alive while compared (one is on the stack, the other an upvalue of the running function),
// so equal addresses are the same table.
inline UserdataBox *ToBoxInCall(lua_State *L, int idx, void *block, const void *caller_metatable) {
	if (!block || !lua_getmetatable(L, idx))
		return nullptr;
	bool ours = caller_metatable && lua_topointer(L, -1) == caller_metatable;
	if (!ours) {
		lua_rawget(L, LUA_REGISTRYINDEX);
		ours = lua_touserdata(L, -1) == &kBoxMarkerKey;
	}
	lua_pop(L, 1);
	return ours ? static_cast<UserdataBox *>(block) : nullptr;
}

// Marks the table at idx as a metatable of boxes.
void MarkBoxMetatable(lua_State *L, int idx);

// The object of a box converting to wanted, in *out; shared by both ways of finding the box.
[[gnu::always_inline]] inline UserdataBox *ConvertFoundBox(lua_State *L, int idx, UserdataBox *box,
                                                           const TypeInfo *wanted, void **out) {
	if (!box)
		return nullptr;
	if (box->Type() == wanted) {
		*out = BoxObject(L, idx, box);
		return box;
	}
	const CastInfo *cast = FindCast(wanted, box->Type());
	if (!cast)
		return nullptr;
	void *object = BoxObject(L, idx, box);
	*out = object ? ApplyCast(cast, object) : nullptr;
	return box;
}

// The box whose object converts to wanted, with that object in *out (the hot path of object
// arguments); null for any other value, nil included.
inline UserdataBox *ConvertBox(lua_State *L, int idx, const TypeInfo *wanted, void **out) {
	return ConvertFoundBox(L, idx, ToBox(L, idx), wanted, out);
}
// In a function registered for a class, with the value's lua_touserdata already at hand.
inline UserdataBox *ConvertBoxInCall(lua_State *L, int idx, void *block, const TypeInfo *wanted, void **out) {
	return ConvertFoundBox(L, idx, ToBoxInCall(L, idx, block), wanted, out);
}

// Raises "This variable is immutable" when the box holds an engine constant: the guard of every
// parameter through which the engine may change its object.
void RefuseImmutable(lua_State *L, const UserdataBox *box);

// Gives the userdata on top of the stack its class metatable (the marker metatable when the type
// has no class registered in this state).
void SetClassMetatable(lua_State *L, const TypeInfo *type);

// Pushes nil for a null pointer, else a new box with the type's metatable.
void PushPointer(lua_State *L, void *pointer, TypeInfo *type, int own, bool immutable = false);
// PushPointer from a function registered for a class: a box of that class takes the metatable
// from the calling closure.
void PushPointerInCall(lua_State *L, void *pointer, TypeInfo *type, int own, bool immutable = false);

// Objects that may live inside their box: copied and destroyed as plain bytes, and aligned no
// more strictly than the box's words (the userdata's own alignment).
template <class T>
concept InlineValue = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T> &&
                      alignof(T) <= alignof(UserdataBox);

// Pushes a new owned box with room for an object of `size` bytes inside it and answers that
// room, where the caller constructs the object at once (nothing may run in between). in_call:
// pushed by a wrapper's own call (see PushPointerInCall).
void *PushInlineBox(lua_State *L, std::size_t size, TypeInfo *type, bool in_call);

// Pushes a closure of a function registered for the class whose metatable is at `metatable`.
void PushClassFunction(lua_State *L, lua_CFunction function, int metatable, const ClassRecord *record);

// Pushes an unowned box of an object living inside the object boxed at owner_idx (an attribute
// of a class type): the new box keeps the owner alive and inherits its immutability.
void PushMemberReference(lua_State *L, void *pointer, TypeInfo *type, int owner_idx);

// 0 and the (cast) pointer on success, -1 when the value is neither nil nor a box converting to
// wanted. nil gives a null pointer. Without a wanted type the box's pointer is returned as is.
int ConvertPointer(lua_State *L, int idx, void **out, const TypeInfo *wanted, int flags);

// Hands the object of the box at idx to the engine for good (an engine object that takes over
// what it is given): the box forgets the object, so that the script's value can neither destroy it
// nor reach it once its new owner has deleted it. False, changing nothing, when the box does not
// own its object (someone else would delete it); true for nil and for a box already emptied.
bool SurrenderObject(lua_State *L, int idx);

// Lua's type name, or for a userdata the display name of its box's type
// ("userdata (unknown type)" when it is not a box or its type has no name).
const char *ArgumentTypeName(lua_State *L, int idx);

// "__gc" of every class metatable and "__disown" of every class's methods.
int CollectObject(lua_State *L);
int DisownObject(lua_State *L);

} // namespace vx::binding

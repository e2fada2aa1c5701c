#include "binding/runtime/userdata_box.h"

#include "binding/runtime/class_record.h"
#include "binding/runtime/class_registry.h"
#include "binding/runtime/errors.h"

#include <new>

namespace vx::binding {

const char kBoxMarkerKey = 0;
const char kMarkerMetatableKey = 0;

void MarkBoxMetatable(lua_State *L, int idx) {
	lua_pushvalue(L, idx);
	lua_pushlightuserdata(L, const_cast<char *>(&kBoxMarkerKey));
	lua_rawset(L, LUA_REGISTRYINDEX);
}

void SetClassMetatable(lua_State *L, const TypeInfo *type) {
	if (ClassRecord *record = type ? type->class_record.load(std::memory_order_acquire) : nullptr) {
		// Class metatables are also kept in the registry under their record's address: one raw
		// lookup instead of two by name.
		lua_pushlightuserdata(L, record);
		lua_rawget(L, LUA_REGISTRYINDEX);
		if (lua_istable(L, -1)) {
			lua_setmetatable(L, -2);
			return;
		}
		lua_pop(L, 1);
		// A state that opened another module binding the same class knows it by name only.
		GetClassRegistry(L);
		lua_getfield(L, -1, record->qualified_name);
		lua_remove(L, -2);
		if (lua_istable(L, -1)) {
			lua_setmetatable(L, -2);
			return;
		}
		lua_pop(L, 1);
	}
	lua_pushlightuserdata(L, const_cast<char *>(&kMarkerMetatableKey));
	lua_rawget(L, LUA_REGISTRYINDEX);
	if (lua_istable(L, -1))
		lua_setmetatable(L, -2);
	else
		lua_pop(L, 1);
}

namespace {

// Pushes a new box; false (and nil pushed) for a null pointer.
bool PushNewBox(lua_State *L, void *pointer, TypeInfo *type, int own, bool immutable) {
	if (!pointer) {
		lua_pushnil(L);
		return false;
	}
	new (lua_newuserdata(L, sizeof(UserdataBox))) UserdataBox(pointer, type, own != 0, immutable);
	return true;
}

// SetClassMetatable for a box pushed by a function registered for a class.
void SetClassMetatableInCall(lua_State *L, const TypeInfo *type) {
	const void *caller_class = lua_touserdata(L, lua_upvalueindex(kClassRecordUpvalue));
	if (caller_class && type && caller_class == type->class_record.load(std::memory_order_acquire)) {
		lua_pushvalue(L, lua_upvalueindex(kClassMetatableUpvalue));
		lua_setmetatable(L, -2);
		return;
	}
	SetClassMetatable(L, type);
}

} // namespace

void PushPointer(lua_State *L, void *pointer, TypeInfo *type, int own, bool immutable) {
	if (PushNewBox(L, pointer, type, own, immutable))
		SetClassMetatable(L, type);
}

void PushPointerInCall(lua_State *L, void *pointer, TypeInfo *type, int own, bool immutable) {
	if (PushNewBox(L, pointer, type, own, immutable))
		SetClassMetatableInCall(L, type);
}

void *PushInlineBox(lua_State *L, std::size_t size, TypeInfo *type, bool in_call) {
	auto *box = static_cast<UserdataBox *>(lua_newuserdata(L, sizeof(UserdataBox) + size));
	new (box) UserdataBox(box->InlineStorage(), type, true, false);
	if (in_call)
		SetClassMetatableInCall(L, type);
	else
		SetClassMetatable(L, type);
	return box->InlineStorage();
}

void PushClassFunction(lua_State *L, lua_CFunction function, int metatable, const ClassRecord *record) {
	if (metatable < 0 && metatable > LUA_REGISTRYINDEX)
		metatable = lua_gettop(L) + metatable + 1;
	lua_pushvalue(L, metatable);
	lua_pushlightuserdata(L, const_cast<ClassRecord *>(record));
	lua_pushcclosure(L, function, 2);
}

void PushMemberReference(lua_State *L, void *pointer, TypeInfo *type, int owner_idx) {
	if (owner_idx < 0)
		owner_idx = lua_gettop(L) + owner_idx + 1;
	const UserdataBox *owner = ToBox(L, owner_idx);
	PushPointer(L, pointer, type, 0, owner && owner->IsImmutable());
	if (!pointer || !owner)
		return;
	// The environment table of a userdata is reachable from it alone: the owner lives as long as
	// the reference does.
	lua_createtable(L, 1, 0);
	lua_pushvalue(L, owner_idx);
	lua_rawseti(L, -2, 1);
	lua_setfenv(L, -2);
	static_cast<UserdataBox *>(lua_touserdata(L, -1))->MarkReference();
}

void *ReferencedObject(lua_State *L, int idx, const UserdataBox *box) {
	lua_getfenv(L, idx);
	lua_rawgeti(L, -1, 1);
	const UserdataBox *owner = ToBox(L, -1);
	void *owner_object = owner ? BoxObject(L, lua_gettop(L), owner) : nullptr;
	lua_pop(L, 2);
	return owner_object ? box->pointer : nullptr;
}

void RefuseImmutable(lua_State *L, const UserdataBox *box) {
	if (box && box->IsImmutable()) {
		PushErrorString(L, "This variable is immutable");
		RaiseTop(L);
	}
}

int ConvertPointer(lua_State *L, int idx, void **out, const TypeInfo *wanted, int flags) {
	if (lua_isnil(L, idx)) {
		*out = nullptr;
		return 0;
	}
	UserdataBox *box = ToBox(L, idx);
	if (!box)
		return -1;
	void *pointer = BoxObject(L, idx, box);
	if (wanted) {
		const CastInfo *cast = FindCast(wanted, box->Type());
		if (!cast)
			return -1;
		if (pointer)
			pointer = ApplyCast(cast, pointer);
	}
	// Disowned only once the conversion succeeded: a refused argument keeps its owner.
	if (flags & kDisown) {
		if (box->HoldsInline())
			return -1;
		box->Disown();
	}
	*out = pointer;
	return 0;
}

bool SurrenderObject(lua_State *L, int idx) {
	UserdataBox *box = ToBox(L, idx);
	if (!box || !box->pointer)
		return true;
	if (!box->Owns() || box->IsReference() || box->HoldsInline())
		return false;
	box->Disown();
	box->pointer = nullptr;
	return true;
}

const char *ArgumentTypeName(lua_State *L, int idx) {
	if (lua_isuserdata(L, idx)) {
		UserdataBox *box = ToBox(L, idx);
		if (box && box->Type() && box->Type()->display_name)
			return box->Type()->display_name;
		return "userdata (unknown type)";
	}
	return lua_typename(L, lua_type(L, idx));
}

int CollectObject(lua_State *L) {
	UserdataBox *box = ToBoxInCall(L, 1);
	if (!box || !box->Owns() || !box->pointer)
		return 0;
	if (box->HoldsInline()) {
		// Nothing to destroy, the collector frees the memory; emptied all the same, so that a
		// "__gc" called by hand leaves the box as it leaves any other.
		box->pointer = nullptr;
		box->Disown();
		return 0;
	}
	ClassRecord *record = box->Type() ? box->Type()->class_record.load(std::memory_order_acquire) : nullptr;
	if (!record || !record->destructor)
		return 0;
	// Cleared first: a script calling "__gc" by hand must not destroy the object twice.
	void *pointer = box->pointer;
	box->pointer = nullptr;
	box->Disown();
	record->destructor(pointer);
	return 0;
}

int DisownObject(lua_State *L) {
	if (UserdataBox *box = ToBox(L, 1))
		box->Disown();
	return 0;
}

} // namespace vx::binding

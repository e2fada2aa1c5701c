/*
 * Moves values between Lua and the engine's reflected type values, and reads a box as an object of
 * a reflected type. Basic values are matched directly, while objects involve two type systems: the
 * binding's TypeInfo with its cast lists, and the registry's Type. Names link the two: "vx::Node"
 * in the registry is "vx::Node *" in the binding. Types found on the binding side are kept in one
 * process-wide cache.
 */
#include "binding/runtime/type_value_conversion.h"

#include "binding/runtime/type_info.h"
#include "binding/runtime/userdata_box.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"
#include "engine/reflection/enum_cast.h"
#include "engine/reflection/shared_ptr_accessor.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_factory.h"
#include "engine/reflection/type_name.h"
#include "engine/reflection/type_registry.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace vx::script {
namespace {

using binding::TypeInfo;

// Caches of bound types, shared by every state of the process. Only found types are kept: a
// module opened later must still be found.
class BoundTypeCache {
public:
	// type_name must not be null, as it becomes a std::string key. The lock is released during the
	// search, so two threads may look for the same name at once; emplace then keeps the first
	// entry.
	TypeInfo *ByName(const char *type_name) {
		{
			std::lock_guard guard(lock);
			auto found = by_name.find(type_name);
			if (found != by_name.end())
				return found->second;
		}
		TypeInfo *type = Lookup(type_name);
		if (type) {
			std::lock_guard guard(lock);
			by_name.emplace(type_name, type);
		}
		return type;
	}

	TypeInfo *ByType(const Type *registered) {
		{
			std::lock_guard guard(lock);
			auto found = by_type.find(registered);
			if (found != by_type.end())
				return found->second;
		}
		TypeInfo *type = Lookup(registered->GetName());
		if (type) {
			std::lock_guard guard(lock);
			by_type.emplace(registered, type);
		}
		return type;
	}

	TypeInfo *SharedObject() {
		// A null result is stored too but does not stick: the next call reads null and searches
		// again.
		TypeInfo *type = shared_object_type.load(std::memory_order_acquire);
		if (!type) {
			type = binding::FindTypeInProcess("vx::shared_object *");
			shared_object_type.store(type, std::memory_order_release);
		}
		return type;
	}

private:
	// The bound pointer type of a registered type name.
	static TypeInfo *Lookup(const char *type_name) {
		if (!type_name)
			return nullptr;
		const std::string pointer_name = std::string(type_name) + " *";
		return binding::FindTypeInProcess(pointer_name.c_str());
	}

	std::mutex lock;
	std::map<std::string, TypeInfo *> by_name;
	std::map<const Type *, TypeInfo *> by_type;
	std::atomic<TypeInfo *> shared_object_type{nullptr};
};

BoundTypeCache &Cache() {
	static BoundTypeCache cache;
	return cache;
}

// Two records at different addresses count as one type when their names are equal.
bool IsType(const Type *type, const Type *basic) {
	return type == basic || (type && basic && std::strcmp(type->GetName(), basic->GetName()) == 0);
}

// The registered type name a box's display name stands for: the last spelling, without " *".
std::string RegisteredNameOf(const TypeInfo *type) {
	// For example, "vx::A *|vx::B *" is cut after the bar to "vx::B *", then loses its last two
	// characters and gives "vx::B".
	const char *display = text_or_empty(type->display_name);
	if (const char *bar = std::strrchr(display, '|'))
		display = bar + 1;
	std::string name(display);
	if (name.size() >= 2 && name.compare(name.size() - 2, 2, " *") == 0)
		name.resize(name.size() - 2);
	return name;
}

// The number as the engine sees it: through a float, then an int when nothing is lost.
void SetNumber(TypeValue &destination, double number) {
	const float f = static_cast<float>(number);
	// The range is tested first because converting an out-of-range float to int is undefined; NaN
	// fails the test and stays a float. 3.0 gives int 3 and 2.5 stays a float, while 16777217.0
	// rounds to the float 16777216 and gives that int.
	if (f >= -2147483648.0f && f < 2147483648.0f) {
		const int i = static_cast<int>(f);
		if (static_cast<float>(i) == f) {
			destination.Set(TypeOf<int>(), &i);
			return;
		}
	}
	destination.Set(TypeOf<float>(), &f);
}

} // namespace

bool LuaToTypeValue(lua_State *L, TypeValue &destination, int idx, const char *type_name) {
	switch (lua_type(L, idx)) {
	case LUA_TNIL: {
		static const TypeNone placeholder;
		destination.Set(TypeOf<TypeNone>(), &placeholder);
		return true;
	}
	case LUA_TBOOLEAN: {
		const bool value = lua_toboolean(L, idx) != 0;
		destination.Set(TypeOf<bool>(), &value);
		return true;
	}
	case LUA_TNUMBER: SetNumber(destination, lua_tonumber(L, idx)); return true;
	case LUA_TSTRING: {
		// Lua accepts a string such as "10" as a number, so it becomes int 10 and does not reach
		// the text case below.
		if (lua_isnumber(L, idx)) {
			SetNumber(destination, lua_tonumber(L, idx));
			return true;
		}
		const string text(lua_tostring(L, idx));
		destination.Set(TypeOf<string>(), &text);
		return true;
	}
	default: break;
	}

	binding::UserdataBox *box = binding::ToBox(L, idx);
	if (!box || !box->Type())
		return false;
	void *pointer = binding::BoxObject(L, idx, box);
	std::string registered_name;
	if (type_name) {
		TypeInfo *wanted = Cache().ByName(type_name);
		const binding::CastInfo *cast = wanted ? binding::FindCast(wanted, box->Type()) : nullptr;
		if (!cast)
			return false;
		// The converter is skipped for a box whose object is gone, so null stays null.
		if (pointer)
			pointer = binding::ApplyCast(cast, pointer);
		// After the cast the pointer addresses the wanted type, so the value carries that name and
		// not the box's own.
		registered_name = type_name;
	} else
		registered_name = RegisteredNameOf(box->Type());

	const Type *type = GetTypeRegistry().GetType(registered_name.c_str());
	destination.Set(type, pointer);
	// A bound class whose registered type cannot hold a value gives nothing usable.
	return !destination.IsEmpty();
}

bool TypeValueToLua(lua_State *L, const TypeValue &value) {
	const Type *type = value.GetType();
	if (!type)
		return false;
	void *data = value.GetData();
	if (IsType(type, TypeOf<TypeNone>())) {
		lua_pushnil(L);
		return true;
	}
	if (IsType(type, TypeOf<bool>())) {
		lua_pushboolean(L, *static_cast<const bool *>(data));
		return true;
	}
	if (IsType(type, TypeOf<int>())) {
		lua_pushinteger(L, *static_cast<const int *>(data));
		return true;
	}
	if (IsType(type, TypeOf<float>())) {
		lua_pushnumber(L, *static_cast<const float *>(data));
		return true;
	}
	if (IsType(type, TypeOf<string>())) {
		const char *text = static_cast<const string *>(data)->c_str();
		lua_pushstring(L, text_or_empty(text));
		return true;
	}
	if (type->IsEnum()) {
		EnumCast *cast = type->GetEnumCast();
		if (!cast)
			return false;
		lua_pushnumber(L, cast->ToInt(value));
		return true;
	}
	// Data and type are replaced together: everything below works on what the shared pointer
	// holds.
	if (SharedPtrAccessor *accessor = type->GetSharedPtrAccessor()) {
		data = accessor->Get(data);
		type = accessor->GetType();
		if (!type)
			return false;
	}

	// Looked up before the null test, so a null object of an unbound type returns false and pushes
	// no nil.
	TypeInfo *bound = Cache().ByType(type);
	if (!bound)
		return false;
	if (!data) {
		lua_pushnil(L);
		return true;
	}
	TypeInfo *shared = Cache().SharedObject();
	if (const binding::CastInfo *cast = shared ? binding::FindCast(shared, bound) : nullptr) {
		// Takes the reference that the new box will own. The cast pointer serves add_ref only; the
		// box gets the uncast one, which matches its bound type.
		static_cast<shared_object *>(binding::ApplyCast(cast, data))->add_ref();
		binding::PushPointer(L, data, bound, 1);
		return true;
	}
	ITypeFactory *factory = type->GetFactory();
	if (!factory)
		return false;
	// The box owns this copy, and the value's own object is left alone.
	void *copy = factory->New();
	factory->Copy(copy, data);
	binding::PushPointer(L, copy, bound, 1);
	return true;
}

void *BoxObjectAsType(lua_State *L, int idx, const Type *wanted) {
	binding::UserdataBox *box = binding::ToBox(L, idx);
	if (!box || !box->Type() || !wanted)
		return nullptr;
	void *pointer = binding::BoxObject(L, idx, box);
	// Relatedness is decided by the registry's inheritance here, not by the binding's cast lists
	// as in LuaToTypeValue.
	const Type *own = pointer ? GetTypeRegistry().FindType(RegisteredNameOf(box->Type()).c_str()) : nullptr;
	if (!own || !own->Inherits(wanted))
		return nullptr;
	return own->Cast(pointer, wanted);
}

} // namespace vx::script

#include "binding/runtime/most_derived_type.h"

#include "binding/runtime/userdata_box.h"
#include "engine/reflection/type.h"

#include <string>
#include <unordered_map>

namespace vx::binding {

// The bound classes are fixed once the module has opened, and registered types live as long as
// the process: each thread looks a type's class up once (the lookup compares names), and keeps
// the last answer in front, since pushes tend to come in runs of one type.
TypeInfo *BoundTypeOf(const Type *own_type) {
	thread_local const Type *last_type = nullptr;
	thread_local TypeInfo *last_bound = nullptr;
	if (own_type == last_type)
		return last_bound;
	thread_local std::unordered_map<const Type *, TypeInfo *> known;
	auto found = known.find(own_type);
	TypeInfo *bound;
	if (found != known.end()) {
		bound = found->second;
	} else {
		const std::string pointer_name = std::string(own_type->GetName()) + " *";
		bound = FindTypeInProcess(pointer_name.c_str());
		known.emplace(own_type, bound);
	}
	last_type = own_type;
	last_bound = bound;
	return bound;
}

void *MostDerivedType(void *object, const Type *own_type, const Type *base_type, TypeInfo **out) {
	*out = nullptr;
	if (!own_type)
		return object;
	// Engine classes derive singly, with the base first: the cast keeps the address.
	void *pointer = own_type->Cast(object, base_type);
	if (!pointer)
		pointer = object;
	*out = BoundTypeOf(own_type);
	return pointer;
}

bool PushMostDerived(lua_State *L, void *object, const Type *own_type, const Type *base_type, TypeInfo *fallback,
                     int own) {
	if (!object) {
		lua_pushnil(L);
		return false;
	}
	TypeInfo *bound = nullptr;
	void *pointer = MostDerivedType(object, own_type, base_type, &bound);
	PushPointer(L, pointer, bound ? bound : fallback, own);
	return true;
}

} // namespace vx::binding

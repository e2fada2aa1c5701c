#include "binding/runtime/most_derived_type.h"

#include "binding/runtime/userdata_box.h"
#include "engine/reflection/type.h"

#include <string>

namespace vx::binding {

void *MostDerivedType(void *object, const Type *own_type, const Type *base_type, TypeInfo **out) {
	*out = nullptr;
	if (!own_type)
		return object;
	// Engine classes derive singly, with the base first: the cast keeps the address.
	void *pointer = own_type->Cast(object, base_type);
	if (!pointer)
		pointer = object;
	const std::string pointer_name = std::string(own_type->GetName()) + " *";
	*out = FindTypeInProcess(pointer_name.c_str());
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

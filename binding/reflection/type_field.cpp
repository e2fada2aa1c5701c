// The Lua class TypeField: one field of a reflected type, read and written in an object of that
// type as a plain Lua value. Fields belong to their type and are never owned by a script.
#include "binding/reflection/reflection_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/lua_value.h"

namespace vx::binding {
namespace {

Type *GetType(const TypeField &field) { return Changeable(field.GetType()); }

// A copy of the field's value: changing the result never changes the object.
Pushed Get(const TypeField &field, const void *, lua_State *L) {
	const void *object = ObjectArgument(L, 2, field.GetOwner(), "TypeField_Get");
	return {PushTypeValue(L, field.Get(object), 2)};
}

// False, with the object unchanged, for a value of a type the field does not take.
bool Set(const TypeField &field, void *, LuaValue value) {
	void *object = ChangeableObjectArgument(value.L, 2, field.GetOwner(), "TypeField_Set");
	TypeValue converted;
	ReadTypeValue(value.L, value.index, converted);
	return field.Set(object, converted);
}

using TypeFieldClass = Class<TypeField,
                             Destructor<nullptr>,
                             Method<"GetType", &GetType>,
                             Method<"GetHint", &TypeField::GetHint>,
                             Method<"Get", &Get>,
                             Method<"Set", &Set>>;

} // namespace

ClassRecord &type_field_class = TypeFieldClass::record;

} // namespace vx::binding

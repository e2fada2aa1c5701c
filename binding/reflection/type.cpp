// The Lua class Type: one reflected type of the registry, its bases, fields and enumeration, and
// the access objects of a container or dictionary type. Types live as long as the process.
#include "binding/reflection/reflection_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/foundation/string.h"

#include <type_traits>

namespace vx::binding {
namespace {

using Index = Spell<1, "uint">;

// An empty name is the empty string, never nil.
const char *GetName(const Type &type) {
	const char *name = type.GetName();
	return text_or_empty(name);
}
TypeRegistry *GetRegistry(const Type &type) { return type.GetRegistry(); }
Type *GetBaseType(const Type &type, uint32_t index) { return Changeable(type.GetBaseType(index)); }
// A missing other type is no ancestor.
bool Inherits(const Type &type, const Type *other) { return other && type.Inherits(other); }
const char *GetFieldName(Type &type, uint32_t index) {
	const char *name = type.GetFieldName(index);
	return text_or_empty(name);
}
TypeField *FieldByName(const Type &type, const char *name) { return type.GetField(text_or_empty(name)); }
TypeField *FieldByIndex(const Type &type, uint32_t index) { return type.GetField(index); }

// The enumeration table crosses as a bare userdata holding its address: scripts can only hold it.
Pushed GetValues(const Type &type, lua_State *L) {
	*static_cast<const void **>(lua_newuserdata(L, sizeof(void *))) = &type.GetValues();
	return {1};
}

// The access objects work on an object of this very type; any other object is refused before the
// engine sees it. A type without the factory answers nil whatever the object.
template <bool (Type::*Has)() const, auto Make, FixedString Symbol, class Object>
Pushed MakeAccess(const Type &type, Object, lua_State *L) {
	using Made = std::remove_pointer_t<decltype((type.*Make)(Object{}))>;
	void *object = nullptr;
	if ((type.*Has)()) {
		if constexpr (std::is_const_v<std::remove_pointer_t<Object>>)
			object = ObjectArgument(L, 2, &type, Symbol.text);
		else
			object = ChangeableObjectArgument(L, 2, &type, Symbol.text);
	}
	Made *made = object ? (type.*Make)(static_cast<Object>(object)) : nullptr;
	return {PushAccessObject(L, made, TypeOf<Made>(), 2)};
}

using TypeClass =
    Class<Type,
          Destructor<nullptr>,
          Method<"GetRegistry", &GetRegistry>,
          Method<"GetName", &GetName>,
          Method<"GetSize", &Type::GetSize>,
          Method<"GetBaseTypeCount", &Type::GetBaseTypeCount>,
          Method<"GetBaseType", &GetBaseType, Index>,
          Method<"Inherits", &Inherits>,
          Method<"GetFieldCount", &Type::GetFieldCount>,
          Method<"GetFieldName", &GetFieldName, Index>,
          Overloads<"GetField", Form<&FieldByName, Otherwise>, Form<&FieldByIndex, Index, When<IsNumber(2)>>>,
          Method<"IsEnum", &Type::IsEnum>,
          Method<"GetValues", &GetValues>,
          Method<"IsContainer", &Type::IsContainer>,
          Method<"MakeContainerReadInterface",
                 &MakeAccess<&Type::IsContainer,
                             &Type::MakeContainerReadInterface,
                             "Type_MakeContainerReadInterface",
                             const void *>>,
          Method<"MakeContainerWriteInterface",
                 &MakeAccess<&Type::IsContainer,
                             &Type::MakeContainerWriteInterface,
                             "Type_MakeContainerWriteInterface",
                             void *>>,
          Method<"IsDictionary", &Type::IsDictionary>,
          Method<"MakeDictionaryReadInterface",
                 &MakeAccess<&Type::IsDictionary,
                             &Type::MakeDictionaryReadInterface,
                             "Type_MakeDictionaryReadInterface",
                             const void *>>,
          Method<"MakeDictionaryWriteInterface",
                 &MakeAccess<&Type::IsDictionary,
                             &Type::MakeDictionaryWriteInterface,
                             "Type_MakeDictionaryWriteInterface",
                             void *>>>;

} // namespace

ClassRecord &type_class = TypeClass::record;

} // namespace vx::binding

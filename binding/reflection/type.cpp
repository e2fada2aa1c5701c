// The Lua class Type: one reflected type of the registry, its bases, fields and enumeration, and
// the access objects of a container or dictionary type. Types live as long as the process.
#include "binding/reflection/reflection_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using Index = Spell<1, "uint">;

// An empty name is the empty string, never nil.
const char* GetName(const Type& type) {
	const char* name = type.GetName();
	return name ? name : "";
}
TypeRegistry* GetRegistry(const Type& type) { return type.GetRegistry(); }
Type* GetBaseType(const Type& type, uint32_t index) { return Changeable(type.GetBaseType(index)); }
// A missing other type is no ancestor.
bool Inherits(const Type& type, const Type* other) { return other && type.Inherits(other); }
const char* GetFieldName(Type& type, uint32_t index) {
	const char* name = type.GetFieldName(index);
	return name ? name : "";
}
TypeField* FieldByName(const Type& type, const char* name) { return type.GetField(name ? name : ""); }
TypeField* FieldByIndex(const Type& type, uint32_t index) { return type.GetField(index); }

// The enumeration table crosses as a bare userdata holding its address: scripts can only hold it.
Pushed GetValues(const Type& type, lua_State* L) {
	*static_cast<const void**>(lua_newuserdata(L, sizeof(void*))) = &type.GetValues();
	return {1};
}

// The access objects work on an object of this very type; any other object is refused before the
// engine sees it. A type without the factory answers nil whatever the object.
template <class Made> Pushed PushMade(lua_State* L, Made* made) {
	return {PushAccessObject(L, made, TypeOf<Made>(), 2)};
}
Pushed ContainerRead(const Type& type, const void*, lua_State* L) {
	if (!type.IsContainer())
		return PushMade<ContainerReadInterface>(L, nullptr);
	const void* object = ObjectArgument(L, 2, &type, "Type_MakeContainerReadInterface");
	return PushMade(L, type.MakeContainerReadInterface(object));
}
Pushed ContainerWrite(const Type& type, void*, lua_State* L) {
	if (!type.IsContainer())
		return PushMade<ContainerWriteInterface>(L, nullptr);
	void* object = ObjectArgument(L, 2, &type, "Type_MakeContainerWriteInterface");
	return PushMade(L, type.MakeContainerWriteInterface(object));
}
Pushed DictionaryRead(const Type& type, const void*, lua_State* L) {
	if (!type.IsDictionary())
		return PushMade<DictionaryReadInterface>(L, nullptr);
	const void* object = ObjectArgument(L, 2, &type, "Type_MakeDictionaryReadInterface");
	return PushMade(L, type.MakeDictionaryReadInterface(object));
}
Pushed DictionaryWrite(const Type& type, void*, lua_State* L) {
	if (!type.IsDictionary())
		return PushMade<DictionaryWriteInterface>(L, nullptr);
	void* object = ObjectArgument(L, 2, &type, "Type_MakeDictionaryWriteInterface");
	return PushMade(L, type.MakeDictionaryWriteInterface(object));
}

using TypeClass = Class<Type,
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
    Method<"MakeContainerReadInterface", &ContainerRead>,
    Method<"MakeContainerWriteInterface", &ContainerWrite>,
    Method<"IsDictionary", &Type::IsDictionary>,
    Method<"MakeDictionaryReadInterface", &DictionaryRead>,
    Method<"MakeDictionaryWriteInterface", &DictionaryWrite>>;

} // namespace

ClassRecord& type_class = TypeClass::record;

} // namespace vx::binding

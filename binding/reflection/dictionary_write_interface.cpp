// The Lua class DictionaryWriteInterface: clears one dictionary object and stores entries from
// plain Lua values. It keeps the dictionary's box alive and deletes itself when collected.
#include "binding/reflection/reflection_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/lua_value.h"
#include "binding/runtime/unchecked_text.h"

namespace vx::binding {
namespace {

using D = DictionaryWriteInterface;

Type *GetWrappedType(const D &dictionary) { return Changeable(dictionary.GetWrappedType()); }

bool Set(D &dictionary, const UncheckedText &key, LuaValue value) {
	TypeValue converted;
	ReadTypeValue(value.L, value.index, converted);
	return dictionary.Set(key.text, converted);
}

using DictionaryWriteInterfaceClass =
    Class<D, Method<"GetWrappedType", &GetWrappedType>, Method<"Clear", &D::Clear>, Method<"Set", &Set>>;

} // namespace

ClassRecord &dictionary_write_interface_class = DictionaryWriteInterfaceClass::record;

} // namespace vx::binding

// The Lua class DictionaryReadInterface: reads the entries of one dictionary object as plain Lua
// values. It keeps the dictionary's box alive and deletes itself when collected.
#include "binding/reflection/reflection_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/unchecked_text.h"

namespace vx::binding {
namespace {

using D = DictionaryReadInterface;

Type *GetWrappedType(const D &dictionary) { return Changeable(dictionary.GetWrappedType()); }

// An index past the end is refused rather than read.
string GetKey(const D &dictionary, uint32_t index, lua_State *L) {
	RefuseIndexPast(L, index, dictionary.GetSize(), "dictionary", "entries");
	return dictionary.GetKey(index);
}

Pushed GetValue(const D &dictionary, const UncheckedText &key, lua_State *L) {
	return {PushTypeValue(L, dictionary.GetValue(key.text), 2)};
}

using DictionaryReadInterfaceClass = Class<D,
                                           Method<"GetWrappedType", &GetWrappedType>,
                                           Method<"GetSize", &D::GetSize>,
                                           Method<"GetKey", &GetKey, Spell<1, "uint">>,
                                           Method<"GetValue", &GetValue>>;

} // namespace

ClassRecord &dictionary_read_interface_class = DictionaryReadInterfaceClass::record;

} // namespace vx::binding

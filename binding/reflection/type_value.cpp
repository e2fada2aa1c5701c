// The Lua class TypeValue: a value of any registered type, owned by its box.
#include "binding/reflection/reflection_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

Type *GetType(const TypeValue &value) { return Changeable(value.GetType()); }

using TypeValueClass = Class<TypeValue, Constructor<>, Method<"GetType", &GetType>, Method<"Clear", &TypeValue::Clear>>;

} // namespace

ClassRecord &type_value_class = TypeValueClass::record;

} // namespace vx::binding

#pragma once

// The bound types of the reflection area: the type registry, its types and fields, type-tagged
// values and the access objects of container and dictionary types.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "engine/reflection/container_interface.h"
#include "engine/reflection/dictionary_interface.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_value.h"

template <>
struct vx::binding::Bound<vx::TypeRegistry> : BoundAs<vx::TypeRegistry, "vx::TypeRegistry", "TypeRegistry"> {};
template <> struct vx::binding::Bound<vx::Type> : BoundAs<vx::Type, "vx::Type", "Type"> {};
template <> struct vx::binding::Bound<vx::TypeField> : BoundAs<vx::TypeField, "vx::TypeField", "TypeField"> {};
template <> struct vx::binding::Bound<vx::TypeValue> : BoundAs<vx::TypeValue, "vx::TypeValue", "TypeValue"> {};
template <>
struct vx::binding::Bound<vx::ContainerReadInterface>
    : BoundAs<vx::ContainerReadInterface, "vx::ContainerReadInterface", "ContainerReadInterface"> {};
template <>
struct vx::binding::Bound<vx::ContainerWriteInterface>
    : BoundAs<vx::ContainerWriteInterface, "vx::ContainerWriteInterface", "ContainerWriteInterface"> {};
template <>
struct vx::binding::Bound<vx::DictionaryReadInterface>
    : BoundAs<vx::DictionaryReadInterface, "vx::DictionaryReadInterface", "DictionaryReadInterface"> {};
template <>
struct vx::binding::Bound<vx::DictionaryWriteInterface>
    : BoundAs<vx::DictionaryWriteInterface, "vx::DictionaryWriteInterface", "DictionaryWriteInterface"> {};

namespace vx::binding {

extern ClassRecord &type_registry_class;
extern ClassRecord &type_class;
extern ClassRecord &type_field_class;
extern ClassRecord &type_value_class;
extern ClassRecord &container_read_interface_class;
extern ClassRecord &container_write_interface_class;
extern ClassRecord &dictionary_read_interface_class;
extern ClassRecord &dictionary_write_interface_class;

// The registry as the module function GetTypeRegistry gives it.
extern const NamespaceRecord type_registry_functions;

// Types and fields are the registry's, handed out as changeable objects: a box of a constant one
// would refuse the members the interface declares on a changeable object.
inline Type *Changeable(const Type *type) { return const_cast<Type *>(type); }

// The object argument of a member that works on an object of a registered type: the object of the
// box at idx as an object of that type. Raises the argument error naming symbol and "void*" for
// nil, values that are not boxes and boxes of a type that is not, or does not derive from, wanted.
// An object to be changed may not be an engine constant ("This variable is immutable").
void *ObjectArgument(lua_State *L, int idx, const Type *wanted, const char *symbol);
void *ChangeableObjectArgument(lua_State *L, int idx, const Type *wanted, const char *symbol);

// Pushes an access object made over the object of the box at owner_idx, owned by its own box,
// which keeps the owner's box alive and answers no object once the owner's object is gone.
// nil for a null object.
int PushAccessObject(lua_State *L, void *made, TypeInfo *type, int owner_idx);

// Raises "index 3 out of range: the container holds 3 elements" (with what is held, such as
// "elements") unless the index is below the size.
void RefuseIndexPast(lua_State *L, uint32_t index, uint32_t size, const char *container, const char *held);

// Pushes a value copied out of the engine; raises the value itself as the error when no Lua value
// stands for it (a type without a bound class).
int PushTypeValue(lua_State *L, const TypeValue &value, int error_idx);

// Converts the Lua value at idx; raises the value itself as the error when it has no engine value.
void ReadTypeValue(lua_State *L, int idx, TypeValue &value);

} // namespace vx::binding

// The Lua class ContainerReadInterface: reads the elements of one container object as plain Lua
// values. It keeps the container's box alive and deletes itself when collected.
#include "binding/reflection/reflection_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using C = ContainerReadInterface;

Type *GetWrappedType(const C &container) { return Changeable(container.GetWrappedType()); }

// An index past the end is refused rather than read.
Pushed Get(const C &container, uint32_t index, lua_State *L) {
	RefuseIndexPast(L, index, container.GetSize(), "container", "elements");
	return {PushTypeValue(L, container.Get(index), 2)};
}

using ContainerReadInterfaceClass = Class<C,
                                          Method<"GetWrappedType", &GetWrappedType>,
                                          Method<"GetSize", &C::GetSize>,
                                          Method<"Get", &Get, Spell<1, "uint">>>;

} // namespace

ClassRecord &container_read_interface_class = ContainerReadInterfaceClass::record;

} // namespace vx::binding

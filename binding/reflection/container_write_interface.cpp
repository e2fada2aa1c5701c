// The Lua class ContainerWriteInterface: sizes one container object and writes its elements from
// plain Lua values. It keeps the container's box alive and deletes itself when collected.
#include "binding/reflection/reflection_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/lua_value.h"
#include "engine/reflection/basic_types.h"

#include <algorithm>
#include <cstdint>

namespace vx::binding {
namespace {

using C = ContainerWriteInterface;

Type *GetWrappedType(const C &container) { return Changeable(container.GetWrappedType()); }

// A script sizes containers within what a process can hold at once: a larger count is refused
// (false) before the engine tries to allocate and construct every element.
constexpr uint64_t kMostScriptContainerBytes = uint64_t(1) << 30;
bool Reserve(C &container, uint32_t count) {
	const uint64_t element = std::max<uint64_t>(container.GetWrappedType()->GetSize(), 1);
	if (uint64_t(count) * element > kMostScriptContainerBytes)
		return false;
	return container.Reserve(count);
}

// An integral Lua number converts to an int value; stored into floats it is the float it stands for.
void WidenToFloat(TypeValue &value, const Type *element) {
	const Type *int_type = vx::TypeOf<int>();
	const Type *float_type = vx::TypeOf<float>();
	if (element != float_type || value.GetType() != int_type)
		return;
	const float widened = static_cast<float>(*value.Get<int>());
	value.Set(float_type, &widened);
}

// The engine refuses an index past the end and a value of another type than the element's; the
// script hears of it as an error instead of a silent no-op.
void Set(C &container, uint32_t index, LuaValue value) {
	TypeValue converted;
	ReadTypeValue(value.L, value.index, converted);
	WidenToFloat(converted, container.GetWrappedType());
	if (!container.Set(index, converted)) {
		const Type *type = converted.GetType();
		PushErrorString(value.L,
		                "cannot store a %s value at index %d of a container of %s",
		                type ? type->GetName() : "none",
		                int(index),
		                container.GetWrappedType()->GetName());
		RaiseTop(value.L);
	}
}

using ContainerWriteInterfaceClass = Class<C,
                                           Method<"GetWrappedType", &GetWrappedType>,
                                           Method<"Reserve", &Reserve, Spell<1, "uint">>,
                                           Method<"Set", &Set, Spell<1, "uint">>>;

} // namespace

ClassRecord &container_write_interface_class = ContainerWriteInterfaceClass::record;

} // namespace vx::binding

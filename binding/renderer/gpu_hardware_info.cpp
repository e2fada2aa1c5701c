// The Lua class GpuHardwareInfo: the names the graphics API gives its device.
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/errors.h"

namespace vx::binding {
namespace {

using H = gpu::HardwareInfo;

// A text field written only from a string object, as the record's own fields read: a plain Lua
// string is refused, and nil is refused as well rather than read as no text.
template <FixedString Name, auto Pointer> struct StringObjectAttribute {
	template <class T> struct For : declaration::Contribution {
		using Read = typename Attribute<Name, Pointer>::template For<T>;
		static constexpr Fn write{Read::member.name,
		                          Read::member.symbol,
		                          [](lua_State *L, T &self, const vx::string *value) {
			                          if (!value)
				                          RaiseKindError(L, Read::member.name, 2, "vx::string *");
			                          self.*Pointer = *value;
		                          },
		                          Read::member.object_text,
		                          "vx::string *"};
		static constexpr auto setter = write.with_suffix("_set");
		static constexpr std::array<AttributeEntry, 1> attributes{
		    AttributeEntry{stored<Name>, Read::attributes[0].getter, &Wrap<setter>}};
	};
};

using GpuHardwareInfoClass =
    Class<H, Constructor<>, StringObjectAttribute<"name", &H::name>, StringObjectAttribute<"vendor", &H::vendor>>;

} // namespace

ClassRecord &gpu_hardware_info_class = GpuHardwareInfoClass::record;

} // namespace vx::binding

#pragma once

// A Vector3 member of a value class as an attribute: read as a reference into its object (as
// every class member reads), written from a Vector3 or a table of three numbers.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"

namespace vx::binding {

template <FixedString Name, auto Pointer> struct Vector3Attribute {
	template <class T> struct For : declaration::Contribution {
		using Read = typename Attribute<Name, Pointer>::template For<T>;
		static constexpr Fn write{Read::member.name,
		                          Read::member.symbol,
		                          [](T &self, const Vector3ArgOf<"vx::Vector3 *"> &value) {
			                          self.*Pointer = static_cast<const Vector3 &>(value);
		                          },
		                          Read::member.object_text,
		                          "vx::Vector3 *"};
		static constexpr auto setter = write.with_suffix("_set");
		static constexpr std::array<AttributeEntry, 1> attributes{
		    AttributeEntry{stored<Name>, Read::attributes[0].getter, &Wrap<setter>}};
	};
};

} // namespace vx::binding

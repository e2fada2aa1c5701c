#pragma once

// A rotation order given by a script: the number truncated to an int, of which the low 8 bits are
// the order. The value is not compared with the defined orders; the engine takes any other value
// as the default order.

#include "binding/runtime/parameters.h"
#include "binding/runtime/type_text.h"
#include "engine/math/rotation_order.h"

#include <cstdint>

namespace vx::binding {

struct RotationOrderArg {
	math::RotationOrder order = math::RotationOrder_Default;
	operator math::RotationOrder() const { return order; }
};

inline constexpr RotationOrderArg kDefaultRotationOrder{math::RotationOrder_Default};

template <> struct TypeName<RotationOrderArg> : Named<"vx::math::RotationOrder"> {};

template <class P>
requires std::is_same_v<Bare<P>, RotationOrderArg>
struct Param<P> : ReaderDefaults {
	using Storage = lua_Number;
	static bool Kind(lua_State *L, int idx, Storage &s) {
		s = lua_tonumber(L, idx);
		return s != 0 || lua_isnumber(L, idx);
	}
	static RotationOrderArg Get(Storage &s) {
		return {
		    static_cast<math::RotationOrder>(static_cast<uint8_t>(static_cast<uint32_t>(TruncateNumber<int32_t>(s))))};
	}
};

} // namespace vx::binding

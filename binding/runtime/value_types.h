#pragma once

// The engine value classes that the conversions copy in and out of Lua. Each is found by the
// display name of its bound pointer type, once per process, so the conversions work with whichever
// module binds the class. Other bound classes are found through their Bound declaration.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/type_info.h"
#include "engine/foundation/binary_blob.h"
#include "engine/math/color.h"
#include "engine/math/frustum_planes.h"
#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"
#include "engine/math/matrix44.h"
#include "engine/math/min_max.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

#include <type_traits>

namespace vx::binding {

// Specialised for each value class known by name; the primary template means "not known".
template <class T> struct NamedValue {};

template <FixedString Display, FixedString Element> struct ValueName {
	static constexpr const char *display = Display.text; // the bound pointer type
	static constexpr const char *element = Element.text; // the class as table errors name it
	static inline CachedType type{Display.text};
};

template <> struct NamedValue<Vector2> : ValueName<"vx::Vector2 *", "Vector2"> {};
template <> struct NamedValue<Vector3> : ValueName<"vx::Vector3 *", "Vector3"> {};
template <> struct NamedValue<Vector4> : ValueName<"vx::Vector4 *", "Vector4"> {};
template <> struct NamedValue<Color> : ValueName<"vx::Color *", "Color"> {};
template <> struct NamedValue<MinMax> : ValueName<"vx::MinMax *", "MinMax"> {};
template <> struct NamedValue<Matrix3> : ValueName<"vx::Matrix3 *", "Matrix3"> {};
template <> struct NamedValue<Matrix4> : ValueName<"vx::Matrix4 *", "Matrix4"> {};
template <> struct NamedValue<Matrix44> : ValueName<"vx::Matrix44 *", "Matrix44"> {};
template <> struct NamedValue<FrustumPlanes> : ValueName<"vx::FrustumPlanes *", "FrustumPlanes"> {};
template <> struct NamedValue<BinaryBlob> : ValueName<"vx::BinaryBlob *", "BinaryBlob"> {};

template <class T>
concept KnownValue = requires {
	NamedValue<T>::display;
};

// A class whose objects cross as copies: known by name or bound, and copyable.
template <class T>
concept ValueClass = !std::is_pointer_v<T> && std::is_copy_constructible_v<T> && (KnownValue<T> || BoundClass<T>);

// The bound type of a value class; null while no module binds it.
template <ValueClass T> TypeInfo *ValueType() {
	if constexpr (KnownValue<T>)
		return NamedValue<T>::type.Get();
	else
		return TypeOf<T>();
}

} // namespace vx::binding

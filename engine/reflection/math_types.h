/*
 * Gives the math types, their arrays and two enumerations their registered names, and declares the
 * function that registers them. Each name comes from an overload of ReflectedTypeName chosen by a
 * TypeTag argument, which carries the type without needing a value of it. SerializationStartValue
 * uses the same tag dispatch to choose the object TDeserialize reads into. Code that asks for the
 * name or start value of one of these types has to see the overloads here first.
 */
#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/binary_blob.h"
#include "engine/math/axis.h"
#include "engine/math/color.h"
#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"
#include "engine/math/matrix44.h"
#include "engine/math/min_max.h"
#include "engine/math/oriented_box.h"
#include "engine/math/quaternion.h"
#include "engine/math/rotation_order.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/reflection/type_name.h"

namespace vx {

class TypeRegistry;

// These strings are data, not labels: SerializeClass names a base's scope after its type name and
// FindBase compares it exactly, so a changed string no longer matches scopes written before.
constexpr const char *ReflectedTypeName(TypeTag<BinaryBlob>) { return "vx::BinaryBlob"; }
constexpr const char *ReflectedTypeName(TypeTag<Color>) { return "vx::Color"; }
constexpr const char *ReflectedTypeName(TypeTag<Vector2>) { return "vx::Vector2"; }
constexpr const char *ReflectedTypeName(TypeTag<iVector2>) { return "vx::iVector2"; }
constexpr const char *ReflectedTypeName(TypeTag<Vector3>) { return "vx::Vector3"; }
constexpr const char *ReflectedTypeName(TypeTag<Vector4>) { return "vx::Vector4"; }
constexpr const char *ReflectedTypeName(TypeTag<Matrix3>) { return "vx::Matrix3"; }
constexpr const char *ReflectedTypeName(TypeTag<Matrix4>) { return "vx::Matrix4"; }
constexpr const char *ReflectedTypeName(TypeTag<Matrix44>) { return "vx::Matrix44"; }
constexpr const char *ReflectedTypeName(TypeTag<Quaternion>) { return "vx::Quaternion"; }
constexpr const char *ReflectedTypeName(TypeTag<MinMax>) { return "vx::MinMax"; }
constexpr const char *ReflectedTypeName(TypeTag<OBB>) { return "vx::OBB"; }

// The element's name is repeated inside the array's, so renaming one means changing both. These
// nine are the arrays RegisterMathTypes registers; MinMax and OBB have none.
constexpr const char *ReflectedTypeName(TypeTag<array<Color>>) { return "vx::array<vx::Color>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<Vector2>>) { return "vx::array<vx::Vector2>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<iVector2>>) { return "vx::array<vx::iVector2>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<Vector3>>) { return "vx::array<vx::Vector3>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<Vector4>>) { return "vx::array<vx::Vector4>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<Matrix3>>) { return "vx::array<vx::Matrix3>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<Matrix4>>) { return "vx::array<vx::Matrix4>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<Matrix44>>) { return "vx::array<vx::Matrix44>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<Quaternion>>) { return "vx::array<vx::Quaternion>"; }

namespace math {
// Declared in vx::math beside the enumerations, a namespace that argument-dependent lookup on a
// TypeTag of either one also searches.
constexpr const char *ReflectedTypeName(TypeTag<RotationOrder>) { return "vx::math::RotationOrder"; }
constexpr const char *ReflectedTypeName(TypeTag<Axis>) { return "vx::math::Axis"; }
} // namespace math

// A box read from a document starts at its field defaults (scale 1), so that a scale left out
// for being at its default reads back as that default.
inline OBB SerializationStartValue(TypeTag<OBB>) { return OBB(Vector3(0, 0, 0), Vector3(1, 1, 1)); }

// The math value types, their arrays and the rotation-order and axis enumerations: the third
// registration start-up runs, after the basic and array types.
void RegisterMathTypes(TypeRegistry &registry);

} // namespace vx

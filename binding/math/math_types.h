/*
 * Ties the C++ math types to their engine and Lua names, through specializations of Bound for
 * classes and TypeName for bare type names, and declares the records that the math wrappers
 * define. A wrapper such as matrix3.cpp builds its class from the C++ type and binds the matching
 * reference declared here to the class's record; math_part.cpp then gathers the records into one
 * namespace table. A specialization must stand before the first use of the template for its type,
 * because C++ does not allow one after the template has been instantiated for that type.
 */
#pragma once

// The bound types of the math area: each value class's engine name and Lua name, declared once for
// every wrapper that takes or gives one, whether or not its own class is bound yet.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "engine/math/color.h"
#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"
#include "engine/math/quaternion.h"
#include "engine/math/rotation_order.h"
#include "engine/math/point.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

// The two-component vectors are one template: the interface spells the instances.
template <> struct vx::binding::TypeName<vx::Vector2> : Named<"vx::tVector2< float >"> {};
template <> struct vx::binding::TypeName<vx::iVector2> : Named<"vx::tVector2< int >"> {};

// Vector2 is named by its template form here as well as in TypeName above, so the two texts have
// to change together. The fourth text accepts the alias and the template spelling of the pointer,
// split by a bar.
template <>
struct vx::binding::Bound<vx::Vector2>
    : BoundInstance<vx::Vector2, "vx::tVector2< float >", "Vector2", "vx::Vector2 *|vx::tVector2< float > *"> {};
template <>
struct vx::binding::Bound<vx::iVector2>
    : BoundInstance<vx::iVector2, "vx::tVector2< int >", "iVector2", "vx::iVector2 *|vx::tVector2< int > *"> {};
template <> struct vx::binding::Bound<vx::Vector3> : BoundAs<vx::Vector3, "vx::Vector3", "Vector3"> {};
template <> struct vx::binding::Bound<vx::Vector4> : BoundAs<vx::Vector4, "vx::Vector4", "Vector4"> {};
template <> struct vx::binding::Bound<vx::Color> : BoundAs<vx::Color, "vx::Color", "Color"> {};
template <> struct vx::binding::Bound<vx::Matrix3> : BoundAs<vx::Matrix3, "vx::Matrix3", "Matrix3"> {};
template <> struct vx::binding::Bound<vx::Matrix4> : BoundAs<vx::Matrix4, "vx::Matrix4", "Matrix4"> {};

// Matrix4, Color and Quaternion
template <> struct vx::binding::Bound<vx::Quaternion> : BoundAs<vx::Quaternion, "vx::Quaternion", "Quaternion"> {};
// The rotation order has a type name but no Bound entry: the matrix wrappers take it as an
// argument, and no class record is declared for it.
template <> struct vx::binding::TypeName<vx::math::RotationOrder> : Named<"vx::math::RotationOrder"> {};
// Points and rectangles: template instances, spelled by the interface in both ways.
template <>
struct vx::binding::Bound<vx::fPoint>
    : BoundInstance<vx::fPoint, "vx::Point< float >", "fPoint", "vx::Point< float > *|vx::fPoint *"> {};
template <>
struct vx::binding::Bound<vx::iPoint>
    : BoundInstance<vx::iPoint, "vx::Point< int >", "iPoint", "vx::iPoint *|vx::Point< int > *"> {};
// The template spelling comes first in the pointer text here, while iRect and iPoint begin with
// the alias, so the place in the list does not tell which spelling is which.
template <>
struct vx::binding::Bound<vx::fRect>
    : BoundInstance<vx::fRect, "vx::Rect< float >", "fRect", "vx::Rect< float > *|vx::fRect *"> {};
template <>
struct vx::binding::Bound<vx::iRect>
    : BoundInstance<vx::iRect, "vx::Rect< int >", "iRect", "vx::iRect *|vx::Rect< int > *"> {};

namespace vx::binding {

// These are references, so taking the address of one, as math_part.cpp does, gives the address of
// the record itself and not of a separate pointer variable.
extern ClassRecord &vector3_class;

// Matrix4, Color and Quaternion
extern ClassRecord &matrix4_class;
extern ClassRecord &color_class;
extern ClassRecord &quaternion_class;
// Two-component vectors, Vector4, points, rectangles and Matrix3.
extern ClassRecord &vector2_class;
extern ClassRecord &ivector2_class;
extern ClassRecord &vector4_class;
extern ClassRecord &fpoint_class;
extern ClassRecord &ipoint_class;
extern ClassRecord &frect_class;
extern ClassRecord &irect_class;
extern ClassRecord &matrix3_class;

} // namespace vx::binding

// Boxes, Matrix44, frusta, the oriented box, the math arrays and the noise generator.
#include "engine/foundation/array.h"
#include "engine/math/axis.h"
#include "engine/math/fast_noise.h"
#include "engine/math/frustum.h"
#include "engine/math/frustum_planes.h"
#include "engine/math/matrix44.h"
#include "engine/math/min_max.h"
#include "engine/math/oriented_box.h"

template <> struct vx::binding::Bound<vx::MinMax> : BoundAs<vx::MinMax, "vx::MinMax", "MinMax"> {};
template <> struct vx::binding::Bound<vx::Matrix44> : BoundAs<vx::Matrix44, "vx::Matrix44", "Matrix44"> {};
template <> struct vx::binding::Bound<vx::Frustum> : BoundAs<vx::Frustum, "vx::Frustum", "Frustum"> {};
template <>
struct vx::binding::Bound<vx::FrustumPlanes> : BoundAs<vx::FrustumPlanes, "vx::FrustumPlanes", "FrustumPlanes"> {};
template <> struct vx::binding::Bound<vx::OBB> : BoundAs<vx::OBB, "vx::OBB", "OBB"> {};
template <>
struct vx::binding::Bound<vx::array<vx::Color>>
    : BoundAs<vx::array<vx::Color>, "vx::array< vx::Color >", "ColorArray"> {};
// The element is spelled with the Vector2 alias, although Vector2 itself is named vx::tVector2<
// float >. The array's name is therefore written out in full and cannot be derived from the
// element's name.
template <>
struct vx::binding::Bound<vx::array<vx::Vector2>>
    : BoundAs<vx::array<vx::Vector2>, "vx::array< vx::Vector2 >", "Vector2Array"> {};
template <>
struct vx::binding::Bound<vx::array<vx::Vector3>>
    : BoundAs<vx::array<vx::Vector3>, "vx::array< vx::Vector3 >", "Vector3Array"> {};
template <>
struct vx::binding::Bound<vx::array<vx::Vector4>>
    : BoundAs<vx::array<vx::Vector4>, "vx::array< vx::Vector4 >", "Vector4Array"> {};
template <>
struct vx::binding::Bound<vx::array<vx::Matrix4>>
    : BoundAs<vx::array<vx::Matrix4>, "vx::array< vx::Matrix4 >", "Matrix4Array"> {};
template <>
struct vx::binding::Bound<vx::array<vx::MinMax>>
    : BoundAs<vx::array<vx::MinMax>, "vx::array< vx::MinMax >", "MinMaxArray"> {};
// The axis parameters of MinMax do not rely on this name: those wrappers take an int, so that it
// can be range-checked, and spell the enum's name themselves.
template <> struct vx::binding::TypeName<vx::math::Axis> : Named<"vx::math::Axis"> {};
// The noise generator lives outside the engine's namespace in the interface.
template <> struct vx::binding::Bound<vx::FastNoise> : BoundAs<vx::FastNoise, "FastNoise", "FastNoise"> {};
// The nested types follow the class in dropping the vx:: prefix from the text, though the C++
// types do live in that namespace.
template <> struct vx::binding::TypeName<vx::FastNoise::NoiseType> : Named<"FastNoise::NoiseType"> {};
template <> struct vx::binding::TypeName<vx::FastNoise::Interp> : Named<"FastNoise::Interp"> {};
template <> struct vx::binding::TypeName<vx::FastNoise::FractalType> : Named<"FastNoise::FractalType"> {};
template <>
struct vx::binding::TypeName<vx::FastNoise::CellularDistanceFunction> : Named<"FastNoise::CellularDistanceFunction"> {};
template <> struct vx::binding::TypeName<vx::FastNoise::CellularReturnType> : Named<"FastNoise::CellularReturnType"> {};

namespace vx::binding {

extern ClassRecord &min_max_class;
extern ClassRecord &matrix44_class;
extern ClassRecord &frustum_class;
extern ClassRecord &frustum_planes_class;
extern ClassRecord &obb_class;
// math_part.cpp lists the entries 0 to 5 one by one. A seventh array type needs this size, the
// definition and that list changed together, or its class stays out of the namespace table.
extern ClassRecord *const math_array_classes[6];
extern ClassRecord &fast_noise_class;
// This is a namespace record and not a class record, so math_part.cpp links it through its parts
// and not through its class list.
extern const NamespaceRecord math_functions;

} // namespace vx::binding

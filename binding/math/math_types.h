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

template <> struct vx::binding::Bound<vx::Vector2>
    : BoundInstance<vx::Vector2, "vx::tVector2< float >", "Vector2", "vx::Vector2 *|vx::tVector2< float > *"> {};
template <> struct vx::binding::Bound<vx::iVector2>
    : BoundInstance<vx::iVector2, "vx::tVector2< int >", "iVector2", "vx::iVector2 *|vx::tVector2< int > *"> {};
template <> struct vx::binding::Bound<vx::Vector3> : BoundAs<vx::Vector3, "vx::Vector3", "Vector3"> {};
template <> struct vx::binding::Bound<vx::Vector4> : BoundAs<vx::Vector4, "vx::Vector4", "Vector4"> {};
template <> struct vx::binding::Bound<vx::Color> : BoundAs<vx::Color, "vx::Color", "Color"> {};
template <> struct vx::binding::Bound<vx::Matrix3> : BoundAs<vx::Matrix3, "vx::Matrix3", "Matrix3"> {};
template <> struct vx::binding::Bound<vx::Matrix4> : BoundAs<vx::Matrix4, "vx::Matrix4", "Matrix4"> {};

// Matrix4, Color and Quaternion
template <> struct vx::binding::Bound<vx::Quaternion> : BoundAs<vx::Quaternion, "vx::Quaternion", "Quaternion"> {};
template <> struct vx::binding::TypeName<vx::math::RotationOrder> : Named<"vx::math::RotationOrder"> {};
// Points and rectangles: template instances, spelled by the interface in both ways.
template <> struct vx::binding::Bound<vx::fPoint>
    : BoundInstance<vx::fPoint, "vx::Point< float >", "fPoint", "vx::Point< float > *|vx::fPoint *"> {};
template <> struct vx::binding::Bound<vx::iPoint>
    : BoundInstance<vx::iPoint, "vx::Point< int >", "iPoint", "vx::iPoint *|vx::Point< int > *"> {};
template <> struct vx::binding::Bound<vx::fRect>
    : BoundInstance<vx::fRect, "vx::Rect< float >", "fRect", "vx::Rect< float > *|vx::fRect *"> {};
template <> struct vx::binding::Bound<vx::iRect>
    : BoundInstance<vx::iRect, "vx::Rect< int >", "iRect", "vx::iRect *|vx::Rect< int > *"> {};

namespace vx::binding {

extern ClassRecord& vector3_class;

// Matrix4, Color and Quaternion
extern ClassRecord& matrix4_class;
extern ClassRecord& color_class;
extern ClassRecord& quaternion_class;
// Two-component vectors, Vector4, points, rectangles and Matrix3.
extern ClassRecord& vector2_class;
extern ClassRecord& ivector2_class;
extern ClassRecord& vector4_class;
extern ClassRecord& fpoint_class;
extern ClassRecord& ipoint_class;
extern ClassRecord& frect_class;
extern ClassRecord& irect_class;
extern ClassRecord& matrix3_class;

// Math functions outside the classes, installed with the classes.
extern const NamespaceRecord math_functions;

} // namespace vx::binding

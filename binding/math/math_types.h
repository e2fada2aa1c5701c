#pragma once

// The bound types of the math area: each value class's engine name and Lua name, declared once for
// every wrapper that takes or gives one, whether or not its own class is bound yet.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "engine/math/color.h"
#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

// The two-component vectors are one template: the interface spells the instances.
template <> struct vx::binding::TypeName<vx::Vector2> : Named<"vx::tVector2< float >"> {};
template <> struct vx::binding::TypeName<vx::iVector2> : Named<"vx::tVector2< int >"> {};

template <> struct vx::binding::Bound<vx::Vector2> : BoundAs<vx::Vector2, "vx::Vector2", "Vector2"> {};
template <> struct vx::binding::Bound<vx::iVector2> : BoundAs<vx::iVector2, "vx::iVector2", "iVector2"> {};
template <> struct vx::binding::Bound<vx::Vector3> : BoundAs<vx::Vector3, "vx::Vector3", "Vector3"> {};
template <> struct vx::binding::Bound<vx::Vector4> : BoundAs<vx::Vector4, "vx::Vector4", "Vector4"> {};
template <> struct vx::binding::Bound<vx::Color> : BoundAs<vx::Color, "vx::Color", "Color"> {};
template <> struct vx::binding::Bound<vx::Matrix3> : BoundAs<vx::Matrix3, "vx::Matrix3", "Matrix3"> {};
template <> struct vx::binding::Bound<vx::Matrix4> : BoundAs<vx::Matrix4, "vx::Matrix4", "Matrix4"> {};
template <> struct vx::binding::Bound<vx::iRect> : BoundAs<vx::iRect, "vx::iRect", "iRect"> {};
template <> struct vx::binding::Bound<vx::fRect> : BoundAs<vx::fRect, "vx::fRect", "fRect"> {};

namespace vx::binding {

extern ClassRecord& vector3_class;
extern ClassRecord& vector2_class;
extern ClassRecord& ivector2_class;
extern ClassRecord& vector4_class;
extern ClassRecord& irect_class;
extern ClassRecord& frect_class;

} // namespace vx::binding

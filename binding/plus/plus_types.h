#pragma once

// The bound types of the Plus helper layer.

#include "binding/input/input_types.h"
#include "binding/renderer/renderer_types.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "engine/plus/plus.h"

template <> struct vx::binding::Bound<vx::Plus> : BoundAs<vx::Plus, "vx::Plus", "Plus"> {};
template <> struct vx::binding::TypeName<vx::Plus::AppEndCondition> : Named<"vx::Plus::AppEndCondition"> {};

namespace vx::binding {

extern ClassRecord &plus_class;

} // namespace vx::binding

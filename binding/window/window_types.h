#pragma once

// The bound types of the window area.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "engine/window/window.h"

template <> struct vx::binding::Bound<vx::Window> : BoundAs<vx::Window, "vx::Window", "Window"> {};

namespace vx::binding {

extern ClassRecord &window_class;

} // namespace vx::binding

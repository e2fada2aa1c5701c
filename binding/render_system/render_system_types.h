#pragma once

// The bound types of the render-system area.

#include "binding/foundation/foundation_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "engine/render_system/render_system.h"

template <> struct vx::binding::Bound<vx::render::RenderSystem>
    : BoundAs<vx::render::RenderSystem, "vx::render::RenderSystem", "RenderSystem", vx::shared_object> {};

namespace vx::binding {

extern ClassRecord& render_system_class;

} // namespace vx::binding

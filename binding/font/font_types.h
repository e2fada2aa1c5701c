#pragma once

// The bound types of the font area: raster fonts.

#include "binding/foundation/foundation_types.h"
#include "binding/math/math_types.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "engine/font/raster_font.h"

template <>
struct vx::binding::Bound<vx::render::RasterFont>
    : BoundAs<vx::render::RasterFont, "vx::render::RasterFont", "RasterFont", vx::shared_object> {};

namespace vx::binding {

extern ClassRecord &raster_font_class;

} // namespace vx::binding

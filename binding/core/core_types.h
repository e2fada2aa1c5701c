#pragma once

// The bound types of the engine core's plug-in interfaces.

#include "binding/foundation/foundation_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "engine/scene/frame_renderer.h"

template <>
struct vx::binding::Bound<vx::core::IFrameRenderer>
    : BoundAs<vx::core::IFrameRenderer, "vx::core::IFrameRenderer", "IFrameRenderer", vx::shared_object> {};

namespace vx::binding {

extern ClassRecord& frame_renderer_class;
extern const NamespaceRecord frame_renderer_functions;

} // namespace vx::binding

#pragma once

// The bound types of the engine's foundation: time stamps and the frame clock.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "engine/foundation/clock.h"
#include "engine/foundation/time.h"

template <> struct vx::binding::Bound<vx::time> : BoundAs<vx::time, "vx::time", "time"> {};
template <> struct vx::binding::Bound<vx::Clock> : BoundAs<vx::Clock, "vx::Clock", "Clock"> {};

namespace vx::binding {

extern ClassRecord& time_class;
extern ClassRecord& clock_class;

} // namespace vx::binding

#pragma once

// The bound types of the engine's foundation: time stamps and the frame clock.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "engine/foundation/clock.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/signal.h"
#include "engine/foundation/string.h"
#include "engine/foundation/time.h"

template <> struct vx::binding::Bound<vx::time> : BoundAs<vx::time, "vx::time", "time"> {};
template <> struct vx::binding::Bound<vx::Clock> : BoundAs<vx::Clock, "vx::Clock", "Clock"> {};
template <> struct vx::binding::Bound<vx::shared_object>
    : BoundAs<vx::shared_object, "vx::shared_object", "shared_object"> {};
template <> struct vx::binding::Bound<vx::Signal1<vx::string>>
    : BoundAs<vx::Signal1<vx::string>, "vx::Signal1< vx::string >", "StringSignal"> {};

namespace vx::binding {

extern ClassRecord& time_class;
extern ClassRecord& clock_class;
extern ClassRecord& shared_object_class;
extern ClassRecord& string_signal_class;

} // namespace vx::binding

#pragma once

// The bound signal types of plain payloads, declared once for every wrapper that returns one.

#include "binding/foundation/foundation_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "engine/foundation/signal.h"
#include "engine/foundation/string.h"

template <>
struct vx::binding::Bound<vx::Signal0<void>> : BoundAs<vx::Signal0<void>, "vx::Signal0< void >", "VoidSignal"> {};
template <>
struct vx::binding::Bound<vx::Signal1<int>> : BoundAs<vx::Signal1<int>, "vx::Signal1< int >", "IntSignal"> {};
template <>
struct vx::binding::Bound<vx::Signal2<vx::string, vx::string>>
    : BoundAs<vx::Signal2<vx::string, vx::string>, "vx::Signal2< vx::string,vx::string >", "StringStringSignal"> {};

namespace vx::binding {

extern ClassRecord *const plain_signal_classes[3];

} // namespace vx::binding

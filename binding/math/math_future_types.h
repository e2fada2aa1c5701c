/*
 * Gives five futures and two signals of math values their engine and Lua names at compile time, as
 * specializations of Bound, and declares the tables that carry their class records. Code reaches
 * the names through the C++ type, while math_futures.cpp and math_signals.cpp fill one table each
 * and the former joins both in a namespace record. A specialization has to be visible before Bound
 * is first used for its type, so code that binds one of these types needs this header first.
 */
#pragma once

// The bound future and signal types of math values, declared once for every wrapper that returns one.

#include "binding/math/math_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "engine/foundation/future.h"
#include "engine/foundation/signal.h"

// The engine name spells the template out, and the last text holds two pointer spellings split by
// a bar, one of them with the Vector2 alias.
template <>
struct vx::binding::Bound<vx::future<vx::Vector2>>
    : BoundInstance<vx::future<vx::Vector2>,
                    "vx::future< vx::tVector2< float > >",
                    "FutureVector2",
                    "vx::future< vx::tVector2< float > > *|vx::future< vx::Vector2 > *"> {};
template <>
struct vx::binding::Bound<vx::future<vx::iVector2>>
    : BoundInstance<vx::future<vx::iVector2>,
                    "vx::future< vx::tVector2< int > >",
                    "FutureiVector2",
                    "vx::future< vx::tVector2< int > > *|vx::future< vx::iVector2 > *"> {};
template <>
struct vx::binding::Bound<vx::future<vx::Vector3>> : BoundInstance<vx::future<vx::Vector3>,
                                                                   "vx::future< vx::Vector3 >",
                                                                   "FutureVector3",
                                                                   "vx::future< vx::Vector3 > *"> {};
template <>
struct vx::binding::Bound<vx::future<vx::Matrix4>> : BoundInstance<vx::future<vx::Matrix4>,
                                                                   "vx::future< vx::Matrix4 >",
                                                                   "FutureMatrix4",
                                                                   "vx::future< vx::Matrix4 > *"> {};
template <>
struct vx::binding::Bound<vx::future<vx::fRect>> : BoundInstance<vx::future<vx::fRect>,
                                                                 "vx::future< vx::Rect< float > >",
                                                                 "FuturefRect",
                                                                 "vx::future< vx::Rect< float > > *"> {};
// The reference is part of the type: Signal1<Vector3> without it would not match this
// specialization.
template <>
struct vx::binding::Bound<vx::Signal1<vx::Vector3 &>>
    : BoundAs<vx::Signal1<vx::Vector3 &>, "vx::Signal1< vx::Vector3 & >", "Vector3Signal"> {};
template <>
struct vx::binding::Bound<vx::Signal1<vx::Vector4 &>>
    : BoundAs<vx::Signal1<vx::Vector4 &>, "vx::Signal1< vx::Vector4 & >", "Vector4Signal"> {};

namespace vx::binding {

// math_futures.cpp copies the entries by index into its class list, so a sixth future needs a new
// size here and in the definition, and a line in that list.
extern ClassRecord *const math_future_classes[5];
extern ClassRecord *const math_signal_classes[2];
// The futures and signals of math values, in the "vx" namespace table.
extern const NamespaceRecord math_futures_part;

} // namespace vx::binding

/*
 * Maps seven instantiations of vx::future to their type texts and Lua class names by specialising
 * Bound, then declares the table of class records and the status constants that go with them. A
 * specialisation has to be visible before FutureClass is first used with the same value type.
 */
#pragma once

// The bound future types of plain values, declared once for every wrapper that returns one.

#include "binding/foundation/foundation_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "engine/foundation/future.h"

#include <cstddef>

template <>
struct vx::binding::Bound<vx::future<bool>>
    : BoundInstance<vx::future<bool>, "vx::future< bool >", "FutureBool", "vx::future< bool > *"> {};
template <>
struct vx::binding::Bound<vx::future<float>>
    : BoundInstance<vx::future<float>, "vx::future< float >", "FutureFloat", "vx::future< float > *"> {};
// The last text holds two spellings parted by a bar: a future of vx::audio::MixerChannel is named
// beside that of int.
template <>
struct vx::binding::Bound<vx::future<int>>
    : BoundInstance<vx::future<int>,
                    "vx::future< int >",
                    "FutureInt",
                    "vx::future< int > *|vx::future< vx::audio::MixerChannel > *"> {};
template <>
struct vx::binding::Bound<vx::future<unsigned int>>
    : BoundInstance<vx::future<unsigned int>,
                    "vx::future< uint >",
                    "FutureUInt",
                    "vx::future< unsigned int > *|vx::future< uint > *"> {};
// Can stand beside the unsigned int specialisation only where size_t is a different type, as on
// 64-bit platforms; otherwise both would define the same one.
template <>
struct vx::binding::Bound<vx::future<size_t>>
    : BoundInstance<vx::future<size_t>, "vx::future< size_t >", "FutureSize", "vx::future< size_t > *"> {};
template <>
struct vx::binding::Bound<vx::future<vx::time>>
    : BoundInstance<vx::future<vx::time>, "vx::future< vx::time >", "FutureTime", "vx::future< vx::time > *"> {};
template <>
struct vx::binding::Bound<vx::future<void>>
    : BoundInstance<vx::future<void>, "vx::future< void >", "FutureVoid", "vx::future< void > *"> {};

namespace vx::binding {

// The futures of plain values, of times and of nothing.
extern ClassRecord *const value_future_classes[7];
// What wait_for answers.
extern const NamespaceRecord future_constants;

} // namespace vx::binding

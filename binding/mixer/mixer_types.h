#pragma once

// The bound types of the mixer that other areas' wrappers take or give.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "engine/foundation/future.h"
#include "engine/mixer/mixer_channel_state.h"

template <> struct vx::binding::Bound<vx::audio::MixerChannelState>
    : BoundAs<vx::audio::MixerChannelState, "vx::audio::MixerChannelState", "MixerChannelState"> {};
template <> struct vx::binding::Bound<vx::future<vx::audio::MixerChannelState>>
    : BoundInstance<vx::future<vx::audio::MixerChannelState>, "vx::future< vx::audio::MixerChannelState >",
                    "FutureMixerChannelState", "vx::future< vx::audio::MixerChannelState > *"> {};
template <> struct vx::binding::Bound<vx::future<vx::audio::MixerPlayState>>
    : BoundInstance<vx::future<vx::audio::MixerPlayState>, "vx::future< vx::audio::MixerPlayState >",
                    "FutureMixerPlayState",
                    "vx::future< enum vx::audio::MixerPlayState > *|vx::future< vx::audio::MixerPlayState > *"> {};

namespace vx::binding {

extern ClassRecord& mixer_channel_state_class;
extern ClassRecord& mixer_channel_state_future_class;
extern ClassRecord& mixer_play_state_future_class;

} // namespace vx::binding

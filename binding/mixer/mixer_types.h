/*
 * Ties the engine's audio types to the C++ spellings and Lua names that the binding runtime uses
 * for them, and declares the class records of the area. A Bound or TypeName specialization has to
 * be seen before the first use of its type, so the files that declare these classes include this
 * header first. The records are defined in the area's source files and collected by mixer_part.cpp
 * into the namespace table.
 */
#pragma once

// The bound types of the mixer area: the mixer, its OpenAL implementation and its asynchronous
// front, channel states, sounds, the audio codec registry, audio formats and audio data, and the
// mixer's futures.

#include "binding/foundation/foundation_types.h"
#include "binding/io/io_types.h"
#include "binding/math/math_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "engine/foundation/future.h"
#include "engine/mixer/audio_data.h"
#include "engine/mixer/audio_format.h"
#include "engine/mixer/audio_io.h"
#include "engine/mixer/mixer.h"
#include "engine/mixer/mixer_async.h"
#include "engine/mixer/mixer_channel_state.h"
#include "engine/mixer/sound.h"

// Bound without vx::shared_object: a state is a plain value that is copied, with no count shared
// with the mixer.
template <>
struct vx::binding::Bound<vx::audio::MixerChannelState>
    : BoundAs<vx::audio::MixerChannelState, "vx::audio::MixerChannelState", "MixerChannelState"> {};
template <>
struct vx::binding::Bound<vx::future<vx::audio::MixerChannelState>>
    : BoundInstance<vx::future<vx::audio::MixerChannelState>,
                    "vx::future< vx::audio::MixerChannelState >",
                    "FutureMixerChannelState",
                    "vx::future< vx::audio::MixerChannelState > *"> {};
// The pointer text holds two spellings separated by a bar, one with the word enum and one without.
// The future of MixerChannelState, a class type, needs just one.
template <>
struct vx::binding::Bound<vx::future<vx::audio::MixerPlayState>>
    : BoundInstance<vx::future<vx::audio::MixerPlayState>,
                    "vx::future< vx::audio::MixerPlayState >",
                    "FutureMixerPlayState",
                    "vx::future< enum vx::audio::MixerPlayState > *|vx::future< vx::audio::MixerPlayState > *"> {};
// The extra vx::shared_object argument marks a type whose objects are shared between the engine
// and scripts. MixerAsync, Sound and AudioData carry it too.
template <>
struct vx::binding::Bound<vx::audio::Mixer>
    : BoundAs<vx::audio::Mixer, "vx::audio::Mixer", "Mixer", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::audio::MixerAsync>
    : BoundAs<vx::audio::MixerAsync, "vx::audio::MixerAsync", "MixerAsync", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::audio::Sound>
    : BoundAs<vx::audio::Sound, "vx::audio::Sound", "Sound", vx::shared_object> {};
// No vx::shared_object here, so ownership depends on where the pointer came from: GetAudioIO
// returns the engine's registry, while one built by a script belongs to the script.
template <> struct vx::binding::Bound<vx::AudioIO> : BoundAs<vx::AudioIO, "vx::AudioIO", "AudioIO"> {};
template <> struct vx::binding::Bound<vx::AudioFormat> : BoundAs<vx::AudioFormat, "vx::AudioFormat", "AudioFormat"> {};
template <>
struct vx::binding::Bound<vx::AudioData> : BoundAs<vx::AudioData, "vx::AudioData", "AudioData", vx::shared_object> {};

// The enumerations have a name for type texts but no Bound, as they are not Lua classes. Scripts
// handle loop modes and play states as numbers, compared with constants such as MixerNoLoop and
// MixerPlaying.
template <> struct vx::binding::TypeName<vx::audio::MixerLoopMode> : Named<"vx::audio::MixerLoopMode"> {};
template <> struct vx::binding::TypeName<vx::audio::MixerPlayState> : Named<"vx::audio::MixerPlayState"> {};
template <> struct vx::binding::TypeName<vx::AudioFormat::Encoding> : Named<"vx::AudioFormat::Encoding"> {};
template <> struct vx::binding::TypeName<vx::AudioData::State> : Named<"vx::AudioData::State"> {};

namespace vx::binding {

// A new class needs its declaration here, a definition of the same type in its own file, and an
// entry in the classes array of mixer_part.cpp. Without that entry the code still builds, but the
// class is not listed in the area's part of the namespace.
extern ClassRecord &mixer_channel_state_class;
extern ClassRecord &mixer_channel_state_future_class;
extern ClassRecord &mixer_play_state_future_class;
extern ClassRecord &mixer_class;
extern ClassRecord &al_mixer_class;
extern ClassRecord &mixer_async_class;
extern ClassRecord &sound_class;
extern ClassRecord &audio_io_class;
extern ClassRecord &audio_format_class;
extern ClassRecord &audio_data_class;

} // namespace vx::binding

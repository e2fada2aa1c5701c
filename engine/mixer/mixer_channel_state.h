#pragma once

#include "engine/math/vector3.h"

#include <cstdint>

namespace vx::audio {

// A mixer channel's number; futures of a channel are futures of int.
using MixerChannel = int32_t;
// The priority of one use of a channel: a busy channel goes to a request of at least its priority.
using MixerPriority = uint8_t;

enum MixerLoopMode : uint8_t {
	MixerNoLoop = 0,
	MixerRepeat = 1,
	MixerLoopInvalidChannel = 2,
};

// Whether a channel plays, stored in one byte.
enum MixerPlayState : uint8_t {
	MixerStopped = 0,
	MixerPlaying = 1,
	MixerPaused = 2,
	MixerStateInvalidChannel = 3,
};

// The settings of one mixer channel, copied by value everywhere.
struct MixerChannelState {
	MixerPriority priority = 63;
	MixerLoopMode loop_mode = MixerNoLoop;
	float volume = 1.0f;
	float pitch = 1.0f;
	float panning = 0.0f; // kept with the state; a mixer may not apply it
	Vector3 position;
	Vector3 velocity;

	MixerChannelState() = default;
	explicit MixerChannelState(MixerPriority priority, float volume = 1.0f, MixerLoopMode loop_mode = MixerNoLoop,
	                           float pitch = 1.0f, float panning = 0.0f)
	    : priority(priority), loop_mode(loop_mode), volume(volume), pitch(pitch), panning(panning) {}
	MixerChannelState(MixerPriority priority, const Vector3 &position, const Vector3 &velocity = Vector3(),
	                  float volume = 1.0f, MixerLoopMode loop_mode = MixerNoLoop, float pitch = 1.0f)
	    : priority(priority), loop_mode(loop_mode), volume(volume), pitch(pitch), position(position),
	      velocity(velocity) {}
};

} // namespace vx::audio

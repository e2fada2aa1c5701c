#pragma once

#include <cstdint>

namespace vx::audio {

// A mixer channel's number; futures of a channel are futures of int.
using MixerChannel = int;

// Whether a channel plays, stored in one byte.
enum MixerPlayState : uint8_t {
	MixerStopped = 0,
	MixerPlaying = 1,
	MixerPaused = 2,
	MixerStateInvalidChannel = 3,
};

// The settings of one mixer channel, copied out whole.
struct MixerChannelState {
	MixerPlayState state = MixerStopped;
	float volume = 1.0f;
	float pan = 0.0f;
	float pitch = 1.0f;
};

} // namespace vx::audio

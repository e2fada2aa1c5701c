#pragma once

#include "engine/foundation/array.h"
#include "engine/mixer/audio_data.h"

#include <cstdint>

namespace vx {

// Reads a Ready data to its end into the array; returns the bytes read, which fill the array from
// its start (it may be larger). The data's size hint sizes the array first; past it the array grows
// by 8 frames, or by half when that is more. A data that keeps giving empty frames while Ready is given up on after
// max_empty_audio_frames of them in a row, keeping what was read. 0 for a data that is not Ready.
uint64_t ExtractAudioData(AudioData *data, ByteArray &bytes);

// Enough for decoders whose first frames are empty by nature (a Vorbis stream's first packet).
inline constexpr int max_empty_audio_frames = 16;

} // namespace vx

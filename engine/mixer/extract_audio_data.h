#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/binary_blob.h"
#include "engine/mixer/audio_data.h"

#include <cstdint>

namespace vx {

// Reads a Ready data to its end into the array; returns the bytes read, which fill the array from
// its start (it may be larger). The data's size hint sizes the array first; past it the array grows
// by 8 frames, or by half when that is more. A data that keeps giving empty frames while Ready is given up on after
// max_empty_audio_frames of them in a row, keeping what was read. 0 for a data that is not Ready.
uint64_t ExtractAudioData(AudioData *data, ByteArray &bytes);
// The same frames, count and messages, into one block that the hint sizes and that grows without
// copying where the heap can extend it (doubling past the first frame it lacks room for), handed to
// the blob as its storage: the blob holds exactly the bytes read, its cursor at their end.
uint64_t ExtractAudioData(AudioData *data, BinaryBlob &blob);

// Enough for decoders whose first frames are empty by nature (a Vorbis stream's first packet).
inline constexpr int max_empty_audio_frames = 16;

} // namespace vx

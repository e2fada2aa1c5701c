#include "engine/mixer/extract_audio_data.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"

#include <algorithm>
#include <cstdlib>

namespace vx {

namespace {

// Reads a Ready data to its end, frame after frame; room(total, frame) answers where the next
// frame goes, with space for a whole frame, or null when the store cannot grow that far.
template <class Room> uint64_t ReadFrames(AudioData *data, Room room) {
	const uint64_t frame = data->GetFrameSize();
	time timestamp;
	if (data->GetState() != AudioData::Ready)
		return 0;

	uint64_t total = 0;
	int empty_run = 0;
	do {
		char *at = room(total, frame);
		if (!at) {
			error(format("Audio data too large to extract (%1 bytes read)").arg(total).c_str());
			break;
		}
		uint64_t written = data->GetFrame(at, timestamp);
		if (written > frame) // a frame never holds more: the rest is not ours
			written = frame;
		total += written;
		empty_run = written ? 0 : empty_run + 1;
		if (empty_run >= max_empty_audio_frames) {
			warn(format("Audio data gave %1 empty frames in a row: reading stopped").arg(empty_run).c_str());
			break;
		}
	} while (data->GetState() == AudioData::Ready);
	return total;
}

// A block of std::malloc's, freed unless handed on.
struct MallocBlock {
	char *bytes = nullptr;
	uint64_t size = 0;

	~MallocBlock() { std::free(bytes); }
	bool Resize(uint64_t wanted) {
		void *moved = std::realloc(bytes, size_t(wanted));
		if (!moved)
			return false;
		bytes = static_cast<char *>(moved);
		size = wanted;
		return true;
	}
};

} // namespace

uint64_t ExtractAudioData(AudioData *data, ByteArray &bytes) {
	if (!data)
		return 0;
	const uint64_t hint = data->GetDataSize();
	if (hint && hint <= UINT32_MAX)
		bytes.allocate(uint32_t(hint));
	return ReadFrames(data, [&bytes](uint64_t total, uint64_t frame) -> char * {
		if (total + frame > bytes.size()) {
			// Room for 8 frames, or half as much again as the array holds when that is more: growth
			// by a fixed step copied the whole array every 8 frames, a cost with the square of the
			// data for a small hint.
			const uint64_t stepped = total + 8 * frame, geometric = uint64_t(bytes.size()) * 3 / 2;
			const uint64_t wanted = geometric > stepped && geometric <= UINT32_MAX ? geometric : stepped;
			if (wanted > UINT32_MAX || !bytes.resize(uint32_t(wanted)))
				return nullptr;
		}
		return bytes.data() + total;
	});
}

uint64_t ExtractAudioData(AudioData *data, BinaryBlob &blob) {
	blob = BinaryBlob();
	if (!data)
		return 0;
	MallocBlock block;
	const uint64_t hint = data->GetDataSize();
	if (hint && hint <= UINT32_MAX)
		block.Resize(hint);
	bool grown = false;
	const uint64_t count = ReadFrames(data, [&block, &grown](uint64_t total, uint64_t frame) -> char * {
		if (total + frame > block.size) {
			// The first time only the frame's room is added, as the short last frame of an exact
			// hint needs; after that the block doubles, so that the bytes move a bounded number of
			// times whatever the length.
			const uint64_t needed = total + frame;
			const uint64_t wanted = grown ? std::min<uint64_t>(std::max(needed, 2 * block.size), UINT32_MAX) : needed;
			grown = true;
			if (needed > UINT32_MAX || !block.Resize(wanted))
				return nullptr;
		}
		return block.bytes + total;
	});
	if (count) {
		ByteArray bytes;
		bytes.adopt(block.bytes, uint32_t(block.size));
		block.bytes = nullptr;
		blob = BinaryBlob(std::move(bytes), count);
	}
	return count;
}

} // namespace vx

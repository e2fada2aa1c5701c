#include "engine/mixer/extract_audio_data.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"

namespace vx {

uint64_t ExtractAudioData(AudioData *data, ByteArray &bytes) {
	if (!data)
		return 0;
	const uint64_t hint = data->GetDataSize();
	if (hint && hint <= UINT32_MAX)
		bytes.allocate(uint32_t(hint));
	const uint64_t frame = data->GetFrameSize();
	time timestamp;
	if (data->GetState() != AudioData::Ready)
		return 0;

	uint64_t total = 0;
	int empty_run = 0;
	do {
		if (total + frame > bytes.size()) {
			// Room for 8 frames, or half as much again as the array holds when that is more: growth
			// by a fixed step copied the whole array every 8 frames, a cost with the square of the
			// data for a small hint.
			const uint64_t stepped = total + 8 * frame, geometric = uint64_t(bytes.size()) * 3 / 2;
			const uint64_t wanted = geometric > stepped && geometric <= UINT32_MAX ? geometric : stepped;
			if (wanted > UINT32_MAX || !bytes.resize(uint32_t(wanted))) {
				error(format("Audio data too large to extract (%1 bytes read)").arg(total).c_str());
				break;
			}
		}
		uint64_t written = data->GetFrame(bytes.data() + total, timestamp);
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

} // namespace vx

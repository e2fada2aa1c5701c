#pragma once

#include "engine/mixer/audio_data.h"

#include <cstdint>
#include <memory>
#include <vector>

typedef struct sf_private_tag SNDFILE;

namespace vx {

namespace io {
class Handle;
}

// One sound file decoded by libsndfile, read from the engine's filesystem (archives and mounts
// included). It delivers 16-bit PCM with the file's channels and rate. Integer files come through
// libsndfile's 16-bit conversion (an 8-bit sample x gives (x - 128) * 256); files that decode to
// floating point (Vorbis, Opus, MPEG, float WAV) are scaled by 32767 and clamped, where libsndfile's
// own 16-bit path would wrap the samples that overshoot full scale.
class SndfileAudioData : public AudioData {
public:
	// One frame holds 1/16 s of sound (at least 256 sample frames): 32 frames queued ahead hold
	// 2 s, enough that a refill delayed by a slow machine leaves no gap.
	static constexpr uint32_t frames_per_second = 16;
	static constexpr uint32_t min_frame_samples = 256;
	// Larger rates and more channels are refused: they would make one frame take megabytes.
	static constexpr uint32_t max_frequency = 768000;
	static constexpr uint32_t max_channels = 64;

	explicit SndfileAudioData(const char *path);
	~SndfileAudioData() override;

	using AudioData::GetFrame;

	// Opens the file; false when it cannot be read or decodes to a format refused above.
	bool Open() override;
	void Close() override;
	State GetState() const override { return state; }
	// To the sample frame at that time; false before the start, past the end or when the file cannot
	// seek. The state becomes Ready again, or Ended at the very end.
	bool Seek(time position) override;
	uint64_t GetFrame(void *buffer, time &timestamp) override;
	uint64_t GetFrameSize() override { return uint64_t(frame_samples) * format.channels * 2; }
	void SetTransform(const Matrix4 &) override {}
	// Exact for a file whose length libsndfile knows; 0 otherwise.
	uint64_t GetDataSize() override;

private:
	struct Source;

	time TimeOf(int64_t sample_frame) const;
	// Up to count sample frames as 16-bit samples into out; the sample frames read.
	int64_t Decode(int16_t *out, int64_t count);

	std::vector<char> path;
	std::unique_ptr<Source> source;
	SNDFILE *file = nullptr;
	int64_t length = 0; // sample frames, or -1 when unknown
	int64_t position = 0;
	uint32_t frame_samples = 0;
	bool decodes_to_float = false;
	State state = Disconnected;
	std::vector<float> float_scratch;
	std::vector<int16_t> aligned_scratch;
};

} // namespace vx

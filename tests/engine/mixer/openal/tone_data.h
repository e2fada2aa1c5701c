#pragma once

// An audio data of a given format whose frames are made on demand: a number of full frames, then
// the end; or a data that stays Ready without ever giving a frame. It seeks to any time of its
// length and counts what it is asked.

#include "engine/mixer/audio_data.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace vx::test {

class ToneData : public AudioData {
public:
	// frames of frame_bytes each; frame_bytes covers frame_ms of sound in that format.
	ToneData(uint8_t channels, uint32_t frequency, uint8_t resolution, uint32_t frames, uint32_t frame_ms = 20,
	         AudioFormat::Encoding encoding = AudioFormat::PCM)
	    : frames(frames), frame_ms(frame_ms) {
		format.encoding = encoding;
		format.channels = channels;
		format.frequency = frequency;
		format.resolution = resolution;
		frame_bytes = uint64_t(channels) * resolution / 8 * frequency * frame_ms / 1000;
		if (!frame_bytes)
			frame_bytes = 4;
		++live;
		if (!frames)
			state = Ended;
	}
	~ToneData() override { --live; }

	using AudioData::GetFrame;

	bool Open() override { return true; }
	void Close() override { state = Ended; }
	State GetState() const override { return state; }
	// To the frame that holds the time; past the end gives Ended.
	bool Seek(time position) override {
		++seeks;
		const int64_t ms = int64_t(position.sec) * 1000 + position.ns / 1000000;
		if (ms < 0)
			return false;
		next = uint32_t(ms / frame_ms);
		state = next < frames ? Ready : Ended;
		return true;
	}
	uint64_t GetFrame(void *buffer, time &timestamp) override {
		++frames_asked;
		timestamp = time::from_ms(int(next * frame_ms));
		if (state != Ready || never_yields)
			return 0;
		std::memset(buffer, int(next & 0x7F) + 1, frame_bytes);
		if (++next >= frames)
			state = Ended;
		return frame_bytes;
	}
	uint64_t GetFrameSize() override { return frame_bytes; }
	void SetTransform(const Matrix4 &transform) override {
		++transforms;
		last_transform = transform;
	}
	uint64_t GetDataSize() override { return frames * frame_bytes; }

	void Disconnect() { state = Disconnected; }

	// Ready for ever, and every frame empty.
	bool never_yields = false;
	uint32_t frames;
	uint32_t frame_ms;
	uint64_t frame_bytes;
	State state = Ready;
	uint32_t next = 0;
	std::atomic<int> frames_asked{0}, seeks{0}, transforms{0};
	Matrix4 last_transform;
	static inline std::atomic<int> live{0};
};

} // namespace vx::test

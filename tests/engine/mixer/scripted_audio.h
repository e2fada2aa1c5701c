#pragma once

// An audio data that plays a script of frame sizes, and a codec that makes such data for the paths
// it accepts, both counting what happens to them.

#include "engine/mixer/audio_codec.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace vx::test {

struct AudioCounters {
	std::atomic<int> live{0};
	std::atomic<int> opened{0};
	std::atomic<int> closed{0};
	std::atomic<int> frames_asked{0};
};

// Byte i of the whole data is uint8_t(i): frames fit together without a seam.
inline uint8_t ScriptedByte(uint64_t offset) { return uint8_t(offset * 7 + 3); }

class ScriptedAudioData : public AudioData {
public:
	// After the last scripted frame the state becomes `last`; while it stays Ready, every further
	// frame is empty.
	ScriptedAudioData(AudioCounters &counters, std::vector<uint64_t> frames, uint64_t frame_size, uint64_t size_hint,
	                  State last = Ended, const char *origin = "")
	    : counters(counters), frames(std::move(frames)), frame_size(frame_size), size_hint(size_hint), last(last),
	      origin(origin) {
		format.channels = 2;
		format.frequency = 48000;
		format.resolution = 16;
		++counters.live;
		if (this->frames.empty())
			state = last;
	}
	~ScriptedAudioData() override { --counters.live; }

	using AudioData::GetFrame;

	bool Open() override {
		++counters.opened;
		return true;
	}
	void Close() override {
		++counters.closed;
		state = Ended;
	}
	State GetState() const override { return state; }
	bool Seek(time) override { return false; }
	uint64_t GetFrame(void *buffer, time &timestamp) override {
		++counters.frames_asked;
		timestamp = time(0, int(next * 1000000)); // frame n at n ms
		if (state != Ready || next >= frames.size())
			return 0;
		const uint64_t count = frames[next++];
		auto *bytes = static_cast<uint8_t *>(buffer);
		for (uint64_t i = 0; i < count; ++i)
			bytes[i] = ScriptedByte(offset + i);
		offset += count;
		if (next == frames.size())
			state = last;
		return count;
	}
	uint64_t GetFrameSize() override { return frame_size; }
	void SetTransform(const Matrix4 &) override {}
	uint64_t GetDataSize() override { return size_hint; }

	void ForceState(State forced) { state = forced; }

	AudioCounters &counters;
	std::vector<uint64_t> frames;
	uint64_t frame_size;
	uint64_t size_hint;
	State last;
	const char *origin;
	State state = Ready;
	size_t next = 0;
	uint64_t offset = 0;
};

// Opens the paths that begin with its prefix as a data of three 100-byte frames.
class ScriptedCodec : public IAudioCodec {
public:
	ScriptedCodec(AudioCounters &counters, const char *name, const char *extensions, const char *prefix)
	    : counters(counters), name(name), extensions(extensions), prefix(prefix) {}

	const char *GetName() const override { return name; }
	AudioData *Open(const char *path) override {
		if (!path || std::strncmp(path, prefix, std::strlen(prefix)) != 0)
			return nullptr;
		return new ScriptedAudioData(counters, {100, 100, 100}, 100, 300, AudioData::Ended, name);
	}
	const char *GetSupportedExt() const override { return extensions; }

	AudioCounters &counters;
	const char *name;
	const char *extensions;
	const char *prefix;
};

} // namespace vx::test

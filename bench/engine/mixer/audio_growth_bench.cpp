// Sound read whole at the lengths of a jingle, a level's music and an album side: 15 s, 2 min and
// 8 min of 16-bit stereo at 44.1 kHz (2.6, 21 and 85 MB), from a data that hands out frames of
// 1024 samples at the cost of a copy (a PCM reader; a real decoder only adds the same cost to every
// side) with the size hint a WebM sound track gives, 1024 bytes:
// - the decode alone: every frame into one reused buffer;
// - the loop a good C programmer writes: every frame appended to a std::vector;
// - AudioData::GetFrame(blob) to the end, as a script reads a movie's sound frame by frame;
// - ExtractAudioData into an empty array.
// The counter "ns_per_MiB" must stay flat from 15 s to 8 min (growth linear in the length), and the
// two engine paths stay near the vector. Each side frees what it kept within the timing.
#include "engine/mixer/extract_audio_data.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kFrequency = 44100;
constexpr uint64_t kFrameBytes = 1024 * 4;
constexpr uint64_t kWebMHint = 1024;

// A tone of one second repeated, handed out a frame at a time.
class PcmAudioData final : public vx::AudioData {
public:
	explicit PcmAudioData(uint64_t seconds) : total(seconds * kFrequency * 4) {
		format.channels = 2;
		format.frequency = kFrequency;
		format.resolution = 16;
		tone.resize(kFrequency * 4 + kFrameBytes);
		for (size_t i = 0; i < tone.size() / 2; ++i) {
			const auto sample = int16_t(8000 * std::sin(double(i / 2) * 0.0627));
			std::memcpy(&tone[i * 2], &sample, 2);
		}
	}
	using AudioData::GetFrame;
	bool Open() override { return true; }
	void Close() override { read = total; }
	State GetState() const override { return read < total ? Ready : Ended; }
	bool Seek(vx::time) override {
		read = 0;
		return true;
	}
	uint64_t GetFrame(void *buffer, vx::time &timestamp) override {
		if (read >= total)
			return 0;
		const uint64_t count = total - read < kFrameBytes ? total - read : kFrameBytes;
		std::memcpy(buffer, &tone[read % (kFrequency * 4)], count);
		timestamp = vx::time(0, int64_t(read / 4 * 1000000000ull / kFrequency));
		read += count;
		return count;
	}
	uint64_t GetFrameSize() override { return kFrameBytes; }
	void SetTransform(const vx::Matrix4 &) override {}
	uint64_t GetDataSize() override { return kWebMHint; }

	const uint64_t total;

private:
	std::vector<uint8_t> tone;
	uint64_t read = 0;
};

void SetPerMiB(benchmark::State &state, uint64_t bytes) {
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
	state.counters["ns_per_MiB"] = benchmark::Counter(double(state.iterations()) * double(bytes) / double(1 << 20),
	                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Read> void ReadWhole(benchmark::State &state, Read read) {
	PcmAudioData data(uint64_t(state.range(0)));
	for (auto _ : state) {
		data.Seek(vx::time());
		if (read(data) != data.total)
			state.SkipWithError("bytes lost");
	}
	SetPerMiB(state, data.total);
}

void BM_DecodeAlone(benchmark::State &state) {
	std::vector<uint8_t> frame(kFrameBytes);
	ReadWhole(state, [&](PcmAudioData &data) {
		uint64_t total = 0;
		vx::time timestamp;
		while (data.GetState() == vx::AudioData::Ready)
			total += data.GetFrame(frame.data(), timestamp);
		benchmark::DoNotOptimize(frame.data());
		return total;
	});
}

void BM_YardstickVectorAppend(benchmark::State &state) {
	ReadWhole(state, [&](PcmAudioData &data) {
		std::vector<uint8_t> kept;
		uint8_t frame[kFrameBytes];
		vx::time timestamp;
		while (data.GetState() == vx::AudioData::Ready) {
			const uint64_t n = data.GetFrame(frame, timestamp);
			kept.insert(kept.end(), frame, frame + n);
		}
		benchmark::DoNotOptimize(kept.data());
		return uint64_t(kept.size());
	});
}

void BM_GetFrameIntoBlob(benchmark::State &state) {
	ReadWhole(state, [&](PcmAudioData &data) {
		vx::BinaryBlob blob;
		while (data.GetState() == vx::AudioData::Ready)
			data.GetFrame(blob);
		return blob.GetDataSize();
	});
}

void BM_ExtractAudioData(benchmark::State &state) {
	ReadWhole(state, [&](PcmAudioData &data) {
		vx::ByteArray bytes;
		return vx::ExtractAudioData(&data, bytes);
	});
}

// Seconds of sound: 15 s, 2 min, 8 min.
#define LENGTHS ArgName("s")->Arg(15)->Arg(120)->Arg(480)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_DecodeAlone)->LENGTHS;
BENCHMARK(BM_YardstickVectorAppend)->LENGTHS;
BENCHMARK(BM_GetFrameIntoBlob)->LENGTHS;
BENCHMARK(BM_ExtractAudioData)->LENGTHS;

} // namespace

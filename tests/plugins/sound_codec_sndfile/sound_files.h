#pragma once

// Sound files the tests make themselves: WAV files written byte by byte (damaged ones too), Ogg
// Vorbis files encoded by libsndfile, and libvorbisfile's own decoding of them as the reference.

#include "engine/mixer/extract_audio_data.h"

#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace sound_files {

// Interleaved samples that differ from frame to frame and from channel to channel, and start with
// a non-zero one.
inline std::vector<int16_t> Pattern16(uint32_t frames, uint16_t channels) {
	std::vector<int16_t> samples(size_t(frames) * channels);
	for (uint32_t f = 0; f < frames; ++f)
		for (uint16_t c = 0; c < channels; ++c)
			samples[size_t(f) * channels + c] = int16_t(uint16_t(f * 2654435761u >> 7) + c * 977 + 1);
	return samples;
}

inline std::vector<uint8_t> Pattern8(uint32_t count) {
	std::vector<uint8_t> samples(count);
	for (uint32_t i = 0; i < count; ++i)
		samples[i] = uint8_t(i * 37 + 5);
	return samples;
}

inline void Put16(std::string &out, uint16_t value) {
	out.push_back(char(value & 0xFF));
	out.push_back(char(value >> 8));
}
inline void Put32(std::string &out, uint32_t value) {
	Put16(out, uint16_t(value & 0xFFFF));
	Put16(out, uint16_t(value >> 16));
}

struct WavOptions {
	bool fmt_chunk = true;
	int64_t data_size = -1; // the size the data chunk claims; -1: the true one
};

// A PCM WAV file of those sample bytes (little-endian, as stored).
inline std::string Wav(uint16_t channels, uint32_t rate, uint16_t bits, const void *bytes, size_t size,
                       WavOptions options = {}) {
	std::string out = "RIFF";
	Put32(out, uint32_t(4 + (options.fmt_chunk ? 24 : 0) + 8 + size));
	out += "WAVE";
	if (options.fmt_chunk) {
		out += "fmt ";
		Put32(out, 16);
		Put16(out, 1); // PCM
		Put16(out, channels);
		Put32(out, rate);
		Put32(out, rate * channels * bits / 8);
		Put16(out, uint16_t(channels * bits / 8));
		Put16(out, bits);
	}
	out += "data";
	Put32(out, options.data_size < 0 ? uint32_t(size) : uint32_t(options.data_size));
	out.append(static_cast<const char *>(bytes), size);
	return out;
}

inline std::string Wav16(uint16_t channels, uint32_t rate, const std::vector<int16_t> &samples,
                         WavOptions options = {}) {
	return Wav(channels, rate, 16, samples.data(), samples.size() * 2, options);
}

// A sine sweep of that many seconds, loud enough to overshoot full scale once encoded when loud.
inline std::vector<float> Music(uint32_t frames, uint16_t channels, uint32_t rate, bool loud = false) {
	std::vector<float> samples(size_t(frames) * channels);
	for (uint32_t f = 0; f < frames; ++f)
		for (uint16_t c = 0; c < channels; ++c) {
			const double t = double(f) / rate;
			const double value =
			    loud ? ((f / 40 + c) % 2 ? 1.0 : -1.0) : 0.5 * std::sin(2 * M_PI * (220 + 110 * c) * t * (1 + t));
			samples[size_t(f) * channels + c] = float(value);
		}
	return samples;
}

// An Ogg Vorbis file of those samples, encoded by libsndfile through a temporary file.
inline std::string OggVorbis(const std::vector<float> &samples, uint16_t channels, uint32_t rate) {
	char path[] = "/tmp/morvane_vorbis_XXXXXX";
	const int descriptor = mkstemp(path);
	if (descriptor < 0)
		return {};
	close(descriptor);
	SF_INFO info = {};
	info.samplerate = int(rate);
	info.channels = channels;
	info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
	std::string bytes;
	if (SNDFILE *file = sf_open(path, SFM_WRITE, &info)) {
		sf_writef_float(file, samples.data(), sf_count_t(samples.size() / channels));
		sf_close(file);
		if (FILE *in = std::fopen(path, "rb")) {
			char buffer[65536];
			for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), in)) > 0;)
				bytes.append(buffer, n);
			std::fclose(in);
		}
	}
	std::remove(path);
	return bytes;
}

// libvorbisfile reading from memory.
struct MemoryReader {
	const std::string *bytes;
	size_t position = 0;

	static size_t Read(void *out, size_t size, size_t count, void *user) {
		auto *self = static_cast<MemoryReader *>(user);
		const size_t wanted = size * count;
		const size_t taken = std::min(wanted, self->bytes->size() - self->position);
		std::memcpy(out, self->bytes->data() + self->position, taken);
		self->position += taken;
		return size ? taken / size : 0;
	}
	static int Seek(void *user, ogg_int64_t offset, int whence) {
		auto *self = static_cast<MemoryReader *>(user);
		const int64_t base = whence == SEEK_SET   ? 0
		                     : whence == SEEK_CUR ? int64_t(self->position)
		                                          : int64_t(self->bytes->size());
		const int64_t target = base + offset;
		if (target < 0 || target > int64_t(self->bytes->size()))
			return -1;
		self->position = size_t(target);
		return 0;
	}
	static long Tell(void *user) { return long(static_cast<MemoryReader *>(user)->position); }
	static ov_callbacks Callbacks() { return {Read, Seek, nullptr, Tell}; }
};

// The 16-bit samples libvorbisfile's ov_read gives for the whole file; empty when it cannot open it.
inline std::vector<int16_t> DecodeWithVorbisfile(const std::string &bytes, int *channels = nullptr) {
	MemoryReader reader{&bytes};
	OggVorbis_File file;
	std::vector<int16_t> samples;
	if (ov_open_callbacks(&reader, &file, nullptr, 0, MemoryReader::Callbacks()) != 0)
		return samples;
	if (channels)
		*channels = ov_info(&file, -1)->channels;
	char buffer[16384];
	int section = 0;
	for (long n; (n = ov_read(&file, buffer, sizeof(buffer), 0, 2, 1, &section)) > 0;) {
		const size_t old = samples.size();
		samples.resize(old + size_t(n) / 2);
		std::memcpy(samples.data() + old, buffer, size_t(n));
	}
	ov_clear(&file);
	return samples;
}

// Every sample of a data of 16-bit samples, read to its end.
inline std::vector<int16_t> ExtractSamples(vx::AudioData *data) {
	vx::ByteArray bytes;
	const uint64_t read = vx::ExtractAudioData(data, bytes);
	std::vector<int16_t> samples(size_t(read / 2));
	if (read)
		std::memcpy(samples.data(), bytes.data(), size_t(read));
	return samples;
}

// The largest difference between two runs of samples of the same length.
inline int MaxDifference(const int16_t *a, const int16_t *b, size_t count) {
	int largest = 0;
	for (size_t i = 0; i < count; ++i)
		largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
	return largest;
}

} // namespace sound_files

#pragma once

#include <cstdint>

namespace vx {

// How a stream of decoded audio is laid out: interleaved channels of samples at a frequency.
struct AudioFormat {
	enum Encoding : uint8_t { PCM = 0, WiiADPCM = 1 };

	Encoding encoding = PCM;
	uint8_t channels = 0;
	uint32_t frequency = 0;
	uint8_t resolution = 0; // bits per sample

	Encoding GetEncoding() const { return encoding; }
	uint8_t GetChannels() const { return channels; }
	uint32_t GetFrequency() const { return frequency; }
	uint8_t GetResolution() const { return resolution; }
	// The bytes that many samples per channel take. Counted in 32 bits: a count past about 4 GB of
	// data wraps.
	uint32_t GetDataSize(uint32_t samples) const { return uint32_t(channels) * resolution * samples / 8u; }
};

} // namespace vx

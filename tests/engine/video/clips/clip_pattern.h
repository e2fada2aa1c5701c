#pragma once

// The pictures and the sound of the test clips, defined once for the writer and the tests (the Lua
// twin is tests/lua/support/clip_pattern.lua). Pictures are flat 16 x 16 blocks of Y (8 x 8 of
// chroma), each block's value moving with the frame index: VP8 at quantizer 0 and VP9 lossless
// give such blocks back exactly, whatever the prediction chose. The sound is a stereo tone.

#include <cmath>
#include <cstdint>
#include <vector>

namespace vx::test {

inline constexpr uint32_t kClipFrameCount = 10;
inline constexpr uint32_t kClipFramesPerSecond = 10;
// Frames 0, 4 and 8 are key frames; each starts a cluster.
inline constexpr uint32_t kClipKeyFrameInterval = 4;

// Sample x, y of plane 0 (Y), 1 (U) or 2 (V) of frame f.
inline uint8_t ClipPatternSample(uint32_t plane, uint32_t f, uint32_t x, uint32_t y) {
	switch (plane) {
	case 0: return uint8_t(16 + ((x / 16) * 29 + (y / 16) * 47 + f * 13) % 200);
	case 1: return uint8_t(32 + ((x / 8) * 41 + (y / 8) * 23 + f * 7) % 180);
	default: return uint8_t(40 + ((x / 8) * 17 + (y / 8) * 59 + f * 11) % 170);
	}
}

// Plane sizes of a w x h picture: chroma planes are half the size, odd sides rounded up.
inline uint32_t ClipPlaneWidth(uint32_t plane, uint32_t width) { return plane == 0 ? width : (width + 1) / 2; }
inline uint32_t ClipPlaneHeight(uint32_t plane, uint32_t height) { return plane == 0 ? height : (height + 1) / 2; }

// One plane of frame f, rows packed without gaps.
inline std::vector<uint8_t> ClipPatternPlane(uint32_t plane, uint32_t f, uint32_t width, uint32_t height) {
	const uint32_t w = ClipPlaneWidth(plane, width), h = ClipPlaneHeight(plane, height);
	std::vector<uint8_t> bytes(size_t(w) * h);
	for (uint32_t y = 0; y < h; ++y)
		for (uint32_t x = 0; x < w; ++x)
			bytes[size_t(y) * w + x] = ClipPatternSample(plane, f, x, y);
	return bytes;
}

inline constexpr uint32_t kToneRate = 48000;
inline constexpr uint32_t kToneChannels = 2;
// As long as the pictures: ten frames at ten per second.
inline constexpr uint32_t kToneFrames = kToneRate * kClipFrameCount / kClipFramesPerSecond;
inline constexpr double kToneHz[kToneChannels] = {440.0, 660.0};
inline constexpr double kToneAmplitude = 0.5;

// Sample n of a channel, from -1 to 1.
inline float ClipToneSample(uint32_t channel, uint32_t n) {
	const double pi = 3.14159265358979323846;
	return float(kToneAmplitude * std::sin(2.0 * pi * kToneHz[channel] * double(n) / kToneRate));
}

} // namespace vx::test

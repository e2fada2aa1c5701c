#pragma once

// What a movie's sound must come out as: the track's packets decoded with libvorbis directly, under
// the 16-bit rule, as stereo frames; empty (with a test failure) when the clip cannot be decoded.

#include "tests/engine/mixer/openal/openal_output.h"
#include "tests/engine/video/clips/clip_decoders.h"
#include "tests/engine/video/clips/clip_reader.h"
#include "tests/engine/video/clips/test_clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

// The sound track of the clip of that name (track 2, after its video track).
inline std::vector<StereoFrame> MovieSoundReference(const char *name) {
	ReadClip read;
	EXPECT_TRUE(ReadWebmClip(TestClipPath(name) + ".webm", read));
	const DecodedSound sound = DecodeVorbisTrack(read, 2);
	EXPECT_TRUE(sound.ok);
	EXPECT_EQ(sound.channels, 2u);
	std::vector<int16_t> samples;
	for (float x : sound.samples)
		samples.push_back(int16_t(std::clamp<long>(std::lrint(x * 32768.0f), -32768, 32767)));
	return ToFrames(samples);
}

} // namespace vx::test

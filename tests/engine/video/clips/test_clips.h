#pragma once

// The catalogue of WebM clips made at build time into MORVANE_TEST_CLIPS_DIR: what each holds, so
// that the writer and the tests agree. Video tracks come first (numbers 1 and 2), the sound track
// after them. Every video track shows the clip pattern (clip_pattern.h) at its size, 10 frames at
// 10 per second with a key frame every 4; every Vorbis track carries the tone.

#include <cstdint>
#include <string>

namespace vx::test {

enum class ClipCodec : uint8_t { None, VP8, VP9, AV1 };

enum class ClipSound : uint8_t {
	None,
	Vorbis,
	// A comment header longer than 255 bytes (a two-byte lace in the codec private data) whose
	// comment holds the word "vorbis".
	VorbisLongComment,
	// A Vorbis track declared with its headers that has no frames.
	VorbisWithoutFrames,
	// An "A_OPUS" track with an OpusHead and placeholder packets.
	Opus,
};

enum class ClipBlocks : uint8_t {
	Simple,
	// Sound packets laced four to a SimpleBlock, Xiph and EBML lacing in turn.
	Laced,
	// Every frame in a BlockGroup; video frames other than key frames carry a ReferenceBlock.
	Groups,
};

enum class ClipWriter : uint8_t { Tests, Vpxenc };

struct ClipVideoTrack {
	ClipCodec codec = ClipCodec::None;
	uint32_t width = 0;
	uint32_t height = 0;
};

struct TestClip {
	const char *name;
	ClipVideoTrack video[2];
	ClipSound sound = ClipSound::None;
	ClipBlocks blocks = ClipBlocks::Simple;
	ClipWriter writer = ClipWriter::Tests;
	// A copy of the same clip cut in the middle of its second cluster.
	bool cut = false;
};

inline constexpr TestClip kTestClips[] = {
    {"vp8_64x48", {{ClipCodec::VP8, 64, 48}}},
    {"vp8_64x48_vorbis", {{ClipCodec::VP8, 64, 48}}, ClipSound::Vorbis},
    {"vp9_64x48", {{ClipCodec::VP9, 64, 48}}},
    {"vp9_64x48_vorbis", {{ClipCodec::VP9, 64, 48}}, ClipSound::Vorbis},
    {"vp8_321x241", {{ClipCodec::VP8, 321, 241}}},
    {"vp9_321x241", {{ClipCodec::VP9, 321, 241}}},
    {"two_video_tracks", {{ClipCodec::VP8, 64, 48}, {ClipCodec::VP9, 321, 241}}},
    {"sound_only", {}, ClipSound::Vorbis},
    {"opus_sound", {{ClipCodec::VP8, 64, 48}}, ClipSound::Opus},
    {"av1_video", {{ClipCodec::AV1, 64, 48}}},
    {"vorbis_long_comment", {{ClipCodec::VP8, 64, 48}}, ClipSound::VorbisLongComment},
    {"laced_sound", {{ClipCodec::VP8, 64, 48}}, ClipSound::Vorbis, ClipBlocks::Laced},
    {"block_groups", {{ClipCodec::VP8, 64, 48}}, ClipSound::Vorbis, ClipBlocks::Groups},
    {"sound_track_without_frames", {{ClipCodec::VP8, 64, 48}}, ClipSound::VorbisWithoutFrames},
    {"cut_in_cluster", {{ClipCodec::VP8, 64, 48}}, ClipSound::Vorbis, ClipBlocks::Simple, ClipWriter::Tests, true},
    {"vpxenc_vp8_64x48", {{ClipCodec::VP8, 64, 48}}, ClipSound::None, ClipBlocks::Simple, ClipWriter::Vpxenc},
    {"vpxenc_vp9_64x48", {{ClipCodec::VP9, 64, 48}}, ClipSound::None, ClipBlocks::Simple, ClipWriter::Vpxenc},
    {"vpxenc_vp8_321x241", {{ClipCodec::VP8, 321, 241}}, ClipSound::None, ClipBlocks::Simple, ClipWriter::Vpxenc},
    {"vpxenc_vp9_321x241", {{ClipCodec::VP9, 321, 241}}, ClipSound::None, ClipBlocks::Simple, ClipWriter::Vpxenc},
};

inline const char *ClipCodecId(ClipCodec codec) {
	switch (codec) {
	case ClipCodec::VP8: return "V_VP8";
	case ClipCodec::VP9: return "V_VP9";
	case ClipCodec::AV1: return "V_AV1";
	case ClipCodec::None: break;
	}
	return "";
}

inline uint32_t ClipVideoTrackCount(const TestClip &clip) {
	return uint32_t(clip.video[0].codec != ClipCodec::None) + uint32_t(clip.video[1].codec != ClipCodec::None);
}

// The raw I420 picture file that vpxenc encodes: the pattern's 10 frames at that size.
inline std::string ClipPatternFileName(uint32_t width, uint32_t height) {
	return "pattern_" + std::to_string(width) + "x" + std::to_string(height) + ".i420";
}

#ifdef MORVANE_TEST_CLIPS_DIR
inline std::string TestClipPath(const char *file) { return std::string(MORVANE_TEST_CLIPS_DIR) + "/" + file; }
inline std::string TestClipPath(const TestClip &clip) { return TestClipPath(clip.name) + ".webm"; }
#endif

} // namespace vx::test

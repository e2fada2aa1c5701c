#pragma once

// Encoders of the test clips' pictures and sound. A failure ends the program with a message:
// they run in the build's clip writer, where a half-made clip must not pass for a good one.

#include "tests/engine/video/clips/ebml_writer.h"
#include "tests/engine/video/clips/test_clips.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

struct EncodedFrame {
	Bytes bytes;
	bool key = false;
};

// The pattern's frames: VP8 at quantizer 0 or VP9 lossless through libvpx, in display order, a key
// frame every kClipKeyFrameInterval. AV1 has no encoder here: its frames are placeholders with the
// same key frames, for readers that must refuse the codec before decoding.
std::vector<EncodedFrame> EncodePatternVideo(ClipCodec codec, uint32_t width, uint32_t height);

struct EncodedSound {
	// Identification, comment and setup headers.
	Bytes headers[3];
	struct Packet {
		Bytes bytes;
		// The first sample the packet completes, for its time stamp.
		int64_t first_sample = 0;
	};
	std::vector<Packet> packets;
};

// The tone as raw Vorbis packets (libvorbisenc, no Ogg pages); the comment, when not empty, is
// stored under the tag "COMMENT".
EncodedSound EncodeToneVorbis(const std::string &comment);

// The three headers as Matroska stores them in CodecPrivate: Xiph lacing.
Bytes VorbisCodecPrivate(const EncodedSound &sound);

// Writes the message to stderr and ends the program with status 1.
[[noreturn]] void FailClips(const std::string &message);

} // namespace vx::test

#pragma once

// Decoders for the tests: libvpx for VP8 and VP9 pictures, libvorbis for Vorbis packets as Matroska
// stores them (three headers in CodecPrivate, then one packet per frame).

#include "tests/engine/video/clips/clip_reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

// A picture as the engine's frames hold it: planes Y, U, V, rows packed, chroma planes of
// half size rounded up.
struct DecodedPicture {
	uint32_t width = 0, height = 0;
	Bytes planes[3];
};

// One libvpx decoder, one thread, fed frame by frame.
class VpxPictureDecoder {
public:
	VpxPictureDecoder() = default;
	~VpxPictureDecoder();
	VpxPictureDecoder(const VpxPictureDecoder &) = delete;
	VpxPictureDecoder &operator=(const VpxPictureDecoder &) = delete;

	// "V_VP8" or "V_VP9"; false for any other codec.
	bool Open(const std::string &codec_id);
	// Decodes one compressed frame; false when it fails, gives no picture or gives one that is not
	// 8-bit 4:2:0.
	bool Decode(const Bytes &frame, DecodedPicture &picture);

private:
	void *context = nullptr;
};

// Every frame of a track decoded in order; empty when one fails.
std::vector<DecodedPicture> DecodeVideoTrack(const ReadClip &clip, uint64_t track);

struct DecodedSound {
	bool ok = false;
	uint32_t channels = 0;
	uint32_t rate = 0;
	std::string comment;
	// Interleaved.
	std::vector<float> samples;
};

// The three header packets of a Vorbis CodecPrivate; false when its Xiph lacing does not add up.
bool SplitVorbisCodecPrivate(const Bytes &codec_private, Bytes headers[3]);
DecodedSound DecodeVorbisTrack(const ReadClip &clip, uint64_t track);

} // namespace vx::test

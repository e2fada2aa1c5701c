/*
 * Maps a four-character code or an index to a libvpx decoder entry in a fixed table. Entries hold
 * functions rather than interface pointers, so the codecs' table is consulted only when one is
 * called, after it has been loaded.
 */
#include "engine/video/vpx_decoder_table.h"

#include "engine/video/library_movie_codecs.h"

#include <iterator>

namespace vx {

namespace {

// Through the movie codecs' table, which the decoder's Open has loaded.
vpx_codec_iface_t *Vp8() { return Codecs().vpx_codec_vp8_dx(); }
vpx_codec_iface_t *Vp9() { return Codecs().vpx_codec_vp9_dx(); }

const VpxDecoderEntry kVpxDecoders[] = {
    {"vp8", 0x30385056, &Vp8},
    {"vp9", 0x30395056, &Vp9},
};

} // namespace

const VpxDecoderEntry *FindVpxDecoderByFourcc(uint32_t fourcc) {
	for (const VpxDecoderEntry &entry : kVpxDecoders)
		if (entry.fourcc == fourcc)
			return &entry;
	return nullptr;
}

const VpxDecoderEntry *GetVpxDecoder(uint32_t index) {
	return index < std::size(kVpxDecoders) ? &kVpxDecoders[index] : nullptr;
}

} // namespace vx

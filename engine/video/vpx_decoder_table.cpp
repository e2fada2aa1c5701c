#include "engine/video/vpx_decoder_table.h"

#include <vpx/vp8dx.h>

#include <iterator>

namespace vx {

namespace {

const VpxDecoderEntry kVpxDecoders[] = {
    {"vp8", 0x30385056, &vpx_codec_vp8_dx},
    {"vp9", 0x30395056, &vpx_codec_vp9_dx},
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

#pragma once

#include <vpx/vpx_decoder.h>

#include <cstdint>

namespace vx {

// The libvpx decoders a movie can name, by four-character code.
struct VpxDecoderEntry {
	const char *name;
	uint32_t fourcc;
	vpx_codec_iface_t *(*interface)();
};

// The entry of that code, or null.
const VpxDecoderEntry *FindVpxDecoderByFourcc(uint32_t fourcc);
// The entry at that index (0 VP8, 1 VP9), or null past the table.
const VpxDecoderEntry *GetVpxDecoder(uint32_t index);

} // namespace vx

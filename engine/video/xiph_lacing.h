#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

// One packet of a Xiph-laced run: where it starts in the run and its size.
struct XiphPacket {
	const uint8_t *data = nullptr;
	size_t size = 0;
};

// Splits the three Vorbis headers as a Matroska track's CodecPrivate stores them: a byte holding the
// packet count less one (2), the sizes of the first two packets each written as bytes of 255 ended
// by one below 255, then the packets end to end, the last taking what remains. False when the
// bytes do not lace three packets of at least one byte.
bool SplitXiphLacedHeaders(const uint8_t *bytes, size_t size, XiphPacket packets[3]);

} // namespace vx

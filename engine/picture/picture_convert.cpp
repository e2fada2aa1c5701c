/*
 * Converts a picture's pixels in place from one format to another. Convert looks up a row
 * converter for the pair of formats, first by source and then by target, runs it over every row
 * into a new buffer, then swaps that buffer in and rebuilds the renderer for the new format. The
 * lookup functions are mostly stamped out by macros that paste AGG's converter names together, so
 * a pair is accepted only where a case names it. Nothing is chained: a pair without a direct
 * converter fails, and the caller has to go through an intermediate format.
 */
#include "engine/picture/picture.h"

#include "engine/picture/agg_renderer_interface.h"

#include <util/agg_color_conv_rgb16.h>
#include <util/agg_color_conv_rgb8.h>

#include <cstdlib>
#include <cstring>

namespace vx {

namespace {

// Converts one row of width pixels (width > 0).
using RowConverter = void (*)(uint8_t *target, const uint8_t *source, unsigned width);

// The rows never overlap: saying so lets the compiler vectorise AGG's loops once inlined.
template <class Converter>
void ConvertRow(uint8_t *__restrict target, const uint8_t *__restrict source, unsigned width) {
	// The AGG converter is a stateless functor, so a temporary per row costs nothing and its type
	// alone selects the loop that gets inlined.
	Converter()(target, source, width);
}

// AGG has no float grey converter: the 16-bit grey rule scaled so that white is 1.
template <int R, int B> void ConvertRowToGrayF(uint8_t *target, const uint8_t *source, unsigned width) {
	// R and B are the byte positions of red and blue, while green sits at 1 in both orders. The
	// weights add up to 256, so a white pixel gives 255 * 256 = 65280 and divides to exactly 1.
	for (unsigned x = 0; x < width; ++x, source += 3, target += 4) {
		const float grey = float(source[R] * 77 + source[1] * 150 + source[B] * 29) / 65280.0f;
		// Copied as bytes because the target is a plain byte row, which must not be written
		// through a float pointer.
		std::memcpy(target, &grey, 4);
	}
}

// clang-format off
#define VX_CONV(from, to) &ConvertRow<agg::color_conv_##from##_to_##to>
// These case lists leave out the last semicolon, which the place of use supplies. Each expands
// inside a switch over the target format.
#define VX_TO_RGB8(from) \
	case Picture::RGB8: return VX_CONV(from, rgb24); \
	case Picture::BGR8: return VX_CONV(from, bgr24)
#define VX_TO_RGBA8(from) \
	case Picture::RGBA8: return VX_CONV(from, rgba32); \
	case Picture::BGRA8: return VX_CONV(from, bgra32); \
	case Picture::ARGB8: return VX_CONV(from, argb32); \
	case Picture::ABGR8: return VX_CONV(from, abgr32)
#define VX_TO_PACKED(from) \
	case Picture::RGB555: return VX_CONV(from, rgb555); \
	case Picture::RGB565: return VX_CONV(from, rgb565)
// clang-format on

RowConverter FromPacked555(Picture::Format target) {
	// The source's own format has no case, because Convert returns before the lookup when nothing
	// changes.
	switch (target) {
	case Picture::RGB565:
		return &ConvertRow<agg::color_conv_rgb555_to_rgb565>;
		VX_TO_RGB8(rgb555);
		VX_TO_RGBA8(rgb555);
	default: return nullptr;
	}
}

RowConverter FromPacked565(Picture::Format target) {
	switch (target) {
	case Picture::RGB555:
		return &ConvertRow<agg::color_conv_rgb565_to_rgb555>;
		VX_TO_RGB8(rgb565);
		VX_TO_RGBA8(rgb565);
	default: return nullptr;
	}
}

// Only three-channel 8-bit sources reach the gray and 16-bit channel formats. R and B serve the
// float gray converter alone; the others take the channel order from the pasted name.
#define VX_FROM_RGB8(from, R, B)                                                                                       \
	RowConverter From_##from(Picture::Format target) {                                                                 \
		switch (target) {                                                                                              \
		case Picture::Gray8: return VX_CONV(from, gray8);                                                              \
		case Picture::Gray16: return VX_CONV(from, gray16);                                                            \
		case Picture::GrayF:                                                                                           \
			return &ConvertRowToGrayF<R, B>;                                                                           \
			VX_TO_PACKED(from);                                                                                        \
			VX_TO_RGB8(from);                                                                                          \
			VX_TO_RGBA8(from);                                                                                         \
		case Picture::RGB16: return VX_CONV(from, rgb48);                                                              \
		case Picture::BGR16: return VX_CONV(from, bgr48);                                                              \
		case Picture::RGBA16: return VX_CONV(from, rgba64);                                                            \
		case Picture::BGRA16: return VX_CONV(from, bgra64);                                                            \
		case Picture::ARGB16: return VX_CONV(from, argb64);                                                            \
		case Picture::ABGR16: return VX_CONV(from, abgr64);                                                            \
		default: return nullptr;                                                                                       \
		}                                                                                                              \
	}
// Red is byte 0 and blue byte 2 in rgb24, and the reverse in bgr24.
VX_FROM_RGB8(rgb24, 0, 2)
VX_FROM_RGB8(bgr24, 2, 0)

#define VX_FROM_RGBA8(from)                                                                                            \
	RowConverter From_##from(Picture::Format target) {                                                                 \
		switch (target) {                                                                                              \
			VX_TO_PACKED(from);                                                                                        \
			VX_TO_RGB8(from);                                                                                          \
			VX_TO_RGBA8(from);                                                                                         \
		default: return nullptr;                                                                                       \
		}                                                                                                              \
	}
VX_FROM_RGBA8(rgba32)
VX_FROM_RGBA8(bgra32)
VX_FROM_RGBA8(argb32)
VX_FROM_RGBA8(abgr32)

#define VX_FROM_RGB16(from)                                                                                            \
	RowConverter From_##from(Picture::Format target) {                                                                 \
		switch (target) {                                                                                              \
			VX_TO_RGB8(from);                                                                                          \
		default: return nullptr;                                                                                       \
		}                                                                                                              \
	}
VX_FROM_RGB16(rgb48)
VX_FROM_RGB16(bgr48)

#define VX_FROM_RGBA16(from)                                                                                           \
	RowConverter From_##from(Picture::Format target) {                                                                 \
		switch (target) {                                                                                              \
			VX_TO_RGBA8(from);                                                                                         \
		default: return nullptr;                                                                                       \
		}                                                                                                              \
	}
VX_FROM_RGBA16(rgba64)
VX_FROM_RGBA16(bgra64)
VX_FROM_RGBA16(argb64)
VX_FROM_RGBA16(abgr64)

// The row converter of an accepted pair of different formats; null for every other pair.
RowConverter FindRowConverter(Picture::Format source, Picture::Format target) {
	// Sources with 16-bit channels only narrow to 8 bits with the same number of channels. RGBA16
	// to Gray8 therefore takes three calls to Convert: to RGBA8, to RGB8, then to Gray8.
	switch (source) {
	case Picture::RGB555: return FromPacked555(target);
	case Picture::RGB565: return FromPacked565(target);
	case Picture::RGB8: return From_rgb24(target);
	case Picture::BGR8: return From_bgr24(target);
	case Picture::RGBA8: return From_rgba32(target);
	case Picture::BGRA8: return From_bgra32(target);
	case Picture::ARGB8: return From_argb32(target);
	case Picture::ABGR8: return From_abgr32(target);
	case Picture::RGB16: return From_rgb48(target);
	case Picture::BGR16: return From_bgr48(target);
	case Picture::RGBA16: return From_rgba64(target);
	case Picture::BGRA16: return From_bgra64(target);
	case Picture::ARGB16: return From_argb64(target);
	case Picture::ABGR16: return From_abgr64(target);
	default: return nullptr; // grey, float and empty pictures convert to nothing
	}
}

} // namespace

bool Picture::Convert(Format target) {
	// Success without touching the buffer or the renderer, so asking for the current format is
	// cheap and also holds for a format that has no converters.
	if (target == format)
		return true;
	if (!IsValidFormat(target))
		return false;
	const RowConverter convert_row = FindRowConverter(GetFormat(), target);
	uint8_t *buffer;
	uint32_t size;
	// Every failure leaves before the members change, so a refused conversion keeps the picture as
	// it was.
	if (!convert_row || !AllocateBuffer(width, height, target, buffer, size))
		return false;
	// Both strides are taken while the format member still describes the source. The new rows are
	// packed: 10 pixels of RGB8 take 30 bytes.
	const size_t stride = size_t(width) * GetBytesPerPixel(target), source_stride = GetStride();
	// The test of size keeps an empty buffer away from the converters. AGG's loops check the width
	// only after the first pixel, so a width of 0 would wrap around and run far past the row.
	for (unsigned y = 0; size && y < height; ++y)
		convert_row(buffer + y * stride, data + y * source_stride, width);

	// The old pixels can go only now, since the loop above read from them. The format is set
	// before the renderer is made, because GetFormat chooses its kind.
	std::free(data);
	format = int8_t(target);
	AttachBuffer(buffer, size);
	// The new renderer is made over the attached buffer while the old one still exists, so that
	// the drawing state can be copied across before ReplaceRenderer puts the new one in its place.
	IAGGRenderer *next = MakeAGGRenderer(GetFormat(), *this);
	next->CopyDrawingState(*renderer);
	ReplaceRenderer(next);
	return true;
}

} // namespace vx

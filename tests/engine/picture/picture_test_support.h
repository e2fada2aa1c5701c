/*
 * Lets tests look at a picture byte by byte and check its drawing state. A test can fill a picture
 * with FillCounting, take a snapshot with Bytes or PixelBytes, change the picture and compare the
 * vectors, so that the stored form is checked and not a converted colour. SetDrawingState and the
 * two Expect functions belong together: the first moves the state away from the defaults, and the
 * other two tell which of the two states a renderer holds.
 */
#pragma once

// Helpers of the picture tests: every format, a picture's bytes as a comparable vector, and a
// drawing state other than the default.

#include "engine/picture/agg_renderer_interface.h"
#include "engine/picture/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vx::test {

inline constexpr Picture::Format kAllFormats[] = {
    Picture::Gray8, Picture::Gray16, Picture::GrayF,  Picture::RGB555, Picture::RGB565, Picture::RGB8,
    Picture::BGR8,  Picture::RGBA8,  Picture::BGRA8,  Picture::ARGB8,  Picture::ABGR8,  Picture::RGB16,
    Picture::BGR16, Picture::RGBA16, Picture::BGRA16, Picture::ARGB16, Picture::ABGR16, Picture::RGBF,
    Picture::BGRF,  Picture::RGBAF,  Picture::BGRAF,  Picture::ARGBF,  Picture::ABGRF};

inline const char *FormatName(Picture::Format format) {
	// Indexed by the enum value itself, so the order must follow the enum from Gray8 at 0 up to
	// InvalidFormat. A new format needs an entry here and in kAllFormats.
	static const char *const names[] = {"Gray8", "Gray16", "GrayF",  "RGB555", "RGB565", "RGB8",
	                                    "BGR8",  "RGBA8",  "BGRA8",  "ARGB8",  "ABGR8",  "RGB16",
	                                    "BGR16", "RGBA16", "BGRA16", "ARGB16", "ABGR16", "RGBF",
	                                    "BGRF",  "RGBAF",  "BGRAF",  "ARGBF",  "ABGRF",  "InvalidFormat"};
	return format >= Picture::Gray8 && format <= Picture::InvalidFormat ? names[format] : "out of range";
}

// A picture without data gives an empty vector. The result is a copy, so it keeps the old bytes
// when the picture changes later.
inline std::vector<uint8_t> Bytes(const Picture &picture) {
	const uint8_t *data = picture.GetData();
	return data ? std::vector<uint8_t>(data, data + picture.GetBufferSize()) : std::vector<uint8_t>();
}

// The stored bytes of one pixel.
inline std::vector<uint8_t> PixelBytes(const Picture &picture, int x, int y) {
	const unsigned size = Picture::GetBytesPerPixel(picture.GetFormat());
	// The address is used unchecked, so x and y must lie inside the picture.
	const uint8_t *p = picture.GetPixelAddress(x, y);
	return {p, p + size};
}

// Fills the buffer with bytes that differ from pixel to pixel (1, 2, 3, ...).
inline void FillCounting(Picture &picture, uint8_t first = 1) {
	// The count wraps at 256: with first = 1, byte 254 holds 255 and byte 255 holds 0.
	for (uint32_t i = 0; i < picture.GetBufferSize(); ++i)
		picture.GetData()[i] = uint8_t(first + i);
}

// The bytes of a run of 16-bit words or floats, in the machine's order.
template <class T> std::vector<uint8_t> BytesOf(std::initializer_list<T> values) {
	std::vector<uint8_t> bytes(values.size() * sizeof(T));
	std::memcpy(bytes.data(), std::data(values), bytes.size());
	return bytes;
}

inline void ExpectDefaultDrawingState(const IAGGRenderer &renderer) {
	EXPECT_EQ(renderer.brush_mode, Picture::BrushSolid);
	EXPECT_EQ(renderer.fill_color.r, 0);
	EXPECT_EQ(renderer.fill_color.a, 1);
	EXPECT_EQ(renderer.pen_mode, Picture::PenSolid);
	EXPECT_EQ(renderer.pen_color.g, 0);
	EXPECT_EQ(renderer.pen_color.a, 1);
	EXPECT_EQ(renderer.pen_width, 1);
	EXPECT_EQ(renderer.pen_cap, Picture::ButtCap);
	EXPECT_EQ(renderer.line_join, Picture::MiterJoin);
	EXPECT_EQ(renderer.inner_join, Picture::InnerMiter);
}

// The fractions used here are exact in binary, so ExpectChangedDrawingState can compare without a
// tolerance; the values in both functions must change together. The pen's alpha is left to its
// default argument, which is expected to be 1.
inline void SetDrawingState(Picture &picture) {
	picture.SetFillColorRGBA(0.25f, 0.5f, 0.75f, 0.125f);
	picture.SetPenColorRGBA(1, 0, 0.5f);
	picture.SetFillMode(Picture::BrushNone);
	picture.SetPenMode(Picture::PenNone);
	picture.SetPenWidth(3.5f);
	picture.SetPenCap(Picture::RoundCap);
	picture.SetLineJoin(Picture::BevelJoin);
	picture.SetInnerJoin(Picture::InnerJag);
}

inline void ExpectChangedDrawingState(const IAGGRenderer &renderer) {
	EXPECT_EQ(renderer.fill_color.r, 0.25);
	EXPECT_EQ(renderer.fill_color.b, 0.75);
	EXPECT_EQ(renderer.fill_color.a, 0.125);
	EXPECT_EQ(renderer.pen_color.r, 1);
	EXPECT_EQ(renderer.pen_color.b, 0.5);
	EXPECT_EQ(renderer.pen_color.a, 1);
	EXPECT_EQ(renderer.brush_mode, Picture::BrushNone);
	EXPECT_EQ(renderer.pen_mode, Picture::PenNone);
	EXPECT_EQ(renderer.pen_width, 3.5f);
	EXPECT_EQ(renderer.pen_cap, Picture::RoundCap);
	EXPECT_EQ(renderer.line_join, Picture::BevelJoin);
	EXPECT_EQ(renderer.inner_join, Picture::InnerJag);
}

} // namespace vx::test

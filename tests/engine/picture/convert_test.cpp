/*
 * Checks Picture::Convert, which changes a picture's format in place or refuses and leaves it
 * alone. The first test uses a model of the conversion: SourcePicture makes three pixels, Decode
 * turns each into a Meaning with 16-bit channels, Expected turns that into the target's bytes, and
 * IsAccepted says whether the pair is allowed at all. LayoutOf supplies the channel order to both
 * directions. The later tests use fixed byte values and look at what survives a call: the buffer,
 * the renderer, the drawing state and the clip box.
 */
#include "engine/picture/picture.h"

#include "engine/picture/agg_renderer_interface.h"
#include "tests/engine/picture/picture_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace vx::test {
namespace {

using F = Picture::Format;

// The accepted targets of each source format; every other pair is refused.
const std::map<F, std::set<F>> &AcceptedPairs() {
	static const std::set<F> rgba8 = {Picture::RGBA8, Picture::BGRA8, Picture::ARGB8, Picture::ABGR8};
	// Only RGB8 and BGR8 convert to grey and to 16-bit channels; sources with alpha or packed
	// pixels stay within the packed and 8-bit formats.
	static const std::set<F> from_rgb8 = {
	    Picture::Gray8, Picture::Gray16, Picture::GrayF,  Picture::RGB555, Picture::RGB565, Picture::RGB8,
	    Picture::BGR8,  Picture::RGBA8,  Picture::BGRA8,  Picture::ARGB8,  Picture::ABGR8,  Picture::RGB16,
	    Picture::BGR16, Picture::RGBA16, Picture::BGRA16, Picture::ARGB16, Picture::ABGR16};
	static const std::set<F> from_rgba8 = {Picture::RGB555, Picture::RGB565, Picture::RGB8,  Picture::BGR8,
	                                       Picture::RGBA8,  Picture::BGRA8,  Picture::ARGB8, Picture::ABGR8};
	static const std::set<F> from_packed = {Picture::RGB555, Picture::RGB565, Picture::RGB8,  Picture::BGR8,
	                                        Picture::RGBA8,  Picture::BGRA8,  Picture::ARGB8, Picture::ABGR8};
	// Sources missing from this map, the grey and float formats, accept only themselves, which
	// IsAccepted handles before the lookup.
	static const std::map<F, std::set<F>> pairs = {
	    {Picture::RGB555, from_packed},
	    {Picture::RGB565, from_packed},
	    {Picture::RGB8, from_rgb8},
	    {Picture::BGR8, from_rgb8},
	    {Picture::RGBA8, from_rgba8},
	    {Picture::BGRA8, from_rgba8},
	    {Picture::ARGB8, from_rgba8},
	    {Picture::ABGR8, from_rgba8},
	    {Picture::RGB16, {Picture::RGB8, Picture::BGR8}},
	    {Picture::BGR16, {Picture::RGB8, Picture::BGR8}},
	    {Picture::RGBA16, rgba8},
	    {Picture::BGRA16, rgba8},
	    {Picture::ARGB16, rgba8},
	    {Picture::ABGR16, rgba8},
	};
	return pairs;
}

bool IsAccepted(F source, F target) {
	if (source == target)
		return true;
	const auto found = AcceptedPairs().find(source);
	return found != AcceptedPairs().end() && found->second.count(target) != 0;
}

// A pixel by meaning: channels on a 16-bit scale (8-bit values are held as v × 257), alpha
// absent when the format has none.
struct Meaning {
	uint32_t r, g, b;
	int64_t a; // -1: no alpha
};

// How a format lays out its channels: kind 8 or 16 with the channel letters in memory order,
// or one of the packed and grey kinds.
struct Layout {
	enum Kind { Channels8, Channels16, Packed555, Packed565, Grey8, Grey16, GreyF, Float } kind;
	const char *order;
};

Layout LayoutOf(F format) {
	switch (format) {
	case Picture::Gray8: return {Layout::Grey8, ""};
	case Picture::Gray16: return {Layout::Grey16, ""};
	case Picture::GrayF: return {Layout::GreyF, ""};
	case Picture::RGB555: return {Layout::Packed555, ""};
	case Picture::RGB565: return {Layout::Packed565, ""};
	case Picture::RGB8: return {Layout::Channels8, "RGB"};
	case Picture::BGR8: return {Layout::Channels8, "BGR"};
	case Picture::RGBA8: return {Layout::Channels8, "RGBA"};
	case Picture::BGRA8: return {Layout::Channels8, "BGRA"};
	case Picture::ARGB8: return {Layout::Channels8, "ARGB"};
	case Picture::ABGR8: return {Layout::Channels8, "ABGR"};
	case Picture::RGB16: return {Layout::Channels16, "RGB"};
	case Picture::BGR16: return {Layout::Channels16, "BGR"};
	case Picture::RGBA16: return {Layout::Channels16, "RGBA"};
	case Picture::BGRA16: return {Layout::Channels16, "BGRA"};
	case Picture::ARGB16: return {Layout::Channels16, "ARGB"};
	case Picture::ABGR16: return {Layout::Channels16, "ABGR"};
	default: return {Layout::Float, ""};
	}
}

// The bytes of one pixel from its channel values in the format's own scale.
std::vector<uint8_t> Encode(F format, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
	const Layout layout = LayoutOf(format);
	std::vector<uint8_t> bytes;
	// Any letter other than R, G and B selects alpha, so the order strings must hold just these
	// four letters.
	const auto channel = [&](char letter) { return letter == 'R' ? r : letter == 'G' ? g : letter == 'B' ? b : a; };
	switch (layout.kind) {
	case Layout::Channels8:
		for (const char *c = layout.order; *c; ++c)
			bytes.push_back(uint8_t(channel(*c)));
		return bytes;
	case Layout::Channels16:
		for (const char *c = layout.order; *c; ++c) {
			const std::vector<uint8_t> word = BytesOf<uint16_t>({uint16_t(channel(*c))});
			bytes.insert(bytes.end(), word.begin(), word.end());
		}
		return bytes;
	default: return {}; // the other kinds are written raw by the cases
	}
}

// What a pixel means when read by the conversion rules (packed pixels expand to 8 bits).
Meaning Decode(F format, const uint8_t *pixel) {
	const Layout layout = LayoutOf(format);
	Meaning m{0, 0, 0, -1};
	const auto set = [&](char letter, uint32_t value) {
		if (letter == 'A')
			m.a = value;
		else
			(letter == 'R' ? m.r : letter == 'G' ? m.g : m.b) = value;
	};
	uint16_t word;
	// Two bytes are read whatever the format, so the pixel must be at least that wide. Gray8 does
	// not get here: its only accepted target is itself, and the caller skips equal formats.
	std::memcpy(&word, pixel, 2);
	switch (layout.kind) {
	case Layout::Packed555:
		// Each 5-bit channel moves to the top of a byte and the low bits stay zero, so 31 becomes
		// 248 and not 255. The word 0x9234 holds 4, 17 and 20, giving 32, 136 and 160, with the
		// top bit as full alpha. In 565 the green channel has six bits and reaches 252.
		return {((word >> 7) & 0xF8u) * 257, ((word >> 2) & 0xF8u) * 257, ((word << 3) & 0xF8u) * 257,
		        (word & 0x8000) ? 65535 : 0};
	case Layout::Packed565:
		return {((word >> 8) & 0xF8u) * 257, ((word >> 3) & 0xFCu) * 257, ((word << 3) & 0xF8u) * 257, -1};
	case Layout::Channels8:
	case Layout::Channels16:
		for (size_t i = 0; layout.order[i]; ++i) {
			uint32_t value = pixel[i];
			if (layout.kind == Layout::Channels16) {
				uint16_t v16;
				std::memcpy(&v16, pixel + 2 * i, 2);
				value = v16;
			} else {
				// Multiplying by 257 repeats the byte, 0x12 to 0x1212, so taking the high byte in
				// Expected returns the original value exactly.
				value *= 257;
			}
			set(layout.order[i], value);
		}
		return m;
	default: return m;
	}
}

// The bytes the conversion rules give for a pixel of the given meaning.
std::vector<uint8_t> Expected(F target, const Meaning &m) {
	const Layout layout = LayoutOf(target);
	// 16-bit to 8-bit takes the high byte; 8-bit to 16-bit is v × 257, which m already holds.
	const uint32_t r8 = m.r >> 8, g8 = m.g >> 8, b8 = m.b >> 8;
	// A source without alpha counts as opaque, except for the packed 555 target below, which tests
	// m.a directly and leaves its top bit clear.
	const uint32_t a16 = m.a < 0 ? 65535 : uint32_t(m.a);
	// The weights add up to 256, so white gives 256 * 255 = 65280 and the high byte is 255. Grey16
	// stores the sum itself, which makes its white 65280 and not 65535, and GreyF divides by the
	// same 65280 to reach 1.0. Pure red gives 77 * 255 = 19635, or 76 as a byte.
	const uint32_t grey = 77 * r8 + 150 * g8 + 29 * b8;
	switch (layout.kind) {
	case Layout::Channels8: return Encode(target, r8, g8, b8, a16 >> 8);
	case Layout::Channels16: return Encode(target, m.r, m.g, m.b, a16);
	case Layout::Packed555: {
		// Alpha is cut to 8 bits first and then compared: 0x7F clears the bit and 0x80 sets it.
		const bool opaque = m.a >= 0 && (m.a >> 8) >= 128;
		return BytesOf<uint16_t>({uint16_t((r8 >> 3) << 10 | (g8 >> 3) << 5 | b8 >> 3 | (opaque ? 0x8000 : 0))});
	}
	case Layout::Packed565: return BytesOf<uint16_t>({uint16_t((r8 >> 3) << 11 | (g8 >> 2) << 5 | b8 >> 3)});
	case Layout::Grey8: return {uint8_t(grey >> 8)};
	case Layout::Grey16: return BytesOf<uint16_t>({uint16_t(grey)});
	case Layout::GreyF: return BytesOf<float>({float(grey) / 65280.0f});
	case Layout::Float: break;
	}
	return {};
}

// Three pixels whose channels differ in every bit group, alpha on both sides of 128.
Picture SourcePicture(F format) {
	Picture picture(3, 1, format);
	std::vector<uint8_t> bytes;
	const auto append = [&](std::vector<uint8_t> pixel) { bytes.insert(bytes.end(), pixel.begin(), pixel.end()); };
	switch (LayoutOf(format).kind) {
	case Layout::Packed555:
	case Layout::Packed565: append(BytesOf<uint16_t>({0x7FFF, 0x9234, 0x5A5A})); break;
	case Layout::Channels8:
		append(Encode(format, 0x12, 0x34, 0x56, 0x78));
		append(Encode(format, 0xFF, 0x80, 0x01, 0x80));
		append(Encode(format, 0xA5, 0x5A, 0xC3, 0x7F));
		break;
	case Layout::Channels16:
		append(Encode(format, 0x1234, 0x5678, 0x9ABC, 0xDEF0));
		// This pixel shows whether the low byte is simply dropped: 0x01FF must give 1 and 0x00FF
		// must give 0, where rounding to the nearest value would give 2 and 1.
		append(Encode(format, 0xFFFF, 0x8000, 0x01FF, 0x00FF));
		append(Encode(format, 0xA5A5, 0x5A5A, 0xC3C3, 0x7FFF));
		break;
	// The grey and float kinds accept only their own format, so their pixels need no known channel
	// values; the bytes merely have to stay the same.
	default: FillCounting(picture); return picture;
	}
	std::memcpy(picture.GetData(), bytes.data(), bytes.size());
	return picture;
}

TEST(ConvertTest, EveryPairFollowsTheTableWithChannelsMatchedByMeaning) {
	std::vector<int> targets(kAllFormats, std::end(kAllFormats));
	// These extra values must be refused for each source and leave its format and bytes as they
	// were. The list holds int so that numbers outside the listed formats can be tried.
	targets.insert(targets.end(), {Picture::InvalidFormat, -1, 24, 0x107});
	for (F source : kAllFormats) {
		for (int target_value : targets) {
			const F target = F(target_value);
			SCOPED_TRACE(testing::Message()
			             << FormatName(source) << " to " << FormatName(target) << " (" << target_value << ")");
			Picture picture = SourcePicture(source);
			const std::vector<uint8_t> before = Bytes(picture);
			const bool accepted = picture.Convert(target);
			ASSERT_EQ(accepted, IsAccepted(source, target));
			if (!accepted) {
				EXPECT_EQ(picture.GetFormat(), source);
				EXPECT_EQ(Bytes(picture), before);
				continue;
			}
			EXPECT_EQ(picture.GetFormat(), target);
			EXPECT_EQ(picture.GetWidth(), 3u);
			EXPECT_EQ(picture.GetHeight(), 1u);
			EXPECT_EQ(picture.GetBufferSize(), 3 * Picture::GetBytesPerPixel(target));
			if (source == target)
				continue;
			const unsigned source_size = Picture::GetBytesPerPixel(source);
			std::vector<uint8_t> expected;
			for (unsigned x = 0; x < 3; ++x) {
				// Decoding works from the bytes saved before the call, because Convert has
				// replaced the picture's own.
				const std::vector<uint8_t> pixel = Expected(target, Decode(source, before.data() + x * source_size));
				expected.insert(expected.end(), pixel.begin(), pixel.end());
			}
			EXPECT_EQ(Bytes(picture), expected);
		}
	}
}

// The examples the rules give, byte for byte.
TEST(ConvertTest, ExactValues) {
	// Fixed bytes that do not pass through Decode and Expected, so a mistake shared by those
	// helpers and the engine would still show. For example 0xFFFF from 555 to 565 becomes 0xFFDF:
	// green expands from 31 to 248, and 248 >> 2 is 62, not 63, which leaves bit 5 clear.
	const struct {
		F source;
		std::vector<uint8_t> pixels;
		F target;
		std::vector<uint8_t> result;
	} cases[] = {
	    {Picture::RGB555, BytesOf<uint16_t>({0x7FFF, 0xFFFF}), Picture::RGBA8, {248, 248, 248, 0, 248, 248, 248, 255}},
	    {Picture::RGB555, BytesOf<uint16_t>({0x7FFF}), Picture::RGB8, {248, 248, 248}},
	    {Picture::RGB565, BytesOf<uint16_t>({0xFFFF}), Picture::RGB8, {248, 252, 248}},
	    {Picture::RGB565, BytesOf<uint16_t>({0xFFFF}), Picture::ARGB8, {255, 248, 252, 248}},
	    {Picture::RGBA8,
	     {255, 255, 255, 127, 255, 255, 255, 128},
	     Picture::RGB555,
	     BytesOf<uint16_t>({0x7FFF, 0xFFFF})},
	    {Picture::BGRA8, {0, 0, 0, 255}, Picture::RGB555, BytesOf<uint16_t>({0x8000})},
	    {Picture::RGB8, {255, 255, 255}, Picture::RGB555, BytesOf<uint16_t>({0x7FFF})},
	    {Picture::RGB8, {255, 255, 255, 255, 0, 0}, Picture::Gray8, {255, 76}},
	    {Picture::BGR8, {255, 255, 255, 0, 0, 255}, Picture::Gray16, BytesOf<uint16_t>({65280, 19635})},
	    {Picture::RGB8, {255, 255, 255, 0, 0, 0}, Picture::GrayF, BytesOf<float>({1.0f, 0.0f})},
	    {Picture::RGB8, {10, 20, 30}, Picture::RGBA16, BytesOf<uint16_t>({2570, 5140, 7710, 65535})},
	    {Picture::RGB8, {10, 20, 30}, Picture::BGR16, BytesOf<uint16_t>({7710, 5140, 2570})},
	    {Picture::RGBA16, BytesOf<uint16_t>({0x01FF, 0xFF00, 0x8080, 0x00FF}), Picture::RGBA8, {1, 255, 128, 0}},
	    {Picture::BGR16, BytesOf<uint16_t>({0x01FF, 0xFF00, 0x8080}), Picture::RGB8, {128, 255, 1}},
	    {Picture::RGB555, BytesOf<uint16_t>({0xFFFF}), Picture::RGB565, BytesOf<uint16_t>({0xFFDF})},
	    {Picture::RGB565, BytesOf<uint16_t>({0xFFFF}), Picture::RGB555, BytesOf<uint16_t>({0x7FFF})},
	    {Picture::ABGR8, {9, 1, 2, 3}, Picture::RGBA8, {3, 2, 1, 9}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << FormatName(c.source) << " to " << FormatName(c.target));
		const unsigned width = unsigned(c.pixels.size() / Picture::GetBytesPerPixel(c.source));
		Picture picture(width, 1, c.source, c.pixels.data());
		ASSERT_TRUE(picture.Convert(c.target));
		EXPECT_EQ(Bytes(picture), c.result);
	}
}

TEST(ConvertTest, EveryRowIsConverted) {
	Picture picture(5, 4, Picture::RGBA8);
	// Source pixel i holds the bytes from 1 + 4 * i onward, and the conversion drops the fourth of
	// each. The last pixel, i = 19, starts at 77, which is the red value read back at (4, 3).
	FillCounting(picture);
	ASSERT_TRUE(picture.Convert(Picture::RGB8));
	ASSERT_EQ(picture.GetBufferSize(), 60u);
	for (unsigned i = 0; i < 20; ++i)
		for (unsigned c = 0; c < 3; ++c)
			EXPECT_EQ(picture.GetData()[i * 3 + c], uint8_t(1 + i * 4 + c));
	EXPECT_EQ(picture.GetStride(), 15u);
	EXPECT_EQ(picture.GetPixelRGBA(4, 3).x, 77 * (1.0f / 255));
}

TEST(ConvertTest, RefusedPairChangesNothing) {
	const struct {
		F source, target;
	} refused[] = {{Picture::RGB16, Picture::RGBA8}, {Picture::Gray8, Picture::RGB8},
	               {Picture::RGBA8, Picture::RGBAF}, {Picture::RGBA16, Picture::RGB8},
	               {Picture::RGBAF, Picture::RGBA8}, {Picture::RGB8, Picture::InvalidFormat}};
	for (const auto &c : refused) {
		Picture picture(3, 3, c.source);
		FillCounting(picture);
		picture.SetPenColorRGBA(0.5f, 0.25f, 0);
		// With only pixel (1, 1) inside the clip box, reading (0, 0) gives alpha 0; seeing that
		// after the refused call shows that the box is still in force.
		picture.SetClipping(1, 1, 1, 1);
		const std::vector<uint8_t> before = Bytes(picture);
		const uint8_t *data = picture.GetData();
		const IAGGRenderer *renderer = &picture.GetRenderer();
		EXPECT_FALSE(picture.Convert(c.target));
		EXPECT_EQ(picture.GetFormat(), c.source);
		EXPECT_EQ(picture.GetData(), data);
		EXPECT_EQ(Bytes(picture), before);
		EXPECT_EQ(&picture.GetRenderer(), renderer);
		EXPECT_EQ(picture.GetRenderer().pen_color.g, 0.25);
		EXPECT_EQ(picture.GetPixelRGBA(0, 0).w, 0); // still clipped
	}
}

TEST(ConvertTest, SameFormatKeepsBufferRendererAndClipBox) {
	Picture picture(3, 3, Picture::BGR8);
	picture.SetClipping(0, 0, 0, 0);
	const uint8_t *data = picture.GetData();
	const IAGGRenderer *renderer = &picture.GetRenderer();
	// Asking for the current format succeeds without doing anything: same buffer, same renderer
	// object, and the clip box stays, unlike in a real conversion.
	EXPECT_TRUE(picture.Convert(Picture::BGR8));
	EXPECT_EQ(picture.GetData(), data);
	EXPECT_EQ(&picture.GetRenderer(), renderer);
	EXPECT_EQ(picture.GetPixelRGBA(1, 1).w, 0);
}

TEST(ConvertTest, ConversionKeepsTheDrawingStateButNotTheClipBox) {
	Picture picture(3, 3, Picture::RGB8);
	SetDrawingState(picture);
	picture.SetClipping(0, 0, 0, 0);
	ASSERT_TRUE(picture.Convert(Picture::ARGB8));
	ExpectChangedDrawingState(picture.GetRenderer());

	// The pixel (2, 2) lies outside the old clip box of one pixel, so reading back the written red
	// shows that the box was not carried over.
	picture.PutPixelRGBA(2, 2, 1, 1, 1, 1);
	EXPECT_EQ(picture.GetPixelRGBA(2, 2).x, 1);
}

TEST(ConvertTest, ZeroSizedPictureTakesTheNewFormat) {
	// One zero dimension is enough for a null buffer, but the other is kept: 0 x 5 stays 0 x 5 in
	// the new format.
	for (auto [width, height] : {std::pair{0u, 0u}, {0u, 5u}, {5u, 0u}}) {
		Picture picture(width, height, Picture::RGB8);
		EXPECT_TRUE(picture.Convert(Picture::RGBA16));
		EXPECT_EQ(picture.GetFormat(), Picture::RGBA16);
		EXPECT_EQ(picture.GetData(), nullptr);
		EXPECT_EQ(picture.GetWidth(), width);
		EXPECT_EQ(picture.GetHeight(), height);
	}
}

} // namespace
} // namespace vx::test

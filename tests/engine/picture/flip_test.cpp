/*
 * Checks that Picture::Flip mirrors pixels in place by comparing a picture's raw bytes after the
 * call with an expected array. Mirrored computes that array from bytes copied before the flip,
 * while the smaller tests spell theirs out by hand. RGB555 is tested apart because a pixel that
 * moves comes back with bit 15 set, so a plain byte comparison would fail. A clip box and an empty
 * picture complete the cases.
 */
#include "engine/picture/picture.h"

#include "tests/engine/picture/picture_test_support.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// The bytes of a picture whose pixels moved: pixel (x, y) of the result is pixel
// (from_x(x), from_y(y)) of the original.
std::vector<uint8_t> Mirrored(const Picture &picture, const std::vector<uint8_t> &original, bool horizontal,
                              bool vertical) {
	const unsigned w = picture.GetWidth(), h = picture.GetHeight();
	const unsigned size = Picture::GetBytesPerPixel(picture.GetFormat());
	std::vector<uint8_t> result(original.size());
	for (unsigned y = 0; y < h; ++y) {
		for (unsigned x = 0; x < w; ++x) {
			// With w = 3, x = 0 reads column 2 and x = 1 reads itself, so the middle column of an
			// odd width stays put.
			const unsigned sx = horizontal ? w - 1 - x : x, sy = vertical ? h - 1 - y : y;
			std::memcpy(&result[(y * w + x) * size], &original[(sy * w + sx) * size], size);
		}
	}
	return result;
}

TEST(FlipTest, EveryFormatMovesWholePixelsExactly) {
	for (Picture::Format format : kAllFormats) {
		if (format == Picture::RGB555)
			continue; // its moved pixels gain the alpha bit, below
		// Odd and even sides, plus one-pixel sides along which a flip has nothing to move.
		for (auto [w, h] : {std::pair{3u, 2u}, {4u, 5u}, {1u, 1u}, {1u, 3u}, {5u, 1u}}) {
			for (auto [horizontal, vertical] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
				SCOPED_TRACE(testing::Message()
				             << FormatName(format) << " " << w << "x" << h << " h" << horizontal << " v" << vertical);
				Picture picture(w, h, format);
				FillCounting(picture);
				const std::vector<uint8_t> before = Bytes(picture);
				picture.Flip(horizontal, vertical);
				EXPECT_EQ(Bytes(picture), Mirrored(picture, before, horizontal, vertical));
				// A flip undoes itself, so the same flags again must restore the starting bytes.
				picture.Flip(horizontal, vertical);
				EXPECT_EQ(Bytes(picture), before);
			}
		}
	}
}

TEST(FlipTest, SmallGreyExamples) {
	const struct {
		unsigned width, height;
		std::vector<uint8_t> pixels;
		bool horizontal, vertical;
		std::vector<uint8_t> result;
	} cases[] = {
	    {3, 1, {1, 2, 3}, true, false, {3, 2, 1}},
	    {1, 4, {1, 2, 3, 4}, false, true, {4, 3, 2, 1}},
	    {2, 2, {'a', 'b', 'c', 'd'}, true, true, {'d', 'c', 'b', 'a'}},
	    {2, 2, {'a', 'b', 'c', 'd'}, false, false, {'a', 'b', 'c', 'd'}},
	    {1, 4, {1, 2, 3, 4}, true, false, {1, 2, 3, 4}},
	    {3, 1, {1, 2, 3}, false, true, {1, 2, 3}},
	};
	for (const auto &c : cases) {
		Picture picture(c.width, c.height, Picture::Gray8, c.pixels.data());
		picture.Flip(c.horizontal, c.vertical);
		EXPECT_EQ(Bytes(picture), c.result);
	}
}

TEST(FlipTest, MovedRgb555PixelsGainTheAlphaBit) {
	Picture row(3, 1, Picture::RGB555, BytesOf<uint16_t>({0x0001, 0x0002, 0x0003}).data());
	row.Flip(false, false);
	EXPECT_EQ(Bytes(row), BytesOf<uint16_t>({0x0001, 0x0002, 0x0003}));
	// The ends swap and gain 0x8000 (0x0003 becomes 0x8003), while the middle pixel stays in place
	// and keeps the bit clear.
	row.Flip(true, false);
	EXPECT_EQ(Bytes(row), BytesOf<uint16_t>({0x8003, 0x0002, 0x8001}));

	Picture column(1, 3, Picture::RGB555, BytesOf<uint16_t>({0x7001, 0x0002, 0x0003}).data());
	column.Flip(false, true);
	EXPECT_EQ(Bytes(column), BytesOf<uint16_t>({0x8003, 0x0002, 0xF001}));

	// Flipped both ways, a 2x2 picture has no pixel that stays, so all four gain the bit.
	Picture square(2, 2, Picture::RGB555, BytesOf<uint16_t>({1, 2, 3, 4}).data());
	square.Flip(true, true);
	EXPECT_EQ(Bytes(square), BytesOf<uint16_t>({0x8004, 0x8003, 0x8002, 0x8001}));
}

TEST(FlipTest, ClipBoxPlaysNoPartAndStays) {
	Picture picture(3, 1, Picture::Gray8, std::vector<uint8_t>{1, 2, 3}.data());
	// The box's edges are inclusive, so this leaves only pixel (0, 0) inside, yet all three pixels
	// must still be mirrored.
	picture.SetClipping(0, 0, 0, 0);
	picture.Flip(true, false);
	EXPECT_EQ(Bytes(picture), (std::vector<uint8_t>{3, 2, 1}));
	EXPECT_EQ(picture.GetPixelRGBA(2, 0).w, 0); // still outside the box
	EXPECT_EQ(picture.GetPixelRGBA(0, 0).x, 3 * (1.0f / 255));
}

TEST(FlipTest, EmptyPictureIsLeftAlone) {
	Picture picture;
	picture.Flip(true, true);
	EXPECT_EQ(picture.GetFormat(), Picture::InvalidFormat);
}

} // namespace
} // namespace vx::test

/*
 * Checks how a picture keeps its pixels, format, drawing state and clip box through allocation,
 * refusal, adoption, copying and release. Tests typically bring a picture into a known state with
 * shared helpers, perform one operation and compare what is left. Two kinds of picture without
 * pixels are kept apart: an empty one has the invalid format and its renderer drops colours, while
 * a zero-sized one has a real format and a renderer that keeps them. Drawing state and clip box
 * are checked separately, because a copy takes the first but not the second. The last test covers
 * the factory that makes renderers.
 */
#include "engine/picture/picture.h"

#include "engine/picture/agg_renderer_interface.h"
#include "tests/engine/picture/picture_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vx::test {
namespace {

// Reading a pixel must work even without a buffer. It gives zero in alpha too, which tells it from
// opaque black.
void ExpectEmpty(const Picture &picture) {
	EXPECT_EQ(picture.GetWidth(), 0u);
	EXPECT_EQ(picture.GetHeight(), 0u);
	EXPECT_EQ(picture.GetFormat(), Picture::InvalidFormat);
	EXPECT_EQ(picture.GetStride(), 0u);
	EXPECT_EQ(picture.GetBufferSize(), 0u);
	EXPECT_EQ(picture.GetData(), nullptr);
	const Vector4 pixel = picture.GetPixelRGBA(0, 0);
	EXPECT_EQ(pixel.x, 0);
	EXPECT_EQ(pixel.w, 0);
}

TEST(PictureTest, DefaultPictureIsEmptyWithDefaultDrawingState) {
	Picture picture;
	ExpectEmpty(picture);
	ExpectDefaultDrawingState(picture.GetRenderer());
	EXPECT_EQ(picture.GetRect().ex, 0);
}

TEST(PictureTest, BytesPerPixelStrideAndBufferSizeOfEveryFormat) {
	// Indexed by the format's enum value, so the entries must stay in the order of the enum.
	const unsigned bytes[] = {1, 2, 4, 2, 2, 3, 3, 4, 4, 4, 4, 6, 6, 8, 8, 8, 8, 12, 12, 16, 16, 16, 16};
	for (Picture::Format format : kAllFormats) {
		SCOPED_TRACE(FormatName(format));
		Picture picture(10, 3, format);
		EXPECT_EQ(picture.GetFormat(), format);
		EXPECT_EQ(picture.GetStride(), 10 * bytes[format]);
		EXPECT_EQ(picture.GetBufferSize(), 30 * bytes[format]);
		ASSERT_NE(picture.GetData(), nullptr);
		EXPECT_EQ(picture.GetPixelAddress(0, 0), picture.GetData());
		// Pixel (7, 2) lies two rows of 10 and then 7 pixels in, 27 in all, as rows have no
		// padding between them.
		EXPECT_EQ(picture.GetPixelAddress(7, 2), picture.GetData() + 27 * bytes[format]);
	}
	EXPECT_EQ(Picture::GetBytesPerPixel(Picture::InvalidFormat), 0u);
	// Values outside the enum give 0 bytes per pixel, like the invalid format.
	EXPECT_EQ(Picture::GetBytesPerPixel(Picture::Format(-1)), 0u);
	EXPECT_EQ(Picture::GetBytesPerPixel(Picture::Format(24)), 0u);
}

TEST(PictureTest, RectAndCenter) {
	Picture picture(640, 480, Picture::Gray8);
	const iRect rect = picture.GetRect();
	EXPECT_EQ(rect.sx, 0);
	EXPECT_EQ(rect.sy, 0);
	EXPECT_EQ(rect.ex, 640);
	EXPECT_EQ(rect.ey, 480);
	EXPECT_EQ(picture.GetCenter().x, 320.f);
	EXPECT_EQ(picture.GetCenter().y, 240.f);
}

TEST(PictureTest, AllocAsWithTheSameValuesKeepsEverything) {
	Picture picture(4, 4, Picture::RGBA8);
	picture.ClearRGBA(1, 0, 0, 1);
	SetDrawingState(picture);
	ASSERT_TRUE(picture.SetClipping(0, 0, 1, 1));
	// Both addresses are noted because equal contents alone would not rule out a new buffer or a
	// new renderer.
	const uint8_t *data = picture.GetData();
	const IAGGRenderer *renderer = &picture.GetRenderer();

	EXPECT_TRUE(picture.AllocAs(4, 4, Picture::RGBA8));
	EXPECT_EQ(picture.GetData(), data);
	EXPECT_EQ(&picture.GetRenderer(), renderer);
	EXPECT_EQ(picture.GetData()[0], 255);
	ExpectChangedDrawingState(picture.GetRenderer());
	picture.PutPixelRGBA(2, 2, 0, 1, 0);
	EXPECT_EQ(picture.GetPixelRGBA(2, 2).x, 0); // still clipped away
}

TEST(PictureTest, AllocAsWithOtherValuesResetsDrawingStateAndClipBox) {
	// Each row changes one thing from the 4 x 4 RGBA8 start: the width, the height or the format.
	// Any one of them is enough for a reset.
	const struct {
		unsigned width, height;
		Picture::Format format;
	} changes[] = {{5, 4, Picture::RGBA8}, {4, 5, Picture::RGBA8}, {4, 4, Picture::BGRA8}};
	for (const auto &change : changes) {
		Picture picture(4, 4, Picture::RGBA8);
		SetDrawingState(picture);
		// Both corners are inclusive, so this leaves only pixel (0, 0) open. The write at (3, 3)
		// below, which lies inside all three new shapes, succeeds only if the clip box was reset.
		picture.SetClipping(0, 0, 0, 0);
		ASSERT_TRUE(picture.AllocAs(change.width, change.height, change.format));
		EXPECT_EQ(picture.GetWidth(), change.width);
		EXPECT_EQ(picture.GetHeight(), change.height);
		EXPECT_EQ(picture.GetFormat(), change.format);
		ExpectDefaultDrawingState(picture.GetRenderer());
		picture.PutPixelRGBA(3, 3, 1, 1, 1);
		EXPECT_EQ(picture.GetPixelRGBA(3, 3).x, 1);
	}
}

TEST(PictureTest, ZeroSizedPictureHasAFormatButNoPixels) {
	const struct { unsigned width, height; } sizes[] = {{0, 0}, {0, 7}, {7, 0}};
	for (const auto &size : sizes) {
		Picture picture;
		ASSERT_TRUE(picture.AllocAs(size.width, size.height, Picture::RGBA8));
		EXPECT_EQ(picture.GetFormat(), Picture::RGBA8);
		EXPECT_EQ(picture.GetData(), nullptr);
		EXPECT_EQ(picture.GetBufferSize(), 0u);
		// None of these calls has any memory to work on, so they must all return without touching
		// a pixel.
		picture.ClearRGBA(1, 1, 1);
		picture.PutPixelRGBA(0, 0, 1, 1, 1);
		picture.BlendPixelRGBA(0, 0, 1, 1, 1);
		picture.Flip(true, true);
		EXPECT_FALSE(picture.SetClipping(0, 0, 5, 5));
		const Vector4 pixel = picture.GetPixelRGBA(0, 0);
		EXPECT_EQ(pixel.x, 0);
		EXPECT_EQ(pixel.w, 0);
		// A real renderer keeps the colours an empty picture's renderer drops.
		picture.SetPenColorRGBA(0.5f, 0.5f, 0.5f);
		// The comparison can be exact because 0.5 has an exact binary form.
		EXPECT_EQ(picture.GetRenderer().pen_color.r, 0.5);
	}
}

TEST(PictureTest, RefusedRequestsLeaveThePictureEmpty) {
	const struct {
		unsigned width, height;
		Picture::Format format;
	} refused[] = {
	    {65536, 1, Picture::RGBA8},       // a side wider than the 16-bit field
	    {1, 65536, Picture::Gray8},       //
	    {0x80000000u, 1, Picture::Gray8}, //
	    {65535, 65535, Picture::RGBAF},   // 64 GiB: above the 32-bit byte count
	    {32768, 32768, Picture::RGBA8},   // exactly 2^32 bytes, which would wrap to 0
	    {4, 4, Picture::InvalidFormat},   //
	    {4, 4, Picture::Format(-1)},      //
	    {4, 4, Picture::Format(24)},      //
	    {4, 4, Picture::Format(0x105)},   // would be Gray16 in eight bits
	};
	for (const auto &request : refused) {
		SCOPED_TRACE(testing::Message() << request.width << "x" << request.height << " format " << int(request.format));
		// Starts allocated and with changed drawing state, so the checks show that a refusal
		// throws away the old picture instead of keeping it.
		Picture picture(2, 2, Picture::RGB8);
		SetDrawingState(picture);
		EXPECT_FALSE(picture.AllocAs(request.width, request.height, request.format));
		ExpectEmpty(picture);
		ExpectDefaultDrawingState(picture.GetRenderer());

		// A constructor has no result to return, so a refused request shows only as an empty
		// picture.
		Picture constructed(request.width, request.height, request.format);
		ExpectEmpty(constructed);
	}
}

TEST(PictureTest, InvalidFormatWithNoSizeKeepsAnEmptyPictureButEmptiesAnAllocatedOne) {
	Picture empty;
	// An empty picture already has these values, so this is a request for no change and succeeds.
	// For the allocated picture below the same arguments are a real change to an invalid format,
	// which is refused and empties it.
	EXPECT_TRUE(empty.AllocAs(0, 0, Picture::InvalidFormat));
	ExpectEmpty(empty);

	Picture allocated(3, 3, Picture::Gray8);
	EXPECT_FALSE(allocated.AllocAs(0, 0, Picture::InvalidFormat));
	ExpectEmpty(allocated);
}

TEST(PictureTest, ConstructorCopiesTheCallersPixels) {
	const uint8_t pixels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
	Picture picture(2, 2, Picture::RGB8, pixels);
	EXPECT_EQ(Bytes(picture), std::vector<uint8_t>(pixels, pixels + 12));
	// Pixel (1, 1) is the fourth, at bytes 9 to 11 holding 10, 11 and 12, so its blue is 12/255.
	EXPECT_EQ(picture.GetPixelRGBA(1, 1).z, 12 * (1.0f / 255));

	// Nothing is read for a picture without pixels or a refused one.
	Picture zero(0, 3, Picture::RGB8, pixels);
	EXPECT_EQ(zero.GetData(), nullptr);
	Picture refused(65536, 1, Picture::RGB8, pixels);
	EXPECT_EQ(refused.GetFormat(), Picture::InvalidFormat);
}

// A decoded buffer is taken as it is; one that is too small, or for a picture the engine refuses,
// stays with the caller and leaves the picture as it was.
TEST(PictureTest, AdoptedBuffersBecomeThePixels) {
	Picture picture(1, 1, Picture::Gray8);
	// The picture takes over this malloc'd block, so the test must not free it after the adoption.
	// The size is the 12 bytes of a 2 x 2 RGB8 picture and one to spare.
	auto *pixels = static_cast<uint8_t *>(std::malloc(13));
	for (uint8_t i = 0; i < 12; ++i)
		pixels[i] = i;
	ASSERT_TRUE(picture.AdoptBuffer(pixels, 13, 2, 2, Picture::RGB8));
	EXPECT_EQ(picture.GetData(), pixels);
	EXPECT_EQ(picture.GetBufferSize(), 12u) << "only the pixels count, not the decoder's slack";
	// The last blue byte is at index 11 and holds 11, the value written by the loop above.
	EXPECT_EQ(picture.GetPixelRGBA(1, 1).z, 11 * (1.0f / 255));
	picture.DrawLine(0, 0, 1, 1); // the drawing renderer follows the new buffer

	struct Refused {
		uint64_t size;
		unsigned width, height;
		Picture::Format format;
	};
	auto *other = static_cast<uint8_t *>(std::malloc(16));
	// In turn: one byte short of the 12 needed, a side above 65535, no valid format, and no width.
	// Unlike a refused AllocAs, each leaves the current picture in place.
	for (const Refused &r : {Refused{11, 2, 2, Picture::RGB8}, Refused{16, 65536, 1, Picture::Gray8},
	                         Refused{16, 2, 2, Picture::InvalidFormat}, Refused{16, 0, 2, Picture::Gray8}}) {
		EXPECT_FALSE(picture.AdoptBuffer(other, r.size, r.width, r.height, r.format));
		EXPECT_EQ(picture.GetData(), pixels);
		EXPECT_EQ(picture.GetWidth(), 2u);
	}
	EXPECT_FALSE(picture.AdoptBuffer(nullptr, 16, 2, 2, Picture::Gray8));
	// Still the caller's after every refusal, so it is freed here.
	std::free(other);
}

TEST(PictureTest, CopyTakesPixelsAndDrawingStateButNotTheClipBox) {
	Picture source(3, 2, Picture::RGBA16);
	FillCounting(source);
	SetDrawingState(source);
	// Leaves only pixel (0, 0) open, so a copy that inherited the clip box would read 0 at (2, 1).
	source.SetClipping(0, 0, 0, 0);

	Picture constructed(source);
	// Differs from the source in size and format, so the assignment has to replace its storage,
	// whereas the copy constructor starts from nothing.
	Picture assigned(8, 8, Picture::Gray8);
	assigned = source;
	for (Picture *copy : {&constructed, &assigned}) {
		EXPECT_EQ(copy->GetFormat(), Picture::RGBA16);
		EXPECT_EQ(copy->GetWidth(), 3u);
		EXPECT_EQ(Bytes(*copy), Bytes(source));
		// Each copy has a buffer of its own.
		EXPECT_NE(copy->GetData(), source.GetData());
		ExpectChangedDrawingState(copy->GetRenderer());
		EXPECT_NE(copy->GetPixelRGBA(2, 1).w, 0); // not clipped
	}
}

TEST(PictureTest, CopyIntoAPictureOfTheSameShapeKeepsItsOwnClipBox) {
	Picture source(3, 3, Picture::Gray8);
	source.ClearRGBA(1, 1, 1);
	Picture target(3, 3, Picture::Gray8);
	target.SetClipping(1, 1, 1, 1);
	// The shapes match, so the target keeps its clip box, which spans just pixel (1, 1). The
	// source is white throughout, so the 0 read at (0, 0) comes from that box and not from the
	// copied pixels.
	target = source;
	EXPECT_EQ(target.GetPixelRGBA(0, 0).x, 0);
	EXPECT_EQ(target.GetPixelRGBA(1, 1).x, 1);
}

TEST(PictureTest, CopyOfEmptyAndZeroSizedPictures) {
	Picture empty;
	Picture target(2, 2, Picture::RGB8);
	target = empty;
	ExpectEmpty(target);
	Picture copy_of_empty(empty);
	ExpectEmpty(copy_of_empty);

	Picture zero(0, 0, Picture::RGBA8);
	Picture copy_of_zero(zero);
	EXPECT_EQ(copy_of_zero.GetFormat(), Picture::RGBA8);
	// An empty picture's renderer would drop this colour. Keeping it shows that the copy has a
	// real renderer although there are no pixels.
	copy_of_zero.SetFillColorRGBA(0.5f, 0, 0);
	EXPECT_EQ(copy_of_zero.GetRenderer().fill_color.r, 0.5);
}

TEST(PictureTest, SelfAssignmentChangesNothing) {
	Picture picture(2, 1, Picture::Gray8);
	FillCounting(picture);
	SetDrawingState(picture);
	const uint8_t *data = picture.GetData();
	// Assigning through a reference is still a self-assignment, but avoids the warning some
	// compilers give when the same name stands on both sides.
	Picture &alias = picture;
	picture = alias;
	EXPECT_EQ(picture.GetData(), data);
	EXPECT_EQ(Bytes(picture), (std::vector<uint8_t>{1, 2}));
	ExpectChangedDrawingState(picture.GetRenderer());
}

TEST(PictureTest, FreeEmptiesAndForgetsTheDrawingState) {
	Picture picture(4, 4, Picture::ABGR16);
	SetDrawingState(picture);
	picture.Free();
	ExpectEmpty(picture);
	ExpectDefaultDrawingState(picture.GetRenderer());

	// With no pixels left the colours go nowhere, so they must not reappear when the picture is
	// allocated again below.
	picture.SetPenColorRGBA(1, 1, 1);
	picture.SetFillColorRGBA(1, 1, 1);
	EXPECT_EQ(picture.GetRenderer().pen_color.r, 0);
	ASSERT_TRUE(picture.AllocAs(1, 1, Picture::RGB8));
	ExpectDefaultDrawingState(picture.GetRenderer());
}

TEST(PictureTest, EmptyPictureAnswersEveryOperationWithNothing) {
	Picture picture;
	picture.ClearClipping();
	EXPECT_FALSE(picture.SetClipping(0, 0, 1, 1));
	picture.ClearRGBA(1, 1, 1);
	picture.PutPixelRGBA(0, 0, 1, 1, 1);
	picture.BlendPixelRGBA(0, 0, 1, 1, 1);
	picture.Flip(true, true);
	// There is nothing to convert to a real format, but the invalid format is the one the picture
	// already has, so asking for that succeeds.
	EXPECT_FALSE(picture.Convert(Picture::RGB8));
	EXPECT_TRUE(picture.Convert(Picture::InvalidFormat));
	ExpectEmpty(picture);
}

TEST(PictureTest, SharedPictureIsDeletedByItsLastRelease) {
	shared_ptr<Picture> first(new Picture(2, 2, Picture::RGBA8));
	shared_ptr<Picture> second = first;
	EXPECT_EQ(first->get_refcount(), 2);
	// Dropping one of the two owners must leave the picture alive with a count of one.
	first.reset();
	EXPECT_EQ(second->get_refcount(), 1);
	second.reset(); // LeakSanitizer checks that the pixels and renderer went with it
}

TEST(MakeAGGRendererTest, MakesARendererForEveryPixelFormatOnly) {
	Picture empty;
	for (Picture::Format format : kAllFormats) {
		IAGGRenderer *renderer = MakeAGGRenderer(format, empty);
		EXPECT_NE(renderer, nullptr) << FormatName(format);
		// The caller owns the renderer. Deleting is harmless even after a failed expectation,
		// since deleting a null pointer does nothing.
		delete renderer;
	}
	// Values below, at and beyond the end of the valid formats must give null, not some other
	// format's renderer.
	for (int format : {-1, int(Picture::InvalidFormat), 24, 1000})
		EXPECT_EQ(MakeAGGRenderer(Picture::Format(format), empty), nullptr);
}

} // namespace
} // namespace vx::test

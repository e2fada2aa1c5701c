// Frames decoded from the test clips on the frame-decoding worker, each plane uploaded to an R8
// texture and read back: the bytes are the clip pattern's, at even and odd sizes.

#include "engine/picture/picture.h"
#include "engine/renderer/texture.h"
#include "engine/video/video_frame.h"

#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/video/clip_video_data.h"
#include "tests/engine/video/clips/clip_pattern.h"
#include "tests/engine/video/clips/test_clips.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vx::Picture;
using vx::VideoFrame;
using vx::gpu::Texture;
using vx::test::OpenRenderer;

// The clip's file name without its extension, and the picture size that it is opened with and that
// the expected pattern is computed for.
struct Clip {
	const char *name;
	uint32_t width, height;
};

TEST_F(OpenRenderer, EachPlaneOfEachFrameUploadsAndReadsBackAsThePattern) {
	for (const Clip &clip : {Clip{"vp8_64x48", 64, 48}, Clip{"vp9_64x48", 64, 48}, Clip{"vp8_321x241", 321, 241},
	                         Clip{"vp9_321x241", 321, 241}}) {
		SCOPED_TRACE(clip.name);
		vx::shared_ptr<vx::test::ClipVideoData> data(
		    new vx::test::ClipVideoData(vx::test::TestClipPath((std::string(clip.name) + ".webm").c_str()), 1));
		ASSERT_TRUE(data->Open(clip.width, clip.height, 0));
		const vx::VideoFormat format = data->GetFormat();
		vx::shared_ptr<VideoFrame> frame(new VideoFrame);
		for (uint32_t f = 0; f < vx::test::kClipFrameCount; ++f) {
			SCOPED_TRACE("frame " + std::to_string(f));
			// Waiting for each answer before the next request lets one frame serve the whole clip:
			// its planes are not overwritten while they are being read.
			ASSERT_TRUE(data->GetFrameAsync(frame).get());
			ASSERT_TRUE(frame->IsReady());
			// The clips run at 100 ms a picture, so frame 3 is stamped 300 ms.
			EXPECT_EQ(frame->GetTimestamp(), vx::time::from_ms(int(f) * 100));
			for (uint32_t plane = 0; plane < 3; ++plane) {
				SCOPED_TRACE("plane " + std::to_string(plane));
				const uint32_t w = format.GetPlaneWidth(plane), h = format.GetPlaneHeight(plane);
				// Planes hold their rows with no padding. For the 321x241 clips a chroma plane is
				// 161x121, or 19481 bytes.
				ASSERT_EQ(frame->GetPlaneData(plane)->GetDataSize(), uint64_t(w) * h);
				vx::shared_ptr<Texture> texture(
				    renderer->NewTexture("plane", w, h, Texture::R8, Texture::NoAA, Texture::UsageDefault, false));
				ASSERT_TRUE(texture->IsReady());
				renderer->BlitTexture(texture, *frame->GetPlaneData(plane), w, h);
				Picture picture;
				ASSERT_TRUE(renderer->CaptureTexture(texture, picture));
				ASSERT_EQ(picture.GetFormat(), Picture::Gray8);
				ASSERT_EQ(picture.GetWidth(), w);
				ASSERT_EQ(picture.GetHeight(), h);
				// Also read as rows without padding. Widths 321 and 161 are not multiples of 4, so
				// an upload or read-back that kept OpenGL's default 4-byte row alignment would
				// shift the rows and fail the comparison.
				const std::vector<uint8_t> read_back(picture.GetData(), picture.GetData() + size_t(w) * h);
				ASSERT_EQ(read_back, vx::test::ClipPatternPlane(plane, f, clip.width, clip.height));
			}
		}
		EXPECT_TRUE(data->IsEOF());
		// A request past the end fails but is still answered, and the frame becomes ready again
		// rather than staying pending.
		EXPECT_FALSE(data->GetFrameAsync(frame).get()) << "no picture after the last";
		EXPECT_TRUE(frame->IsReady());
	}
}

} // namespace

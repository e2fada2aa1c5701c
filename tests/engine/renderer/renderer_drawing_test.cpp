/*
 * Checks the calls that the renderer base makes to its back end for default states, quads, plain
 * indexed draws and texture creation. Each test starts from an opened RecordingRenderer with an
 * empty call list, runs one helper and compares the recorded text. Enumerators appear in that text
 * as numbers, so renumbering an enum changes the expected strings as well as the behaviour they
 * describe.
 */
#include "engine/picture/picture.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/texture_picture_format.h"
#include "tests/engine/renderer/recording_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vx::gpu::Texture;
using vx::test::RecordingRenderer;

class RendererDrawing : public ::testing::Test {
protected:
	void SetUp() override {
		vx::RegisterBasicTypes(vx::GetTypeRegistry());
		renderer = new RecordingRenderer;
		// Open must come first because it creates the quad buffers that Quad fills and draws from.
		// Clearing afterwards removes whatever opening recorded.
		ASSERT_TRUE(renderer->Open(640, 480));
		renderer->calls.clear();
	}
	vx::shared_ptr<RecordingRenderer> renderer;
};

TEST_F(RendererDrawing, DefaultStatesInTheirOrder) {
	renderer->SetDefaultStates();
	EXPECT_EQ(renderer->calls, (std::vector<std::string>{"EnableDepthTest 1", "SetDepthFunc 1", "EnableCulling 1",
	                                                     "SetCullFunc 0", "EnableBlending 0", "SetBlendFunc 2 3"}));
}

TEST_F(RendererDrawing, AQuadIsTwoTrianglesFromTheQuadBuffers) {
	// Each corner has three position and two UV floats, so four corners take 4 x 5 x 4 = 80 bytes.
	// The six indices join them into two triangles. The corner values are all different, so a
	// swapped corner or component would show in written.
	renderer->Quad({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f},
	               {0.7f, 0.8f});
	EXPECT_EQ(renderer->calls, (std::vector<std::string>{"UpdateBuffer vertex 0 80", "SetIndexSource index",
	                                                     "SetVertexSource vertex PositionUV0", "DrawIndexed 1 6 3 0"}));
	EXPECT_EQ(renderer->written, (std::vector<float>{1, 2, 3, 0.1f, 0.2f, 4,  5,  6,  0.3f, 0.4f,
	                                                 7, 8, 9, 0.5f, 0.6f, 10, 11, 12, 0.7f, 0.8f}));
	renderer->calls.clear();
	// Null buffers are passed on to the back end and recorded as "other", so the draw arguments
	// can be checked without creating any buffer.
	vx::gpu::DrawBuffers(*renderer, 9, nullptr, nullptr, vx::gpu::VertexLayoutPosition, vx::gpu::ValueUInt,
	                     vx::gpu::PrimitiveLine);
	EXPECT_EQ(renderer->calls,
	          (std::vector<std::string>{"SetIndexSource other", "SetVertexSource other other", "DrawIndexed 0 9 5 0"}));
}

TEST_F(RendererDrawing, TexturesFromPicturesTakeTheMatchingFormat) {
	struct Case {
		vx::Picture::Format picture;
		Texture::Format texture;
	};
	const Case cases[] = {{vx::Picture::RGBA8, Texture::RGBA8},         {vx::Picture::BGRA8, Texture::BGRA8},
	                      {vx::Picture::RGBA16, Texture::RGBA16},       {vx::Picture::RGBAF, Texture::RGBAF},
	                      {vx::Picture::GrayF, Texture::DepthF},        {vx::Picture::Gray8, Texture::R8},
	                      {vx::Picture::Gray16, Texture::R16},          {vx::Picture::RGB8, Texture::InvalidFormat},
	                      {vx::Picture::ARGB8, Texture::InvalidFormat}, {vx::Picture::BGRAF, Texture::InvalidFormat}};
	for (const Case &c : cases) {
		renderer->calls.clear();
		vx::Picture picture(3, 2, c.picture);
		vx::shared_ptr<Texture> texture(renderer->NewTexture("p"));
		// The four last fields of the expected line come from here: the format under test, then 0
		// for antialiasing, 2 for IsShaderResource and 1 for mipmaps.
		const bool created = renderer->CreateTexture(texture, picture, Texture::IsShaderResource, true);
		EXPECT_EQ(created, c.texture != Texture::InvalidFormat) << c.picture;
		// A picture format without a counterpart is refused before the back end is reached: the
		// texture is marked failed and no call is recorded.
		if (c.texture == Texture::InvalidFormat) {
			EXPECT_TRUE(texture->IsFailed());
			EXPECT_TRUE(renderer->calls.empty());
		} else {
			EXPECT_EQ(renderer->calls,
			          std::vector<std::string>{"CreateTexture data " + std::to_string(picture.GetBufferSize()) +
			                                   " 3x2 " + std::to_string(c.texture) + " 0 2 1"});
		}
	}
	// Captures map back; depth is read as four bytes per texel.
	EXPECT_EQ(vx::gpu::PictureFormatOf(Texture::Depth), vx::Picture::RGBA8);
	EXPECT_EQ(vx::gpu::PictureFormatOf(Texture::R16), vx::Picture::Gray16);
	EXPECT_EQ(vx::gpu::PictureFormatOf(Texture::InvalidFormat), vx::Picture::InvalidFormat);
	// A number outside the enumeration maps to the invalid format too.
	EXPECT_EQ(vx::gpu::PictureFormatOf(250), vx::Picture::InvalidFormat);

	renderer->calls.clear();
	// The sized shortcut passes no pixels and so a byte size of 0; R8 is recorded as 6, MSAA4x as
	// 2, IsRenderTarget as 1 and no mipmaps as 0.
	vx::shared_ptr<Texture> sized(
	    renderer->NewTexture("s", 100, 60, Texture::R8, Texture::MSAA4x, Texture::IsRenderTarget, false));
	EXPECT_EQ(renderer->calls, std::vector<std::string>{"CreateTexture none 0 100x60 6 2 1 0"});
}

} // namespace

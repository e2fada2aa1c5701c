#include "engine/picture/picture.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/texture_picture_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vx::gpu::Buffer;
using vx::gpu::Renderer;
using vx::gpu::Texture;

// A back end that records the operations the base's drawing and state helpers call, in order.
class RecordingRenderer : public Renderer {
public:
	using Renderer::CreateTexture;
	using Renderer::NewTexture;

	bool OpenBackend(uint32_t, uint32_t, int8_t, vx::Window::Visibility, vx::Window::Handle, bool) override {
		return true;
	}
	bool CreateBuffer(Buffer *, const void *, size_t, Buffer::Type, Buffer::Usage) override { return true; }
	bool UpdateBuffer(Buffer *buffer, const void *data, size_t offset, size_t size) override {
		calls.push_back("UpdateBuffer " + Which(buffer) + " " + std::to_string(offset) + " " + std::to_string(size));
		written.assign(static_cast<const float *>(data), static_cast<const float *>(data) + size / sizeof(float));
		return true;
	}
	void SetIndexSource(Buffer *buffer) override { calls.push_back("SetIndexSource " + Which(buffer)); }
	void SetVertexSource(Buffer *buffer, const vx::gpu::VertexLayout &layout) override {
		const bool uv = std::memcmp(&layout, &vx::gpu::VertexLayoutPositionUV0, sizeof(layout)) == 0;
		calls.push_back("SetVertexSource " + Which(buffer) + (uv ? " PositionUV0" : " other"));
	}
	void DrawIndexed(vx::gpu::PrimitiveType primitive, uint32_t count, vx::gpu::ValueType type,
	                 uint32_t first) override {
		calls.push_back("DrawIndexed " + std::to_string(primitive) + " " + std::to_string(count) + " " +
		                std::to_string(type) + " " + std::to_string(first));
	}
	void EnableDepthTest(bool on) override { calls.push_back("EnableDepthTest " + std::to_string(on)); }
	void SetDepthFunc(DepthFunc func) override { calls.push_back("SetDepthFunc " + std::to_string(func)); }
	void EnableCulling(bool on) override { calls.push_back("EnableCulling " + std::to_string(on)); }
	void SetCullFunc(CullFunc func) override { calls.push_back("SetCullFunc " + std::to_string(func)); }
	void EnableBlending(bool on) override { calls.push_back("EnableBlending " + std::to_string(on)); }
	void SetBlendFunc(BlendFunc s, BlendFunc d) override {
		calls.push_back("SetBlendFunc " + std::to_string(s) + " " + std::to_string(d));
	}
	bool CreateTexture(Texture *, const void *data, uint64_t size, int32_t width, int32_t height,
	                   Texture::Format format, Texture::AA aa, Texture::Usage usage, bool mipmaps) override {
		calls.push_back("CreateTexture " + std::string(data ? "data " : "none ") + std::to_string(size) + " " +
		                std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(format) + " " +
		                std::to_string(aa) + " " + std::to_string(usage) + " " + std::to_string(mipmaps));
		return true;
	}

	std::string Which(Buffer *buffer) const {
		return buffer == quad_index_buffer.get() ? "index" : buffer == quad_vertex_buffer.get() ? "vertex" : "other";
	}

	std::vector<std::string> calls;
	std::vector<float> written;
};

class RendererDrawing : public ::testing::Test {
protected:
	void SetUp() override {
		vx::RegisterBasicTypes(vx::GetTypeRegistry());
		renderer = new RecordingRenderer;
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
	renderer->Quad({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f},
	               {0.7f, 0.8f});
	EXPECT_EQ(renderer->calls, (std::vector<std::string>{"UpdateBuffer vertex 0 80", "SetIndexSource index",
	                                                     "SetVertexSource vertex PositionUV0", "DrawIndexed 1 6 3 0"}));
	EXPECT_EQ(renderer->written, (std::vector<float>{1, 2, 3, 0.1f, 0.2f, 4,  5,  6,  0.3f, 0.4f,
	                                                 7, 8, 9, 0.5f, 0.6f, 10, 11, 12, 0.7f, 0.8f}));
	renderer->calls.clear();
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
		const bool created = renderer->CreateTexture(texture, picture, Texture::IsShaderResource, true);
		EXPECT_EQ(created, c.texture != Texture::InvalidFormat) << c.picture;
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
	EXPECT_EQ(vx::gpu::PictureFormatOf(250), vx::Picture::InvalidFormat);

	renderer->calls.clear();
	vx::shared_ptr<Texture> sized(
	    renderer->NewTexture("s", 100, 60, Texture::R8, Texture::MSAA4x, Texture::IsRenderTarget, false));
	EXPECT_EQ(renderer->calls, std::vector<std::string>{"CreateTexture none 0 100x60 6 2 1 0"});
}

} // namespace

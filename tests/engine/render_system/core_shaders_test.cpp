// The five 2D core shaders, compiled from the core archive by the render system's initialisation
// and drawn with the renderer's own calls into the compose target, read back pixel by pixel.
// Positions are clip coordinates: world, view and projection are the identity.
#include "engine/picture/picture.h"
#include "tests/engine/render_system/pixel_target.h"
#include "tests/engine/render_system/render_system_fixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace vx::render {
namespace {

// Side of both the viewport and the test texture. Keeping them equal lets a full-screen quad map
// one texel to one pixel, which the exact comparisons rely on.
constexpr int kSide = 64;

// One vertex of the render system's immediate layout.
struct Vertex {
	float x, y, z;
	uint8_t rgba[4];
	uint16_t u, v;
};
// 12 bytes of position, 4 of colour and 4 of texture coordinates. Buffers are filled straight from
// this struct, so padding or a changed field would no longer match the immediate layout.
static_assert(sizeof(Vertex) == 20);

using test::Rgba;

Rgba Texel(int x, int y) { return test::QuadrantTexel(x, y, kSide); }

// Owns the steps shared by the tests: SetUp initialises the render system and uploads a quadrant
// texture, Draw renders with one core shader and returns the pixels, and At reads one of them.
// Each Draw clears the target first, so one test can compare several draws.
class CoreShaders : public test::RenderSystemFixture {
protected:
	void SetUp() override {
		RenderSystemFixture::SetUp();
		ASSERT_TRUE(system->Initialize(renderer.get()));
		// Compile and link failures are reported as log lines, so the log is searched here and a
		// broken shader fails with its message.
		for (const std::string &line : log.Take()) {
			EXPECT_EQ(line.find("compilation error"), std::string::npos) << line;
			EXPECT_EQ(line.find("link error"), std::string::npos) << line;
		}
		const std::vector<uint8_t> pixels = test::QuadrantPixels(kSide);
		quadrants = renderer->NewTexture("quadrants");
		ASSERT_TRUE(renderer->CreateTexture(quadrants.get(), pixels.data(), pixels.size(), kSide, kSide,
		                                    gpu::Texture::RGBA8, gpu::Texture::NoAA, gpu::Texture::IsShaderResource,
		                                    false));
		renderer->SetDefaultStates();
		renderer->SetIdentityMatrices();
	}
	void TearDown() override {
		// The shader is unset and the texture released before the base class tears its part down,
		// since both still depend on the renderer.
		renderer->SetShader(nullptr);
		quadrants.reset();
		RenderSystemFixture::TearDown();
	}

	// Clears the compose target, draws the triangles with the shader and reads the target back.
	Picture Draw(CoreShader core, const std::vector<Vertex> &vertices, const std::vector<uint16_t> &indices,
	             bool depth_test) {
		gpu::Shader *shader = system->GetCoreShader(core);
		// Draw returns a Picture, and gtest's ASSERT macros work only in functions returning void,
		// so failures here are recorded and the function goes on.
		EXPECT_NE(shader, nullptr);
		renderer->SetRenderTarget(system->GetComposeRenderTarget());
		renderer->SetViewport(fRect(0, 0, kSide, kSide));
		// Opaque black and depth 1, the farthest value: the tests compare undrawn pixels with {0,
		// 0, 0, 255}, and geometry at z = 0 passes the depth test.
		renderer->Clear(Color(0, 0, 0, 1), 1, gpu::Renderer::ClearAll);
		renderer->EnableDepthTest(depth_test);
		EXPECT_TRUE(renderer->SetShader(shader));
		const Matrix4 identity = Matrix4::Identity;
		renderer->SetShaderTransformBuiltins(Matrix44::Identity, identity, identity, &identity, &identity, nullptr,
		                                     nullptr, &identity, 1);
		// Comes after SetShader, since the variable is looked up by name alone, with no shader
		// passed.
		renderer->SetShaderTexture(renderer->GetShaderVariable("u_tex"), quadrants.get());
		shared_ptr<gpu::Buffer> vertex_buffer(renderer->NewBuffer(vertices.data(), vertices.size() * sizeof(Vertex),
		                                                          gpu::Buffer::Vertex, gpu::Buffer::Static));
		shared_ptr<gpu::Buffer> index_buffer(renderer->NewBuffer(indices.data(), indices.size() * sizeof(uint16_t),
		                                                         gpu::Buffer::Index, gpu::Buffer::Static));
		gpu::DrawBuffers(*renderer, uint32_t(indices.size()), index_buffer.get(), vertex_buffer.get(),
		                 system->GetImmediateVertexLayout());
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
		// Unbinds the target before the texture behind it is read.
		renderer->SetRenderTarget(nullptr);
		Picture picture;
		EXPECT_TRUE(renderer->CaptureTexture(system->GetComposeTexture(0), picture));
		return picture;
	}
	// Window pixel (x, y), y up: the capture holds the texture's rows in their own order, the
	// first being the window's bottom row.
	static Rgba At(const Picture &picture, int x, int y) {
		// Reads four bytes for a pixel, in the order red, green, blue, alpha.
		const uint8_t *p = picture.GetPixelAddress(x, y);
		return {p[0], p[1], p[2], p[3]};
	}

	shared_ptr<gpu::Texture> quadrants;
};

// A triangle over the whole view, clockwise on screen (the engine's visible side).
std::vector<Vertex> FullScreenTriangle(Rgba color, bool clockwise, float z = 0) {
	const uint8_t r = uint8_t(color[0]), g = uint8_t(color[1]), b = uint8_t(color[2]), a = uint8_t(color[3]);
	// The long edge from (-1, 3) to (3, -1) passes through the corner (1, 1), so a single triangle
	// covers the whole view without an inner seam.
	std::vector<Vertex> v = {
	    {-1, -1, z, {r, g, b, a}, 0, 0}, {-1, 3, z, {r, g, b, a}, 0, 0}, {3, -1, z, {r, g, b, a}, 0, 0}};
	// Swapping two corners reverses the winding and leaves the covered area the same.
	if (!clockwise)
		std::swap(v[1], v[2]);
	return v;
}

// Two clockwise triangles covering the view, texture coordinates 0 to 1.
std::vector<Vertex> FullScreenQuad(Rgba color, float z) {
	const uint8_t r = uint8_t(color[0]), g = uint8_t(color[1]), b = uint8_t(color[2]), a = uint8_t(color[3]);
	// The coordinates are 16-bit, with 65535 standing for 1. v is 0 at the bottom, where the
	// capture has its first row, so pixel (x, y) should show texel (x, y) without a flip.
	return {{-1, -1, z, {r, g, b, a}, 0, 0},
	        {-1, 1, z, {r, g, b, a}, 0, 65535},
	        {1, 1, z, {r, g, b, a}, 65535, 65535},
	        {1, -1, z, {r, g, b, a}, 65535, 0}};
}
// Both triangles share the diagonal from corner 0 to corner 2 and go round clockwise, so neither
// is culled.
const std::vector<uint16_t> kQuadIndices = {0, 1, 2, 0, 2, 3};

TEST_F(CoreShaders, EachCompilesFromTheCoreArchive) {
	// The enum value doubles as the index into kCoreShaderFiles, so the two must keep the same
	// order; the name check catches a mismatch.
	for (uint32_t i = 0; i < kCore2DShaderCount; ++i) {
		gpu::Shader *shader = system->GetCoreShader(CoreShader(i));
		ASSERT_NE(shader, nullptr) << kCoreShaderFiles[i].path;
		EXPECT_TRUE(shader->IsReady()) << kCoreShaderFiles[i].path;
		EXPECT_FALSE(shader->IsFailed()) << kCoreShaderFiles[i].path;
		EXPECT_EQ(shader->GetName(), string(kCoreShaderFiles[i].path));
	}
}

// Flat colours: one draw, the same expected pixel at the centre and near each corner.
TEST_F(CoreShaders, FlatColoursFollowTheShaderAndTheWinding) {
	const Rgba clear{0, 0, 0, 255};
	const struct {
		const char *name;
		CoreShader shader;
		Rgba color;
		bool clockwise;
		Rgba expected;
	} cases[] = {
	    {"clockwise in red", ShaderSingleColor, {255, 0, 0, 255}, true, {255, 0, 0, 255}},
	    {"counter-clockwise is culled", ShaderSingleColor, {255, 0, 0, 255}, false, clear},
	    {"half grey stays 127", ShaderSingleColor, {127, 127, 127, 255}, true, {127, 127, 127, 255}},
	    {"colour alpha reaches the target", ShaderSingleColor, {10, 20, 30, 40}, true, {10, 20, 30, 40}},
	    {"simple ignores the colours", ShaderSimple, {255, 0, 0, 255}, true, {255, 255, 255, 255}},
	    {"simple without colours", ShaderSimple, {0, 0, 0, 0}, true, {255, 255, 255, 255}},
	    {"simple is culled too", ShaderSimple, {0, 0, 0, 0}, false, clear},
	};
	for (const auto &c : cases) {
		const Picture picture = Draw(c.shader, FullScreenTriangle(c.color, c.clockwise), {0, 1, 2}, true);
		// The centre and a pixel near each corner. (62, 62) lies next to the triangle's long edge,
		// where missing coverage would show first.
		for (const auto &[x, y] : {std::pair{32, 32}, {1, 1}, {62, 1}, {1, 62}, {62, 62}})
			EXPECT_EQ(At(picture, x, y), c.expected) << c.name << " at " << x << "," << y;
	}
}

TEST_F(CoreShaders, TexturesAreCopiedTexelForTexel) {
	// The vertex colour is all zero here and in the next draw, so a shader that multiplied by it
	// would give black instead of the texture.
	const Picture copied = Draw(ShaderSingleTexture, FullScreenQuad({0, 0, 0, 0}, 0), kQuadIndices, true);
	const Picture presented = Draw(ShaderSingleTexture2D, FullScreenQuad({0, 0, 0, 0}, 1), kQuadIndices, false);
	// White leaves the texture unchanged when multiplied, so this third shader must match the same
	// texels.
	const Picture white = Draw(ShaderSingleTextureColor, FullScreenQuad({255, 255, 255, 255}, 0), kQuadIndices, true);
	for (int y = 0; y < kSide; ++y)
		for (int x = 0; x < kSide; ++x) {
			ASSERT_EQ(At(copied, x, y), Texel(x, y)) << "single_texture at " << x << "," << y;
			ASSERT_EQ(At(presented, x, y), Texel(x, y)) << "single_texture_2d at " << x << "," << y;
			ASSERT_EQ(At(white, x, y), Texel(x, y)) << "single_texture_color in white at " << x << "," << y;
		}
}

TEST_F(CoreShaders, TextureTimesColourScalesEachChannel) {
	const Picture picture = Draw(ShaderSingleTextureColor, FullScreenQuad({127, 255, 255, 255}, 0), kQuadIndices, true);
	// One point well inside each quadrant, away from the borders at 32.
	for (const auto &[x, y] : {std::pair{8, 8}, {56, 8}, {8, 56}, {56, 56}}) {
		const Rgba t = Texel(x, y), drawn = At(picture, x, y);
		// Only red is scaled. Adding 127 before dividing by 255 rounds to the nearest integer: a
		// texel of 255 gives 32512 / 255 = 127. One step of difference is allowed for the rounding
		// on the GPU.
		EXPECT_LE(std::abs(drawn[0] - (t[0] * 127 + 127) / 255), 1) << x << "," << y;
		for (int c = 1; c < 4; ++c)
			EXPECT_EQ(drawn[c], t[c]) << x << "," << y << " channel " << c;
	}
}

// single_texture_2d keeps z = 1: on the far plane the depth test against a cleared buffer fails.
TEST_F(CoreShaders, ThePresentingQuadNeedsTheDepthTestOff) {
	// The quad at z = 1 has the same depth as the cleared buffer. With the test on, equal depth
	// does not pass and the clear colour stays; with it off, the texture appears.
	const struct {
		bool depth_test;
		bool drawn;
	} cases[] = {{true, false}, {false, true}};
	for (const auto &c : cases) {
		const Picture picture =
		    Draw(ShaderSingleTexture2D, FullScreenQuad({0, 0, 0, 0}, 1), kQuadIndices, c.depth_test);
		const Rgba clear{0, 0, 0, 255};
		EXPECT_EQ(At(picture, 8, 8), c.drawn ? Texel(8, 8) : clear) << c.depth_test;
		EXPECT_EQ(At(picture, 56, 56), c.drawn ? Texel(56, 56) : clear) << c.depth_test;
	}
}

} // namespace
} // namespace vx::render

// Immediate drawing and the simple graphic engine drawn on Mesa's software rasterizer into a
// 64 x 64 target of the test's own, read back pixel by pixel: the automatic shader choice, the
// packed colours and texture coordinates, screen quads, sprites and raster-font text.
#include "engine/font/raster_font.h"
#include "engine/io/core_resources.h"
#include "engine/picture/picture.h"
#include "engine/render_system/simple_graphic_engine.h"
#include "tests/engine/render_system/pixel_target.h"
#include "tests/engine/render_system/render_system_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace vx::render {
namespace {

// Side in pixels of both the target and the quadrant texture. They must stay equal: the one-to-one
// tests compare pixel (x, y) with texel (x, y) directly.
constexpr int kSide = 64;
using test::Rgba;
// Expected wherever nothing was drawn, so it also marks culled triangles and the gaps between
// sprites.
const Rgba kClear{0, 0, 0, 255};

Rgba Texel(int x, int y) { return test::QuadrantTexel(x, y, kSide); }

class ImmediatePixels : public test::RenderSystemFixture {
protected:
	void SetUp() override {
		RenderSystemFixture::SetUp();
		ASSERT_TRUE(system->Initialize(renderer.get(), false));
		ASSERT_TRUE(system->IsInitialized());
		const std::vector<uint8_t> pixels = test::QuadrantPixels(kSide);
		quadrants = renderer->NewTexture("quadrants");
		ASSERT_TRUE(renderer->CreateTexture(quadrants.get(), pixels.data(), pixels.size(), kSide, kSide,
		                                    gpu::Texture::RGBA8, gpu::Texture::NoAA, gpu::Texture::IsShaderResource,
		                                    false));
		target = std::make_unique<test::PixelTarget>(*renderer, kSide);
		ASSERT_TRUE(target->made);
	}
	// The shader is unbound, then the target and texture are released, before the base fixture's
	// TearDown runs, because both came from its renderer.
	void TearDown() override {
		renderer->SetShader(nullptr);
		target.reset();
		quadrants.reset();
		RenderSystemFixture::TearDown();
	}

	// Clears the target with identity matrices (or the 2D ones) and the default states.
	void Begin(bool two_d = false) {
		target->Begin();
		if (two_d)
			renderer->Set2DMatrices(true);
		else
			renderer->SetIdentityMatrices();
	}
	Picture End() { return target->End(); }
	static Rgba At(const Picture &picture, int x, int y) { return test::PixelAt(picture, x, y); }

	shared_ptr<gpu::Texture> quadrants;
	std::unique_ptr<test::PixelTarget> target;
};

// The centre and one pixel in from each corner: enough to show that a triangle fills the whole
// target, or leaves all four corners and the middle untouched.
const std::array<std::pair<int, int>, 5> kProbes = {{{32, 32}, {1, 1}, {62, 1}, {1, 62}, {62, 62}}};

TEST_F(ImmediatePixels, FullScreenTrianglesFollowColoursAndWinding) {
	const Color red(1, 0, 0, 1);
	const Color colors[3] = {red, red, red};
	const struct {
		const char *name;
		bool clockwise;
		const Color *colors;
		Rgba expected;
	} cases[] = {
	    {"clockwise in red", true, colors, {255, 0, 0, 255}},
	    {"counter-clockwise is culled", false, colors, kClear},
	    {"no colours draw white", true, nullptr, {255, 255, 255, 255}},
	};
	for (const auto &c : cases) {
		// One oversized triangle covers the whole -1..1 square: its long edge runs from (-1, 3) to
		// (3, -1) and just touches the corner (1, 1). In this order the vertices run clockwise
		// with y up; swapping the last two reverses the winding without moving an edge, so only
		// culling can change the result.
		Vector3 positions[3] = {{-1, -1, 0}, {-1, 3, 0}, {3, -1, 0}};
		if (!c.clockwise)
			std::swap(positions[1], positions[2]);
		Begin();
		system->DrawTriangleAuto(1, positions, c.colors, nullptr, nullptr);
		const Picture picture = End();
		for (const auto &[x, y] : kProbes)
			EXPECT_EQ(At(picture, x, y), c.expected) << c.name << " at " << x << "," << y;
	}
}

// Bottom-left, top-left, top-right, bottom-right. Both index triples, 0 1 2 and 0 2 3, therefore
// run clockwise and survive culling. Each texture coordinate is (position + 1) / 2, so v grows
// upwards with y.
const Vector3 kQuad[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
const Vector2 kQuadUV[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
const uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

TEST_F(ImmediatePixels, ATextureDrawnOneToOneCopiesItsTexels) {
	Begin();
	system->DrawTriangleAuto(2, kQuad, nullptr, kQuadUV, quadrants.get(), kQuadIndices, 4);
	const Picture picture = End();
	// Exact equality is fair here: the centre of pixel x gives u = (x + 0.5) / 64, which is the
	// centre of texel x, so neighbouring texels have no weight.
	for (int y = 0; y < kSide; ++y)
		for (int x = 0; x < kSide; ++x)
			ASSERT_EQ(At(picture, x, y), Texel(x, y)) << x << "," << y;
}

TEST_F(ImmediatePixels, ColoursScaleTheTexture) {
	const Color half(0.5f, 1, 1, 1);
	const Color colors[4] = {half, half, half, half};
	Begin();
	system->DrawTriangleAuto(2, kQuad, colors, kQuadUV, quadrants.get(), kQuadIndices, 4);
	const Picture picture = End();
	for (const auto &[x, y] : {std::pair{8, 8}, {56, 8}, {8, 56}, {56, 56}}) {
		const Rgba t = Texel(x, y), drawn = At(picture, x, y);
		// Red 0.5 falls between the bytes 127 and 128, hence the tolerance of one. The + 127
		// rounds the division to nearest: a texel of 255 gives (255 * 127 + 127) / 255 = 127 and a
		// texel of 0 stays 0. The other channels are scaled by 1 and must come through exactly.
		EXPECT_LE(std::abs(drawn[0] - (t[0] * 127 + 127) / 255), 1) << x << "," << y;
		for (int k = 1; k < 4; ++k)
			EXPECT_EQ(drawn[k], t[k]) << x << "," << y << " channel " << k;
	}
}

TEST_F(ImmediatePixels, AFullScreenQuadPresentsTheTexture) {
	Begin();
	// Unlike DrawTriangleAuto, the quad call takes no texture, so the shader and its u_tex are
	// bound by hand before it.
	renderer->EnableDepthTest(false);
	ASSERT_TRUE(renderer->SetShader(system->GetCoreShader(ShaderSingleTexture2D)));
	renderer->SetShaderTexture(renderer->GetShaderVariable("u_tex"), quadrants.get());
	system->DrawFullscreenQuad({1, 1});
	Picture picture = End();
	for (int y = 0; y < kSide; ++y)
		for (int x = 0; x < kSide; ++x)
			ASSERT_EQ(At(picture, x, y), Texel(x, y)) << x << "," << y;

	// The right half of the window shows the top-left quarter of the texture.
	Begin();
	renderer->EnableDepthTest(false);
	ASSERT_TRUE(renderer->SetShader(system->GetCoreShader(ShaderSingleTexture2D)));
	renderer->SetShaderTexture(renderer->GetShaderVariable("u_tex"), quadrants.get());
	// The first rectangle is in texture space, the second in window space. Pixel (40, 8) samples
	// about texel (8, 36) and pixel (60, 60) about texel (28, 62); both lie at x below 32 and y
	// from 32 up, the same quadrant as the texels they are compared with.
	system->DrawScreenQuad({0, 0.5f, 0.5f, 1}, {0.5f, 0, 1, 1});
	picture = End();
	EXPECT_EQ(At(picture, 8, 32), kClear);
	EXPECT_EQ(At(picture, 40, 8), Texel(0, 40));
	EXPECT_EQ(At(picture, 60, 60), Texel(0, 60));
}

TEST_F(ImmediatePixels, SpritesCoverTheirSquare) {
	Begin(true);
	const Vector3 centres[2] = {{16, 16, 0}, {48, 48, 0}};
	const Color colors[2] = {{0, 1, 0, 1}, {0, 0, 1, 1}};
	// Size times scale is half the side of the square, in pixels under the 2D matrices. The first
	// sprite spans 12..20 on both axes and the second 40..56, so (41, 55) tests a spot near a
	// corner and (32, 32) lies between them.
	const float scales[2] = {1, 2};
	system->DrawSpriteAuto(2, centres, colors, scales, nullptr, 4);
	const Picture picture = End();
	EXPECT_EQ(At(picture, 16, 16), (Rgba{0, 255, 0, 255}));
	EXPECT_EQ(At(picture, 13, 18), (Rgba{0, 255, 0, 255}));
	EXPECT_EQ(At(picture, 21, 16), kClear) << "size 4 reaches 4 pixels from the centre";
	EXPECT_EQ(At(picture, 41, 55), (Rgba{0, 0, 255, 255})) << "scale 2 doubles it";
	EXPECT_EQ(At(picture, 32, 32), kClear);
}

// The text of a raster font lands inside the box GetTextRect gives around the pen, and fills it.
TEST_F(ImmediatePixels, EngineTextLandsWhereTheFontMeasuresIt) {
	ASSERT_TRUE(MountInternalCoreResources() || filesystem.IsPrefixMounted("@core/"));
	shared_ptr<RasterFont> font(new RasterFont("@core/fonts/default.ttf", 16));
	const fRect box = font->GetTextRect(*system, "Hi!");
	const float pen_x = 10, pen_y = 30;
	SimpleGraphicEngine engine;
	// Text comes before Begin clears the target, so the pixels read back can only come from the
	// Draw call after it.
	engine.Text(pen_x, pen_y, 0, "Hi!", Color(1, 1, 1, 1), font.get());
	Begin(true);
	engine.Draw(system.get());
	const Picture picture = End();
	// The box starts inverted, so the first lit pixel sets all four sides, and ex stays -1 if
	// there is none. Pixels with red of 64 or less are not counted, which keeps faint glyph edges
	// from widening the box.
	int sx = kSide, sy = kSide, ex = -1, ey = -1;
	for (int y = 0; y < kSide; ++y)
		for (int x = 0; x < kSide; ++x)
			if (At(picture, x, y)[0] > 64) {
				// The low sides are inclusive and the high sides one past the last lit pixel, to
				// match a box measured by its edges.
				sx = std::min(sx, x), sy = std::min(sy, y);
				ex = std::max(ex, x + 1), ey = std::max(ey, y + 1);
			}
	ASSERT_GE(ex, 0) << "no text was drawn";
	// The box is y down from the pen; the window is y up.
	const float box_sx = pen_x + box.sx, box_ex = pen_x + box.ex;
	// Flipping y swaps the roles of sy and ey. A box from -2 to 12 around a pen at 30 becomes
	// 18..32 in the window.
	const float box_sy = pen_y - box.ey, box_ey = pen_y - box.sy;
	EXPECT_NEAR(sx, box_sx, 2);
	EXPECT_NEAR(ex, box_ex, 2);
	EXPECT_NEAR(sy, box_sy, 2);
	EXPECT_NEAR(ey, box_ey, 2);
	EXPECT_TRUE(system->GetRasterFontBatch().entries.empty());
}

} // namespace
} // namespace vx::render

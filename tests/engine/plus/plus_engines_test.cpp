// The Plus object's two simple graphic engines, and a generated cube drawn through one of them with
// the default material on Mesa's software rasterizer.
#include "engine/geometry/geometry.h"
#include "engine/math/projection.h"
#include "engine/picture/picture.h"
#include "engine/plus/plus.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/pixel_target.h"
#include "tests/engine/render_system/render_system_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <cstdlib>

namespace vx {
namespace {

// Checks the default draw state of a new Plus object's 2D and 3D engines, then draws a cube
// offscreen and compares pixels. The cube test's fixture prepares the render system and a 64 by 64
// target. The cube becomes render geometry, is queued in engine_3d, drawn by Draw between the
// target's Begin and End, and read from the picture End returns. The view and the ambient colour
// are set before Draw, since the view shapes the draw and the ambient must be found unchanged
// after it.
TEST(PlusEngines, TwoDimensionsDrawWithoutDepthThreeWithTheDefaults) {
	Plus plus;
	EXPECT_FALSE(plus.engine_2d.GetDepthTest());
	EXPECT_FALSE(plus.engine_2d.GetDepthWrite());
	EXPECT_EQ(plus.engine_2d.GetBlendMode(), render::BlendOpaque);
	EXPECT_TRUE(plus.engine_2d.GetTextSnapping());
	EXPECT_TRUE(plus.engine_3d.GetDepthTest());
	EXPECT_TRUE(plus.engine_3d.GetDepthWrite());
	EXPECT_EQ(plus.engine_3d.GetBlendMode(), render::BlendOpaque);
	EXPECT_TRUE(plus.engine_3d.GetTextSnapping());
}

constexpr int kSide = 64;

class EngineCube : public render::test::RenderSystemFixture {
protected:
	void SetUp() override {
		RenderSystemFixture::SetUp();
		vx::test::RegisterCoreDocumentTypesOnce();
		ASSERT_TRUE(system->Initialize(renderer.get()));
		target = std::make_unique<render::test::PixelTarget>(*renderer, kSide);
		ASSERT_TRUE(target->made);
	}
	void TearDown() override {
		// The target was built from the renderer, so it is released before the base TearDown runs.
		renderer->SetShader(nullptr);
		target.reset();
		RenderSystemFixture::TearDown();
	}

	std::unique_ptr<render::test::PixelTarget> target;
};

// The default material lit by the engine's opaque white ambient: 0.8 of white, 204.
TEST_F(EngineCube, ACubeWithTheDefaultMaterialShowsTheMainRoadValue) {
	Plus plus;
	shared_ptr<core::Geometry> cube(plus.CreateCube(1, 1, 1));
	ASSERT_NE(cube, nullptr);
	render::sGeometry geometry = system->CreateGeometry(cube.get(), false);
	ASSERT_NE(geometry, nullptr);
	ASSERT_TRUE(geometry->IsReady());
	ASSERT_FALSE(geometry->IsFailed());

	target->Begin();
	// With zoom 2, a unit length three units away spans 2/3 of the -1 to 1 range, about 21 of the
	// 64 pixels, so pixel (32, 32) can be covered while (1, 1) stays clear.
	system->SetView(Matrix4::TranslationMatrix({0, 0, -3}),
	                ComputePerspectiveProjectionMatrix(0.1f, 100, 2, Vector2(1, 1)));
	// Had this ambient lit the cube, the centre would be near 0.8 * 0.1 * 255 = 20, not 204.
	system->SetAmbientColor(Color(0.1f, 0.1f, 0.1f, 1));
	plus.engine_3d.Geometry(0, 0, 0, 0, 0, 0, 1, 1, 1, geometry.get());
	plus.engine_3d.Draw(system.get());
	const Picture picture = target->End();
	EXPECT_EQ(system->GetAmbientColor().r, 0.1f) << "the ambient comes back after the draw";

	const uint8_t *centre = picture.GetPixelAddress(32, 32);
	for (int c = 0; c < 3; ++c)
		EXPECT_NEAR(centre[c], 204, 1) << "channel " << c;
	EXPECT_EQ(centre[3], 255);
	const uint8_t *corner = picture.GetPixelAddress(1, 1);
	EXPECT_EQ(corner[0], 0) << "the cube does not fill the view";
}

} // namespace
} // namespace vx

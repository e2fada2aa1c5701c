// The navigation system's debug visuals drawn on Mesa's software rasterizer into a 64 x 64 target
// and read back: the floor plan's mesh seen from above over grey, shaded by slope and blended.
#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"
#include "engine/math/projection.h"
#include "engine/picture/picture.h"
#include "engine/navigation/navigation.h"
#include "engine/navigation/navigation_geometry.h"
#include "engine/navigation/navigation_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "tests/engine/render_system/pixel_target.h"
#include "tests/engine/render_system/render_system_fixture.h"
#include "tests/engine/navigation/navigation_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace vx::render {
namespace {

constexpr int kSide = 64;
// The camera sees 24 x 24 units around the origin from above.
constexpr float kViewSize = 24;
using Rgb = std::array<int, 3>;
const Rgb kGrey{128, 128, 128};
// A quarter of (0.5, 0.5, 0.75) over three quarters of grey.
const Rgb kFlatMesh{128, 128, 143};

// The camera 50 above the origin, looking straight down.
Matrix4 CameraAbove() {
	return Matrix4::TransformationMatrix(Vector3(0, 50, 0), Matrix3::LookAt(Vector3(0, -1, 0)), Vector3::One);
}

class NavigationDebugVisuals : public test::RenderSystemFixture {
protected:
	void SetUp() override {
		RenderSystemFixture::SetUp();
		ASSERT_TRUE(system->Initialize(renderer.get(), false));
		pixels = std::make_unique<test::PixelTarget>(*renderer, kSide);
		ASSERT_TRUE(pixels->made);
		scene->AddSystem(navigation_system);
	}
	void TearDown() override {
		scene.reset();
		renderer->SetShader(nullptr);
		pixels.reset();
		RenderSystemFixture::TearDown();
	}

	// The system's debug visuals over grey.
	Picture Draw() {
		pixels->Begin();
		renderer->Clear(Color(0.5f, 0.5f, 0.5f, 1), 1, gpu::Renderer::ClearAll);
		system->SetView(CameraAbove(), ComputeOrthographicProjectionMatrix(1, 100, kViewSize, Vector2(1, 1)));
		navigation_system->DrawDebugVisuals(*system);
		EXPECT_EQ(renderer->GetWorldMatrix(), Matrix4::Identity);
		return pixels->End();
	}
	// The colour where a point of the ground shows.
	static Rgb At(const Picture &picture, const Vector3 &world) {
		const Vector3 seen = world * CameraAbove().InversedFast();
		const int x = int((seen.x / kViewSize + 0.5f) * kSide), y = int((seen.y / kViewSize + 0.5f) * kSide);
		const test::Rgba p = test::PixelAt(picture, x, y);
		return {p[0], p[1], p[2]};
	}
	static void ExpectColour(const Picture &picture, const Vector3 &world, const Rgb &expected) {
		const Rgb got = At(picture, world);
		for (int c = 0; c < 3; ++c)
			EXPECT_LE(std::abs(got[c] - expected[c]), 1)
			    << "at " << world.x << ", " << world.z << ": " << got[0] << " " << got[1] << " " << got[2];
	}

	std::unique_ptr<test::PixelTarget> pixels;
	shared_ptr<core::Scene> scene{new core::Scene};
	core::NavigationSystem *navigation_system = new core::NavigationSystem;
};

TEST_F(NavigationDebugVisuals, FloorMeshIsShadedOverTheBackground) {
	auto geometry = core::CreateNavigationGeometry(*vx::test::FloorPlan().Build(), core::NavigationConfig());
	auto *node = new core::Node("floor");
	auto *navigation = new core::Navigation;
	navigation->SetGeometry(geometry);
	node->AddComponent(navigation);
	scene->AddNode(node);
	scene->UpdateAndCommitWaitAll();
	log.Take();

	Picture picture = Draw();
	for (const Vector3 &floor : {Vector3(-5, 0, -5), Vector3(-5, 0, 5), Vector3(7, 0, 0), Vector3(0, 0, 6)})
		ExpectColour(picture, floor, kFlatMesh);
	// Off the floor, and under the wall with its margin: the background.
	for (const Vector3 &bare : {Vector3(-11.5f, 0, -11.5f), Vector3(11.5f, 0, 0), Vector3(-5, 0, 0)})
		ExpectColour(picture, bare, kGrey);
}

// A moved node draws its mesh where the node is; a scene-level component draws in world space.
TEST_F(NavigationDebugVisuals, NodeWorldMatrixPlacesTheMesh) {
	vx::test::PolygonSoup small;
	small.AddFloor(-3, -3, 3, 3);
	auto geometry = core::CreateNavigationGeometry(*small.Build(), core::NavigationConfig());
	auto *node = new core::Node("moved");
	node->AddComponent(new core::Transform(Vector3(6, 0, 6)));
	auto *navigation = new core::Navigation;
	navigation->SetGeometry(geometry);
	node->AddComponent(navigation);
	scene->AddNode(node);
	auto *scene_level = new core::Navigation;
	scene_level->SetGeometry(geometry);
	scene->AddComponent(scene_level);
	scene->UpdateAndCommitWaitAll();
	log.Take();

	Picture picture = Draw();
	ExpectColour(picture, Vector3(6, 0, 6), kFlatMesh);
	ExpectColour(picture, Vector3(0, 0, 0), kFlatMesh);
	ExpectColour(picture, Vector3(-6, 0, -6), kGrey);
	ExpectColour(picture, Vector3(6, 0, -6), kGrey);
}

} // namespace
} // namespace vx::render

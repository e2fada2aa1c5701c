// Decorators drawn by the scene: a camera node at the origin, the blue Environment and a decorator
// of the unit cube on a node of its own, the frame read back from a target of the test's own. The
// instances stand where their world matrices put them, whatever the node; the range hides what
// lies beyond it; the same bytes come with task workers and through the static tree.
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/camera_system.h"
#include "engine/scene/decorators/decorator.h"
#include "engine/scene/decorators/decorator_renderable.h"
#include "engine/scene/cameras_and_lights/environment.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "tests/engine/scene/render/scene_render_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vx::core {
namespace {

using render::test::Rgba;

const Rgba kLitCube = {51, 102, 204, 255};
const Rgba kBackground = {0, 0, 255, 255};

void ExpectNear(const Picture &picture, int x, int y, const Rgba &want, int tolerance) {
	const Rgba got = render::test::PixelAt(picture, x, y);
	for (int c = 0; c < 4; ++c)
		EXPECT_LE(std::abs(got[c] - want[c]), tolerance) << "channel " << c << " at " << x << ", " << y;
}
void ExpectExactly(const Picture &picture, int x, int y, const Rgba &want) { ExpectNear(picture, x, y, want, 0); }

class DecoratorMainRoad : public test::SceneRenderFixture {
protected:
	// The systems, the Environment, the camera and the decorator's node at the origin, committed.
	void BuildScene(bool is_static = false) {
		scene = new Scene;
		scene->AddSystem(shared_ptr<SceneSystem>(new TransformSystem));
		scene->AddSystem(shared_ptr<SceneSystem>(new CameraSystem));
		scene->AddSystem(shared_ptr<SceneSystem>(new RenderableSystem(renderer.system.get())));
		environment = new Environment;
		environment->SetBackgroundColor(Color(0, 0, 1, 1));
		environment->SetAmbientColor(Color(0.125f, 0.25f, 0.5f, 1));
		environment->SetAmbientIntensity(2);
		scene->AddComponent(environment.get());
		eye = new Node("eye");
		eye->AddComponent(new Transform);
		eye->AddComponent(new Camera);
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
		decorated = new Node("decorated");
		decorated->SetIsStatic(is_static);
		placement = new Transform;
		decorated->AddComponent(placement.get());
		decorator = new Decorator;
		decorated->AddComponent(decorator.get());
		decorator->SetGeometry(cube);
		scene->AddNode(decorated.get());
		scene->Commit();
		scene->WaitCommit();
	}
	void ReleaseScene() override {
		if (!scene)
			return;
		scene->Dispose();
		scene.reset();
		environment.reset();
		eye.reset();
		decorated.reset();
		placement.reset();
		decorator.reset();
	}

	// One frame of the scene presented to the test's target, read back.
	Picture Frame() { return FrameOf(*scene); }

	shared_ptr<Scene> scene;
	shared_ptr<Environment> environment;
	shared_ptr<Node> eye, decorated;
	shared_ptr<Transform> placement;
	shared_ptr<Decorator> decorator;
};

// One instance at (0, 0, 5) is the cube of the scene's own main road: the ambient times its
// intensity times the material's 0.8 at the centre, the background exactly at the corners. The
// instance is added after the first frame and shows from the frame after its commit. Moving the
// decorator's node changes nothing.
TEST_F(DecoratorMainRoad, OneInstanceDrawsAsTheCube) {
	OpenRenderer(0);
	ASSERT_FALSE(HasFatalFailure());
	for (bool is_static : {false, true}) {
		SCOPED_TRACE(is_static ? "static" : "dynamic");
		BuildScene(is_static);
		ExpectExactly(Frame(), 32, 32, kBackground);
		decorator->AddInstance(Matrix4::TranslationMatrix(Vector3(0, 0, 5)));
		const Picture added = Frame();
		// The addition waited for the commit.
		ExpectExactly(added, 32, 32, kBackground);
		const Picture drawn = Frame();
		ExpectNear(drawn, 32, 32, kLitCube, 2);
		for (const auto &[x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}})
			ExpectExactly(drawn, x, y, kBackground);
		placement->SetPosition(Vector3(3, 0, 0));
		Frame();
		const Picture moved = Frame();
		ExpectNear(moved, 32, 32, kLitCube, 2);
		ExpectExactly(moved, 52, 32, kBackground);
		ReleaseScene();
	}
	for (const std::string &line : log.Take()) {
		EXPECT_EQ(line.find("compilation error"), std::string::npos) << line;
		EXPECT_EQ(line.find("link error"), std::string::npos) << line;
	}
}

// With range 10, an instance 9 ahead shows and one 11 ahead does not; with the default range both
// would.
TEST_F(DecoratorMainRoad, TheRangeHidesWhatLiesBeyond) {
	OpenRenderer(0);
	ASSERT_FALSE(HasFatalFailure());
	struct Row {
		float z, range;
		bool shown;
	};
	for (const Row &row : {Row{9, 10, true}, Row{11, 10, false}, Row{11, 1000, true}}) {
		SCOPED_TRACE("at " + std::to_string(row.z) + ", range " + std::to_string(row.range));
		BuildScene();
		decorator->SetRange(row.range);
		decorator->AddInstance(Matrix4::TranslationMatrix(Vector3(0, 0, row.z)));
		Frame();
		const Picture picture = Frame();
		if (row.shown)
			ExpectNear(picture, 32, 32, kLitCube, 2);
		else
			ExpectExactly(picture, 32, 32, kBackground);
		ReleaseScene();
	}
}

// With four workers the frame is a task on the renderer's worker and the culling runs on the
// others: the bytes are those of the frame drawn inline, dynamic and static.
TEST_F(DecoratorMainRoad, TheSameFrameWithFourWorkers) {
	OpenRenderer(0);
	ASSERT_FALSE(HasFatalFailure());
	BuildScene();
	decorator->AddInstance(Matrix4::TranslationMatrix(Vector3(0, 0, 5)));
	Frame();
	const Picture inline_picture = Frame();
	ReleaseScene();
	cube.reset();
	Close();

	OpenRenderer(4);
	ASSERT_FALSE(HasFatalFailure());
	for (bool is_static : {false, true}) {
		SCOPED_TRACE(is_static ? "static" : "dynamic");
		BuildScene(is_static);
		decorator->AddInstance(Matrix4::TranslationMatrix(Vector3(0, 0, 5)));
		Frame();
		const Picture picture = Frame();
		ASSERT_EQ(picture.GetWidth(), inline_picture.GetWidth());
		for (const auto &[x, y] : {std::pair{32, 32}, {0, 0}, {40, 20}, {63, 63}})
			EXPECT_EQ(render::test::PixelAt(picture, x, y), render::test::PixelAt(inline_picture, x, y));
		ReleaseScene();
	}
}

} // namespace
} // namespace vx::core

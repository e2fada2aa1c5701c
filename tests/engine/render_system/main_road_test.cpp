// The main road's first pixels: a generated cube with the default material, loaded through the
// caches and drawn in the constant pass, once with every task run inline and once with the
// renderer on a task worker while the caller waits only on the cube's readiness.
#include "engine/foundation/future.h"
#include "engine/io/filesystem.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace vx::render {
namespace {

using test::CubeScene;
using test::kCubeSceneSide;

const Color kClear(0.2f, 0.4f, 0.6f, 1);
const Matrix4 kAtFive = Matrix4::TranslationMatrix(Vector3(0, 0, 5));

class MainRoad : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		vx::test::RegisterCoreDocumentTypesOnce();
		SetFilesystem(&filesystem);
	}
	void TearDown() override {
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	// Window pixel (x, y), y counted from the bottom.
	static const uint8_t *Pixel(const Picture &picture, int x, int y) {
		return picture.GetPixelAddress(x, kCubeSceneSide - 1 - y);
	}
	static void ExpectNear(const Picture &picture, int x, int y, const uint8_t (&rgb)[3], int tolerance) {
		const uint8_t *p = Pixel(picture, x, y);
		for (int c = 0; c < 3; ++c)
			EXPECT_LE(std::abs(int(p[c]) - int(rgb[c])), tolerance) << "channel " << c << " at " << x << ", " << y;
	}
	void ExpectNoShaderErrors() {
		for (const std::string &line : log.Take()) {
			EXPECT_EQ(line.find("compilation error"), std::string::npos) << line;
			EXPECT_EQ(line.find("link error"), std::string::npos) << line;
		}
	}

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	CubeScene scene;
};

// 0.8 of white ambient at the centre, the clear colour exactly in a corner.
TEST_F(MainRoad, TheCubeDrawsInTheConstantPass) {
	ASSERT_TRUE(scene.Open());
	sGeometry cube = scene.LoadCube();
	ASSERT_TRUE(cube);
	// Every task ran inline: the cube and its material are ready at once.
	ASSERT_TRUE(cube->IsReady());
	ASSERT_FALSE(cube->IsFailed());
	ASSERT_EQ(cube->GetMaterialCount(), 1u);
	EXPECT_EQ(cube->GetMaterial(0), scene.system->LoadMaterial("@core/materials/default.mat"));
	EXPECT_EQ(scene.system->HasGeometry(cube->GetName().c_str()), cube.get());
	EXPECT_EQ(scene.LoadCube(), cube);

	struct Case {
		Color ambient;
		uint8_t centre[3];
	};
	const Case cases[] = {{{1, 1, 1, 1}, {204, 204, 204}}, {{0.25f, 0.5f, 1, 1}, {51, 102, 204}}};
	for (const Case &c : cases) {
		const Picture picture = scene.Draw(cube.get(), kAtFive, c.ambient, kClear);
		ASSERT_EQ(picture.GetWidth(), unsigned(kCubeSceneSide));
		ExpectNear(picture, 32, 32, c.centre, 2);
		const uint8_t clear[3] = {51, 102, 153};
		ExpectNear(picture, 0, 0, clear, 0);
		ExpectNear(picture, 63, 63, clear, 0);
	}
	// Moved out of view, it leaves the clear colour.
	const Picture away =
	    scene.Draw(cube.get(), Matrix4::TranslationMatrix(Vector3(0, 0, -5)), Color(1, 1, 1, 1), kClear);
	const uint8_t clear[3] = {51, 102, 153};
	ExpectNear(away, 32, 32, clear, 0);
	ExpectNoShaderErrors();
	cube.reset();
	scene.Close();
}

// The same frame with the renderer on a task worker: the cube is loaded from this thread, which
// waits only on its readiness, and the pixels are those of the inline run.
TEST_F(MainRoad, TheSameCubeWithTaskWorkers) {
	Picture inline_picture;
	{
		ASSERT_TRUE(scene.Open());
		sGeometry cube = scene.LoadCube();
		inline_picture = scene.Draw(cube.get(), kAtFive, Color(1, 1, 1, 1), kClear);
		cube.reset();
		scene.Close();
	}

	task_system tasks;
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(2);
	bool opened = false;
	vx::test::RunOnTaskWorker(tasks, 0, [&] { opened = scene.Open(); });
	ASSERT_TRUE(opened);
	sGeometry cube = scene.LoadCube();
	ASSERT_TRUE(cube);
	while (!cube->IsReady())
		future<void>().wait_for(1);
	EXPECT_FALSE(cube->IsFailed());
	Picture picture;
	vx::test::RunOnTaskWorker(tasks, 0, [&] { picture = scene.Draw(cube.get(), kAtFive, Color(1, 1, 1, 1), kClear); });
	ASSERT_EQ(picture.GetWidth(), inline_picture.GetWidth());
	ASSERT_EQ(picture.GetHeight(), inline_picture.GetHeight());
	for (int y = 0; y < kCubeSceneSide; ++y)
		EXPECT_EQ(std::memcmp(picture.GetPixelAddress(0, y), inline_picture.GetPixelAddress(0, y), kCubeSceneSide * 4),
		          0)
		    << "row " << y;
	ExpectNoShaderErrors();
	cube.reset();
	vx::test::RunOnTaskWorker(tasks, 0, [&] { scene.Close(); });
	tasks.WaitAllTasks();
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
}

} // namespace
} // namespace vx::render

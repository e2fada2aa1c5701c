// A script writes and reads a render material's values while the renderer's worker draws a cube
// with that material frame after frame. The script's accesses run on that worker in the order it
// made them: every read sees the write before it, no draw reads a value half written (the
// ThreadSanitizer build sees no race), and the frame drawn after the last write shows its colour.
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/results.h"
#include "binding/vx_module.h"
#include "engine/io/filesystem.h"
#include "engine/script/lua_vm.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace vx::render {
namespace {

using test::CubeScene;
using test::kCubeSceneSide;

const Matrix4 kAtFive = Matrix4::TranslationMatrix(Vector3(0, 0, 5));
const Color kClear(0.2f, 0.4f, 0.6f, 1);

TEST(RenderMaterialWrites, RunOnTheRenderersWorkerInTheScriptsOrder) {
	vx::test::RegisterTypesOnce();
	vx::test::RegisterCoreDocumentTypesOnce();
	io::Filesystem filesystem;
	SetFilesystem(&filesystem);
	vx::test::RecordedLog log;

	task_system tasks;
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(4);
	CubeScene scene;
	bool opened = false;
	vx::test::RunOnTaskWorker(tasks, 0, [&] { opened = scene.Open(); });
	ASSERT_TRUE(opened);
	scene.renderer->SetWorkerAffinity(0);
	sGeometry cube = scene.LoadCube();
	ASSERT_TRUE(cube);
	while (!cube->IsReady())
		future<void>().wait_for(1);
	shared_ptr<Material> tint(cube->GetMaterial(0)->Clone());
	ASSERT_TRUE(cube->SetMaterial(0, tint.get()));

	// Frames keep coming on the worker while the script runs.
	std::atomic<bool> drawing{true};
	std::atomic<int> frames{0};
	future<void> drawer = vx::test::QueueOnTaskWorker(tasks, 1, [&] {
		while (drawing.load()) {
			vx::test::RunOnTaskWorker(tasks, 0, [&] { scene.Draw(cube.get(), kAtFive, Color(1, 1, 1, 1), kClear); });
			frames.fetch_add(1);
		}
	});

	{
		script::LuaVM vm{"script|Test"};
		ASSERT_TRUE(vm.Open());
		ASSERT_TRUE(vx::script::BindEngineModule(vm.GetState()));
		lua_State *L = vm.GetState();
		binding::PushObject(L, tint.get(), binding::Ownership::Auto);
		lua_setglobal(L, "tint");
		// Halfway through its writes the script waits for a frame begun after the wait began, so
		// that writes and draws overlap however fast either side runs.
		lua_pushlightuserdata(L, &frames);
		lua_pushcclosure(
		    L,
		    [](lua_State *state) {
			    const auto *drawn = static_cast<const std::atomic<int> *>(lua_touserdata(state, lua_upvalueindex(1)));
			    const int seen = drawn->load();
			    while (drawn->load() < seen + 2)
				    future<void>().wait_for(1);
			    return 0;
		    },
		    1);
		lua_setglobal(L, "wait_for_a_frame");
		ASSERT_TRUE(vm.Execute(R"(
			for i = 1, 200 do
				if i == 100 then wait_for_a_frame() end
				local v = i / 256
				tint:SetFloat4("diffuse_color", v, 1 - v, 0.5, 1)
				local r, g, b, a = tint:GetFloat4("diffuse_color")
				assert(r == v and g == 1 - v and b == 0.5 and a == 1, "read " .. i .. " saw " .. r)
				tint:SetFloat("glossiness", v)
				assert(tint:GetFloat("glossiness") == v)
			end
			tint:SetFloat4("diffuse_color", 0.25, 0.5, 1, 1)
		)",
		                       "writes"))
		    << vm.GetLastError();
		vm.Close();
	}
	drawing.store(false);
	drawer.wait();
	EXPECT_GE(frames.load(), 2);

	Picture picture;
	vx::test::RunOnTaskWorker(tasks, 0, [&] { picture = scene.Draw(cube.get(), kAtFive, Color(1, 1, 1, 1), kClear); });
	const uint8_t *centre = picture.GetPixelAddress(kCubeSceneSide / 2, kCubeSceneSide / 2 - 1);
	const int expected[3] = {64, 128, 255};
	for (int c = 0; c < 3; ++c)
		EXPECT_LE(std::abs(int(centre[c]) - expected[c]), 2) << "channel " << c;

	cube.reset();
	tint.reset();
	vx::test::RunOnTaskWorker(tasks, 0, [&] { scene.Close(); });
	tasks.WaitAllTasks();
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
	filesystem.UnmountAll();
	SetFilesystem(nullptr);
}

} // namespace
} // namespace vx::render

// The script system's render hooks in real frames: connected around each frame a scene draws, run
// in the render system's order on the thread of the render step, a clear of their own replacing
// the background; and what the engine environment holds of the fronts.
#include "engine/mixer/mixer_async.h"
#include "engine/render_system/render_system_async.h"
#include "engine/renderer/renderer_async.h"
#include "engine/scene/scene.h"
#include "engine/scene_script/script_engine_env.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/mixer/test_mixer.h"
#include "engine/geometry/geometry.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/run_on_task_worker.h"
#include "tests/engine/scene_script/render/scene_frame.h"
#include "tests/engine/scene_script/test_script_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace vx::core {
namespace {

using render::test::CubeScene;
using render::test::kCubeSceneSide;
using vx::test::DrawSceneFrame;
using vx::test::TestScriptSystem;

// The calls one frame of a scripted scene must record, in call order: the clear follows the begin,
// and three numbered pass ends come before the frame's end. Tests compare the whole vector, so a
// missing, repeated or swapped call fails. Post-processing has no entry because its signal is not
// emitted.
const std::vector<std::string> kFrameHooks = {"BeginDrawFrame",  "ClearFrame",      "EndRenderPass 0",
                                              "EndRenderPass 1", "EndRenderPass 2", "EndDrawFrame"};
const Color kBackground(0, 0, 1, 1);
// The same blue as kBackground, as four 8-bit channels: 0, 0, 1, 1 becomes 0, 0, 255, 255. Change
// both together, or the corner checks compare against a colour that was not set.
const uint8_t kBackgroundBytes[4] = {0, 0, 255, 255};
const uint8_t kRedBytes[4] = {255, 0, 0, 255};

class RenderHooks : public ::testing::Test {
protected:
	void SetUp() override { vx::test::RegisterTypesOnce(); }

	// On the context's thread: the render system cleared to the background each frame.
	bool OpenRenderer() {
		// On failure the render system is left untouched and the caller's ASSERT ends the test.
		if (!renderer.Open())
			return false;
		renderer.system->SetBackgroundColor(kBackground);
		return true;
	}
	void MakeScenes() {
		system = new TestScriptSystem;
		ASSERT_TRUE(system->Open());
		scripted = new Scene;
		scripted->AddSystem(system.get());
		plain = new Scene;
		// Both scenes go through one commit before anything is drawn. The commit may leave records
		// in the script system, so tests that compare calls empty them with Take first.
		scripted->UpdateAndCommitWaitAll();
		plain->UpdateAndCommitWaitAll();
	}
	void Release() {
		// The scripted scene is disposed and dropped while its script system is still open;
		// closing the system comes last, when no scene of the fixture uses it.
		scripted->Dispose();
		scripted.reset();
		plain.reset();
		system->Close();
		system.reset();
	}
	// Whether the four corners of the composed frame hold exactly these bytes.
	static void ExpectCorners(const Picture &picture, const uint8_t (&bytes)[4], const char *what) {
		// Checked first, because the corner coordinates below are computed from kCubeSceneSide and
		// must lie inside the picture.
		ASSERT_EQ(picture.GetWidth(), unsigned(kCubeSceneSide));
		// DrawSceneFrame draws no renderable, so whatever cleared the frame is what shows in the
		// corners.
		for (const auto &[x, y] : {std::pair{0, 0},
		                           {kCubeSceneSide - 1, 0},
		                           {0, kCubeSceneSide - 1},
		                           {kCubeSceneSide - 1, kCubeSceneSide - 1}})
			EXPECT_EQ(std::memcmp(picture.GetPixelAddress(x, y), bytes, 4), 0) << what << " at " << x << ", " << y;
	}
	// The listeners the render system has on its five hook signals.
	uint32_t HookListeners() const {
		// The counts are unsigned, so a sum of zero means that each of the five signals has no
		// listener.
		const render::RenderSystem &rs = *renderer.system;
		return rs.begin_draw_frame_signal.GetListenerCount() + rs.clear_frame_signal.GetListenerCount() +
		       rs.end_draw_frame_signal.GetListenerCount() + rs.end_render_pass_signal.GetListenerCount() +
		       rs.post_process_signal.GetListenerCount();
	}

	// Declared first and so destroyed last: members go in reverse order, which keeps the renderer
	// alive behind the scenes and the system when a failed assertion skips Release.
	CubeScene renderer;
	shared_ptr<TestScriptSystem> system;
	shared_ptr<Scene> scripted, plain;
};

TEST_F(RenderHooks, OneFrameCallsTheHooksInOrderAndOnlyForItsScene) {
	ASSERT_TRUE(OpenRenderer());
	MakeScenes();
	// Drops what opening and committing recorded, so that the next Take holds the drawn frame
	// alone.
	system->Take();
	DrawSceneFrame(*scripted, *renderer.system);
	EXPECT_EQ(system->Take(), kFrameHooks);
	// A set with exactly one id: all the recorded hooks ran on the calling thread, as no task
	// workers exist here.
	EXPECT_EQ(system->HookThreads(), std::set<std::thread::id>{std::this_thread::get_id()});
	EXPECT_EQ(HookListeners(), 0u) << "disconnected after the frame";

	// Another scene drawn by the same render system reaches none of them.
	DrawSceneFrame(*plain, *renderer.system);
	EXPECT_EQ(system->Take(), std::vector<std::string>{});
	// The render system never emits the post-process signal; the base hooks do nothing.
	DrawSceneFrame(*scripted, *renderer.system);
	DrawSceneFrame(*scripted, *renderer.system);
	// Two frames are taken together, 2 * 6 = 12 entries. A connection left over from the first
	// frame would add calls to the second and break the count.
	EXPECT_EQ(system->Take().size(), 2 * kFrameHooks.size());
	// The qualified names bypass the overrides of TestScriptSystem and run the base versions,
	// which is why the Take below finds nothing recorded. False from the base clear hook leaves
	// the clear to the render system.
	EXPECT_FALSE(system->ScriptSystem::OnClearFrame(*renderer.system));
	EXPECT_FALSE(
	    system->ScriptSystem::OnPostProcess(*renderer.system, render::PrimitiveLists(), nullptr, nullptr, nullptr));
	system->ScriptSystem::OnBeginDrawFrame(*renderer.system);
	system->ScriptSystem::OnEndDrawFrame(*renderer.system);
	system->ScriptSystem::OnEndRenderPass(*renderer.system, render::RenderPass::Opaque);
	EXPECT_EQ(system->Take(), std::vector<std::string>{});
	Release();
	renderer.Close();
}

TEST_F(RenderHooks, AClearOfTheHooksOwnReplacesTheBackground) {
	ASSERT_TRUE(OpenRenderer());
	MakeScenes();
	// Captured by reference, so one hook can be switched between frames without being replaced.
	bool clear_red = true;
	// The answer tells the render system whether the frame has been cleared. With true the red
	// stays; with false the hook has drawn nothing and the background colour is applied.
	system->clear_frame = [&](render::RenderSystem &rs) {
		if (clear_red)
			rs.GetRenderer()->Clear(Color(1, 0, 0, 1), 1, gpu::Renderer::ClearAll);
		return clear_red;
	};
	DrawSceneFrame(*scripted, *renderer.system);
	ExpectCorners(vx::test::ComposedFrame(*renderer.system), kRedBytes, "cleared by the hook");
	clear_red = false;
	DrawSceneFrame(*scripted, *renderer.system);
	ExpectCorners(vx::test::ComposedFrame(*renderer.system), kBackgroundBytes, "the hook answered false");
	// Switched on again on purpose: if the plain scene reached the hook, its corners would turn
	// red instead of staying blue.
	clear_red = true;
	DrawSceneFrame(*plain, *renderer.system);
	ExpectCorners(vx::test::ComposedFrame(*renderer.system), kBackgroundBytes, "a scene without scripts");
	Release();
	renderer.Close();
}

// With task workers the render step runs on the renderer's worker, and so do the hooks.
TEST_F(RenderHooks, WithWorkersTheHooksRunOnTheRenderersWorker) {
	task_system tasks;
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(2);
	bool opened = false;
	// The renderer is opened on worker 0, and drawing, reading back and closing go to the same
	// worker, because the graphics context belongs to the thread that opened it.
	vx::test::RunOnTaskWorker(tasks, 0, [&] { opened = OpenRenderer(); });
	// Asserted out here because a failing ASSERT returns from the function it stands in, which
	// inside the lambda would end just the task.
	ASSERT_TRUE(opened);
	MakeScenes();
	system->Take();
	std::thread::id worker;
	system->clear_frame = [&](render::RenderSystem &rs) {
		rs.GetRenderer()->Clear(Color(1, 0, 0, 1), 1, gpu::Renderer::ClearAll);
		return true;
	};
	Picture picture;
	// The locals written by the task are read right after this call, which relies on
	// RunOnTaskWorker waiting until the task is done.
	vx::test::RunOnTaskWorker(tasks, 0, [&] {
		worker = std::this_thread::get_id();
		DrawSceneFrame(*scripted, *renderer.system);
		picture = vx::test::ComposedFrame(*renderer.system);
	});
	EXPECT_EQ(system->Take(), kFrameHooks);
	EXPECT_EQ(system->HookThreads(), std::set<std::thread::id>{worker});
	// Without this check the comparison above would also pass if the task had simply run on the
	// test's own thread.
	EXPECT_NE(worker, std::this_thread::get_id());
	ExpectCorners(picture, kRedBytes, "cleared on the worker");
	Release();
	// Closed on its worker while the workers still exist; only then are the tasks waited for, the
	// workers deleted and the task system uninstalled.
	vx::test::RunOnTaskWorker(tasks, 0, [&] { renderer.Close(); });
	tasks.WaitAllTasks();
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
}

// Fronts whose release is recorded.
template <class Front> class RecordedFront : public Front {
public:
	// Whatever follows the name is passed on to the constructor of Front, so one template serves
	// fronts with different arguments.
	template <class... A>
	RecordedFront(std::vector<std::string> &released, const char *name, A... arguments)
	    : Front(arguments...), released(released), name(name) {}
	// Runs before the destructor of Front, so the list shows the order in which the fronts begin
	// to go. The vector is held by reference and must outlive every front.
	~RecordedFront() override { released.push_back(name); }

private:
	std::vector<std::string> &released;
	const char *name;
};

TEST_F(RenderHooks, TheEngineEnvironmentHoldsEachFrontAndReleasesTheMixersFirst) {
	ASSERT_TRUE(OpenRenderer());
	std::vector<std::string> released;
	vx::test::MixerRecord mixer_record;
	shared_ptr<render::RenderSystemAsync> render_front(
	    new RecordedFront<render::RenderSystemAsync>(released, "render system", renderer.system.get()));
	shared_ptr<gpu::RendererAsync> renderer_front(
	    new RecordedFront<gpu::RendererAsync>(released, "renderer", renderer.renderer.get()));
	shared_ptr<audio::MixerAsync> mixer_front(
	    new RecordedFront<audio::MixerAsync>(released, "mixer", new vx::test::TestMixer(mixer_record)));
	shared_ptr<ScriptEngineEnv> env(new ScriptEngineEnv(render_front.get(), renderer_front.get(), mixer_front.get()));
	EXPECT_EQ(env->GetRenderSystemAsync(), render_front.get());
	EXPECT_EQ(env->GetRendererAsync(), renderer_front.get());
	EXPECT_EQ(env->GetMixerAsync(), mixer_front.get());
	// Two references each: the test's own pointer and the environment's.
	for (const shared_object *front :
	     std::initializer_list<const shared_object *>{render_front.get(), renderer_front.get(), mixer_front.get()})
		EXPECT_EQ(front->get_refcount(), 2);
	// From here on the environment is the sole owner, and the empty list below shows that it keeps
	// all three alive.
	render_front.reset();
	renderer_front.reset();
	mixer_front.reset();
	EXPECT_EQ(released, std::vector<std::string>{});
	// The system takes its own reference, so resetting env drops the test's share and the fronts
	// stay until the system goes.
	shared_ptr<TestScriptSystem> holder(new TestScriptSystem(env.get()));
	env.reset();
	EXPECT_EQ(released, std::vector<std::string>{}) << "the system holds the environment";
	holder.reset();
	// The reverse of the order in which the constructor took them: render system, renderer, mixer.
	EXPECT_EQ(released, (std::vector<std::string>{"mixer", "renderer", "render system"}));
	renderer.Close();
}

} // namespace
} // namespace vx::core

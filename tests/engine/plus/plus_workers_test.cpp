#include "tests/engine/plus/plus_fixture.h"

#include "engine/foundation/thread.h"
#include "engine/render_system/render_system.h"
#include "engine/task_system/bound_calls.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace {

using vx::Color;
using vx::test::Filled;
using vx::test::PlusFixture;

// The threads the renderer's work ran on: its opening, shown frames, closing and deletion.
std::mutex recorded_lock;
std::set<uint32_t> renderer_threads;
int deletions = 0;

void Record(vx::gpu::Renderer &) {
	std::lock_guard<std::mutex> held(recorded_lock);
	renderer_threads.insert(vx::CurrentThreadId());
}

void RecordDeletion(vx::gpu::Renderer &renderer) {
	Record(renderer);
	std::lock_guard<std::mutex> held(recorded_lock);
	++deletions;
}

void Follow(vx::gpu::Renderer &renderer) {
	renderer.open_signal.Connect(Record);
	renderer.show_frame_signal.Connect(Record);
	renderer.close_signal.Connect(Record);
}

class PlusWorkers : public PlusFixture {
protected:
	void SetUp() override {
		PlusFixture::SetUp();
		renderer_threads.clear();
		deletions = 0;
		signals.created_signal.Connect(Follow);
		signals.deleted_signal.Connect(RecordDeletion);
	}
	uint32_t WorkerZero() {
		uint32_t id = 0;
		vx::test::RunOnTaskWorker(tasks, 0, [&id] { id = vx::CurrentThreadId(); });
		return id;
	}
	int Deletions() {
		std::lock_guard<std::mutex> held(recorded_lock);
		return deletions;
	}
};

TEST_F(PlusWorkers, RendererWorkRunsOnWorkerZeroAndEachTearDownEndsWithTheDeletions) {
	plus.CreateWorkers();
	ASSERT_GT(tasks.GetWorkerCount(), 0u);
	const uint32_t worker_zero = WorkerZero();
	ASSERT_NE(worker_zero, vx::CurrentThreadId());
	const Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
	int round = 0;
	for (const Color &color : colors) {
		SCOPED_TRACE(round);
		ASSERT_TRUE(Init());
		EXPECT_TRUE(plus.HasOutputWindow());
		EXPECT_TRUE(plus.GetRenderSystem()->IsInitialized());
		EXPECT_EQ(plus.GetRenderer()->GetWorkerAffinity(), 0);
		EXPECT_TRUE(Filled(ClearAndCapture(color), uint8_t(255 * color.r), uint8_t(255 * color.g),
		                   uint8_t(255 * color.b), 255));
		Frame();
		plus.RenderUninit();
		// The deletions were queued on worker 0; they have run when the tear-down returns.
		EXPECT_EQ(Deletions(), ++round);
		EXPECT_EQ(vx::GetRenderer(), nullptr);
		EXPECT_EQ(vx::GetRenderSystem(), nullptr);
	}
	std::lock_guard<std::mutex> held(recorded_lock);
	EXPECT_EQ(renderer_threads, std::set<uint32_t>{worker_zero});
}

TEST_F(PlusWorkers, TearDownWhileFramesWaitOnTheWorker) {
	plus.CreateWorkers();
	ASSERT_TRUE(Init());
	for (int i = 0; i < 200; ++i) {
		plus.GetRendererAsync()->Clear({float(i % 2), 0, 0, 1});
		plus.GetRendererAsync()->ShowFrame();
	}
	plus.RenderUninit();
	EXPECT_EQ(Deletions(), 1);
	ASSERT_TRUE(Init());
	EXPECT_TRUE(Filled(ClearAndCapture({0, 0, 1, 1}), 0, 0, 255, 255));
}

TEST_F(PlusWorkers, WorkersAreRefusedWhileTheRendererIsOpenOnThisThread) {
	ASSERT_TRUE(Init());
	log.Take();
	plus.CreateWorkers();
	EXPECT_EQ(tasks.GetWorkerCount(), 0u);
	EXPECT_EQ(Lines("error|"), std::vector<std::string>{"error|Task workers cannot start while the renderer's "
	                                                    "graphics context is bound to the script's thread"});
	EXPECT_TRUE(Filled(ClearAndCapture({1, 0, 0, 1}), 255, 0, 0, 255)) << "the renderer works on";
	plus.RenderUninit();
	plus.CreateWorkers();
	EXPECT_GT(tasks.GetWorkerCount(), 0u);
	ASSERT_TRUE(Init());
	EXPECT_TRUE(Filled(ClearAndCapture({0, 1, 0, 1}), 0, 255, 0, 255));
}

TEST_F(PlusWorkers, DeletingTheWorkersLeavesAWorkingRenderer) {
	plus.CreateWorkers();
	ASSERT_TRUE(Init());
	plus.DeleteWorkers();
	EXPECT_EQ(tasks.GetWorkerCount(), 0u);
	EXPECT_TRUE(Filled(ClearAndCapture({0, 1, 0, 1}), 0, 255, 0, 255));
	plus.RenderUninit();
	EXPECT_EQ(Deletions(), 1);
}

// A task on another worker that holds the renderer lets it go only once its body has returned,
// after it stopped counting as running; before that it sends many round trips through worker 0,
// so that counting round trips there cannot see it through.
TEST_F(PlusWorkers, UninitWaitsForATaskOnAnotherWorkerHoldingTheLastReference) {
	tasks.CreateWorkers(2);
	ASSERT_TRUE(Init());
	vx::shared_ptr<vx::gpu::Renderer> held(plus.GetRenderer());
	vx::test::QueueOnTaskWorker(tasks, 1, [held, this] {
		// The render system goes when the tear-down lets go of it, before it waits.
		while (vx::GetRenderSystem() != nullptr)
			std::this_thread::yield();
		for (int round = 0; round < 64; ++round)
			vx::test::RunOnTaskWorker(tasks, 0, [] {});
	});
	held = nullptr;
	plus.RenderUninit();
	EXPECT_EQ(vx::GetRenderer(), nullptr);
	EXPECT_EQ(Deletions(), 1);
}

// The set-up's loads run on the workers after the render system's initialisation has returned.
// Here no worker takes shared work until the set-up has returned: worker 1 is held, and worker 0
// runs only the work bound to it (the opening, the initialisation, the compiling of shaders). The
// shaders must still be ready when the set-up returns, or the first frame draws nothing.
TEST_F(PlusWorkers, InitReturnsWithTheCoreShadersLoadedWhileNoWorkerTakesSharedWork) {
	tasks.CreateWorkers(2);
	ASSERT_EQ(tasks.GetWorkerCount(), 2u);
	std::atomic<bool> released{false};
	const vx::future<void> held_one = vx::test::QueueOnTaskWorker(tasks, 1, [&released] {
		while (!released.load())
			std::this_thread::yield();
	});
	const vx::future<void> held_zero = vx::test::QueueOnTaskWorker(tasks, 0, [&released, this] {
		while (!released.load()) {
			// Every task bound to it here has a priority of 0 or more.
			vx::bound_calls::RunBoundWorkAbove(tasks, -1);
			std::this_thread::yield();
		}
	});
	const bool initialised = Init();
	// The core files carry the two-dimensional programs only; the others are not loaded at all.
	std::vector<vx::render::CoreShader> not_ready;
	for (uint32_t i = 0; initialised && i < vx::render::kCore2DShaderCount; ++i) {
		const vx::gpu::Shader *shader = plus.GetRenderSystem()->GetCoreShader(vx::render::CoreShader(i));
		if (!shader || !shader->IsReady() || shader->IsFailed())
			not_ready.push_back(vx::render::CoreShader(i));
	}
	released = true;
	held_one.wait();
	held_zero.wait();
	ASSERT_TRUE(initialised);
	EXPECT_TRUE(not_ready.empty()) << not_ready.size() << " core shaders not loaded, the first is " << not_ready[0];
	plus.Clear();
	plus.engine_2d.Quad(0, 0, 0, 0, 48, 0, 64, 48, 0, 64, 0, 0, 0, 0, 1, 1, nullptr, Color::White, Color::White,
	                    Color::White, Color::White);
	plus.Flip();
	vx::shared_ptr<vx::Picture> shown(new vx::Picture);
	ASSERT_TRUE(plus.GetRendererAsync()->CaptureFramebuffer(shown.get()).get());
	EXPECT_TRUE(Filled(*shown, 255, 255, 255, 255)) << "the first frame draws";
}

// A reference kept outside the tasks (a script's) keeps the renderer: the tear-down returns
// without it, and the renderer goes with that reference.
// A renderer kept outside the tasks lives on, closed and out of the process: its hooks went when
// RenderUninit took it out, and its deletion later lets go of nothing more.
TEST_F(PlusWorkers, AReferenceKeptOutsideTheTasksKeepsTheRendererOutOfTheProcessAndUninitReturns) {
	tasks.CreateWorkers(2);
	ASSERT_TRUE(Init());
	vx::shared_ptr<vx::gpu::Renderer> kept(plus.GetRenderer());
	plus.RenderUninit();
	EXPECT_EQ(vx::GetRenderer(), nullptr);
	EXPECT_TRUE(kept->IsRetired());
	EXPECT_FALSE(kept->IsOpen());
	EXPECT_EQ(vx::GetRenderSystem(), nullptr);
	EXPECT_EQ(Deletions(), 1);
	kept = nullptr;
	// Its deletion was queued on worker 0.
	vx::test::RunOnTaskWorker(tasks, 0, [] {});
	EXPECT_EQ(vx::GetRenderer(), nullptr);
	EXPECT_EQ(Deletions(), 1);
}

} // namespace

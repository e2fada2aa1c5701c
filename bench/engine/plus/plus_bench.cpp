// The Plus object's shortcuts against what they stand for, in the same run:
// - one RenderInit + RenderUninit cycle (renderer on task worker 0, window, render system, the
//   waits of the fronts and of the deletions) against opening and closing the renderer and
//   initialising and freeing the render system directly on that worker. Both compile the same
//   core shaders: Mesa's on-disk shader cache is off unless the environment sets it;
// - KeyDown, GetMousePos and UpdateClock, 1, 10 and 100 calls per iteration, against the device's
//   IsDown and GetValue and Clock::Update called directly: the cached device lookup should add
//   nothing per call, and the cost grow linearly;
// - the font cache's lookup with 1, 10 and 100 fonts against making its key alone.
#include "engine/foundation/clock.h"
#include "engine/foundation/format.h"
#include "engine/input/input_system.h"
#include "engine/io/filesystem.h"
#include "engine/plus/plus.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/renderer_async.h"
#include "engine/task_system/call_task.h"
#include "engine/task_system/task_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using vx::shared_ptr;
using vx::input::Device;

// One filesystem, task system with its workers and input system for the whole program, as
// start-up makes them.
struct Rig {
	vx::io::Filesystem filesystem;
	vx::task_system tasks;
	vx::input::System *input = nullptr;
	vx::Plus plus;

	Rig() {
		// A benchmark run needs no display.
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
		vx::RegisterBasicTypes(vx::GetTypeRegistry());
		vx::SetFilesystem(&filesystem);
		vx::SetTaskSystem(&tasks);
		tasks.CreateWorkers();
		input = vx::input::NewNativeInputSystem();
		vx::input::SetInputSystem(input);
		// The first window, context and core archive mount of the program cost ten times a later
		// cycle: neither side measures them.
		if (!plus.RenderInit(64, 48, 1, vx::Window::Hidden))
			std::abort();
		plus.RenderUninit();
	}
};

Rig &GetRig() {
	static Rig *rig = new Rig;
	return *rig;
}

template <class F> vx::future<void> QueueOnWorkerZero(vx::task_system &tasks, F f) {
	return vx::QueueCall(&tasks, f, 0);
}

// The core shaders parse on any worker and compile on worker 0 after the initialisation has
// returned: both sides wait for them the same way, so that both compile every one.
void AwaitCoreShaders(Rig &rig, benchmark::State &state) {
	rig.tasks.WaitAllTasks();
	const vx::render::RenderSystem *system = vx::GetRenderSystem();
	for (uint32_t i = 0; i < vx::render::kCore2DShaderCount; ++i)
		if (!system || !system->GetCoreShader(vx::render::CoreShader(i))->IsReady())
			state.SkipWithError("a core shader is not ready");
}

void BM_PlusRenderInitUninit(benchmark::State &state) {
	Rig &rig = GetRig();
	for (auto _ : state) {
		if (!rig.plus.RenderInit(64, 48, 1, vx::Window::Hidden))
			state.SkipWithError("RenderInit failed");
		AwaitCoreShaders(rig, state);
		rig.plus.RenderUninit();
	}
}
BENCHMARK(BM_PlusRenderInitUninit)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_YardstickOpenInitializeFreeCloseOnWorker(benchmark::State &state) {
	Rig &rig = GetRig();
	for (auto _ : state) {
		shared_ptr<vx::egl::Renderer> renderer;
		shared_ptr<vx::render::RenderSystem> system;
		QueueOnWorkerZero(rig.tasks, [&] {
			renderer = new vx::egl::Renderer(1);
			if (!renderer->Open(64, 48, 32, vx::Window::Hidden))
				state.SkipWithError("Open failed");
			system = new vx::render::RenderSystem;
			system->Initialize(renderer.get(), true);
		});
		AwaitCoreShaders(rig, state);
		QueueOnWorkerZero(rig.tasks, [&] {
			system->Free();
			system = nullptr;
			renderer->Close();
			// The last release deletes it here: this is its worker.
			renderer = nullptr;
		}).wait();
	}
}
BENCHMARK(BM_YardstickOpenInitializeFreeCloseOnWorker)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PlusKeyDown(benchmark::State &state) {
	const vx::Plus &plus = GetRig().plus;
	const int calls = int(state.range(0));
	for (auto _ : state)
		for (int i = 0; i < calls; ++i)
			benchmark::DoNotOptimize(plus.KeyDown(Device::KeyCode(i % Device::KeyLast)));
	state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_PlusKeyDown)->Arg(1)->Arg(10)->Arg(100);

void BM_YardstickDeviceIsDown(benchmark::State &state) {
	const Device *keyboard = GetRig().input->GetDevice("keyboard");
	const int calls = int(state.range(0));
	for (auto _ : state)
		for (int i = 0; i < calls; ++i)
			benchmark::DoNotOptimize(keyboard->IsDown(Device::KeyCode(i % Device::KeyLast)));
	state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_YardstickDeviceIsDown)->Arg(1)->Arg(10)->Arg(100);

void BM_PlusGetMousePos(benchmark::State &state) {
	const vx::Plus &plus = GetRig().plus;
	const int calls = int(state.range(0));
	float x = 0, y = 0;
	for (auto _ : state)
		for (int i = 0; i < calls; ++i) {
			plus.GetMousePos(x, y);
			benchmark::DoNotOptimize(x);
			benchmark::DoNotOptimize(y);
		}
	state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_PlusGetMousePos)->Arg(1)->Arg(10)->Arg(100);

void BM_YardstickMouseGetValue(benchmark::State &state) {
	const Device *mouse = GetRig().input->GetDevice("mouse");
	const int calls = int(state.range(0));
	float x = 0, y = 0;
	for (auto _ : state)
		for (int i = 0; i < calls; ++i) {
			x = mouse->GetValue(Device::InputAxisX);
			y = mouse->GetValue(Device::InputAxisY);
			benchmark::DoNotOptimize(x);
			benchmark::DoNotOptimize(y);
		}
	state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_YardstickMouseGetValue)->Arg(1)->Arg(10)->Arg(100);

void BM_PlusUpdateClock(benchmark::State &state) {
	vx::Plus &plus = GetRig().plus;
	const int calls = int(state.range(0));
	for (auto _ : state)
		for (int i = 0; i < calls; ++i)
			benchmark::DoNotOptimize(plus.UpdateClock());
	state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_PlusUpdateClock)->Arg(1)->Arg(10)->Arg(100);

void BM_YardstickClockUpdate(benchmark::State &state) {
	vx::Clock clock;
	const int calls = int(state.range(0));
	for (auto _ : state)
		for (int i = 0; i < calls; ++i) {
			clock.Update();
			benchmark::DoNotOptimize(clock.GetDelta());
		}
	state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_YardstickClockUpdate)->Arg(1)->Arg(10)->Arg(100);

// A free-running frame loop at 1280x720 with the task workers, as games run it: Clear, 100 quads
// in 2D and 100 in 3D, and Flip, which waits until the rendering worker has shown the frame (so that
// each frame of the script sees one input update and builds one GUI frame). The yardstick is the
// same loop queuing the same calls without that wait, as Flip did before it: the script then runs
// ahead of the worker by up to the front's queue limit. The argument is the script's own work per
// frame in microseconds (its game logic), which the yardstick overlaps with the worker's drawing.
// Frames per second in "fps"; each batch of 20 frames ends when the worker has shown the last.
constexpr int kFramesPerBatch = 20;

void QueueFrameItems(vx::Plus &plus) {
	const vx::Color c(1, 0.5f, 0, 1);
	for (int i = 0; i < 100; ++i) {
		const float x = float(i % 10) * 120, y = float(i / 10) * 70;
		plus.engine_2d.Quad(x, y, 0, x, y + 60, 0, x + 100, y + 60, 0, x + 100, y, 0, 0, 0, 1, 1, nullptr, c, c, c, c);
		const float z = 5 + float(i) * 0.1f;
		plus.engine_3d.Quad(-1, -1, z, -1, 1, z, 1, 1, z, 1, -1, z, 0, 0, 1, 1, nullptr, c, c, c, c);
	}
}

void ScriptWork(int64_t microseconds) {
	const uint64_t end = vx::time::now_us() + uint64_t(microseconds);
	while (vx::time::now_us() < end) {
	}
}

template <class ShowFrame> void FreeRunningLoop(benchmark::State &state, ShowFrame show) {
	Rig &rig = GetRig();
	if (!rig.plus.RenderInit(1280, 720, 1, vx::Window::Hidden)) {
		state.SkipWithError("RenderInit failed");
		return;
	}
	rig.plus.SetCamera3D(0, 0, 0);
	for (auto _ : state) {
		for (int frame = 0; frame < kFramesPerBatch; ++frame) {
			rig.plus.Clear();
			QueueFrameItems(rig.plus);
			ScriptWork(state.range(0));
			show(rig.plus);
		}
		rig.plus.GetRendererAsync()->Fence().wait();
	}
	state.counters["fps"] =
	    benchmark::Counter(double(state.iterations()) * kFramesPerBatch, benchmark::Counter::kIsRate);
	rig.plus.RenderUninit();
}

void BM_PlusFreeRunningFlip(benchmark::State &state) {
	FreeRunningLoop(state, [](vx::Plus &plus) { plus.Flip(); });
}
BENCHMARK(BM_PlusFreeRunningFlip)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_YardstickFlipWithoutWaiting(benchmark::State &state) {
	FreeRunningLoop(state, [](vx::Plus &plus) {
		vx::gpu::RendererAsync *front = plus.GetRendererAsync();
		front->DrawFrame();
		plus.Commit3D();
		plus.Commit2D();
		front->ShowFrame();
		front->UpdateOutputWindow();
		if (vx::gpu::Window *window = plus.GetRenderer()->GetCurrentOutputWindow()) {
			const vx::iVector2 size = window->GetSize();
			front->SetViewport(vx::fRect(0, 0, float(size.x), float(size.y)));
		}
	});
}
BENCHMARK(BM_YardstickFlipWithoutWaiting)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {

// The font cache with 1, 10 and 100 fonts, looked up for its last font (the longest search),
// against making the lookup's key alone: the rest is the linear search.
void BM_PlusGetRasterFont(benchmark::State &state) {
	vx::Plus plus;
	const int fonts = int(state.range(0));
	for (int i = 0; i < fonts; ++i)
		plus.GetRasterFont(nullptr, float(8 + i));
	const float last = float(8 + fonts - 1);
	for (auto _ : state)
		benchmark::DoNotOptimize(plus.GetRasterFont(nullptr, last));
}
BENCHMARK(BM_PlusGetRasterFont)->Arg(1)->Arg(10)->Arg(100);

void BM_YardstickFontKey(benchmark::State &state) {
	const vx::string path = "@core/fonts/default.ttf";
	for (auto _ : state) {
		vx::string key = path + "_" + vx::string(vx::format("%1").arg(16.f));
		benchmark::DoNotOptimize(key.c_str());
	}
}
BENCHMARK(BM_YardstickFontKey);

} // namespace

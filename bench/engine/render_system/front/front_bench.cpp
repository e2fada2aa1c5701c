// The render system's front against the same calls made on the rendering worker, in the same run,
// with the renderer opened on task worker 1 as in a real run (64 x 64, Mesa's software rasterizer).
//
// - DrawLine: N calls (100, 1,000 and 10,000) of 10 lines each, queued from this thread through the
//   front until the future of a last call is ready, against the same N calls made on the worker.
// - Frames: BeginDrawFrame, DrawRenderables and EndDrawFrame of N cubes (100, 1,000, 10,000), one
//   renderable each, queued through the front, against the same three calls made on the worker.
// Both forms end with glFinish on the worker. The counter us_per_call is the wall time per queued
// (or direct) call; worker_cpu_us_per_call the rendering worker's processor time per call (steadier
// than wall time on a loaded machine); queue_us_per_call, through the front, the calling thread's
// wall time per call spent queuing it; worker_waits, per run of N calls, how often the worker
// waited (for work, for the rasterizer's threads, or between the readings).
#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/math/projection.h"
#include "engine/plus/plus.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_system_async.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/renderer_async.h"
#include "engine/task_system/task_system.h"

#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/geometry_renderable.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <map>

namespace {

using vx::array;
using vx::Color;
using vx::Vector3;
using vx::render::IRenderableList;
using vx::render::RenderSystem;

constexpr int rendering_worker = 1;
constexpr uint32_t lines_per_call = 10;

struct Rig {
	vx::io::Filesystem filesystem;
	vx::task_system tasks;
	vx::shared_ptr<vx::gpu::RendererAsync> renderer_front;
	vx::shared_ptr<RenderSystem> system;
	vx::shared_ptr<vx::render::RenderSystemAsync> front;
	vx::render::sGeometry cube;
	array<Vector3> positions;
	array<Color> colors;

	Rig() {
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		RegisterBasicTypes(vx::GetTypeRegistry());
		vx::test::RegisterCoreDocumentTypesOnce();
		vx::SetFilesystem(&filesystem);
		vx::SetTaskSystem(&tasks);
		tasks.CreateWorkers(2);
		renderer_front = new vx::gpu::RendererAsync(new vx::egl::Renderer, rendering_worker);
		if (!renderer_front->Open(64, 64, 32, vx::Window::Hidden).get())
			std::abort();
		system = new RenderSystem;
		front = new vx::render::RenderSystemAsync(system.get());
		if (!front->Initialize(renderer_front->GetRenderer()).get())
			std::abort();
		vx::Plus plus;
		vx::shared_ptr<vx::core::Geometry> core_cube(plus.CreateCube(2, 2, 2));
		cube = front->CreateGeometry(core_cube.get());
		for (int i = 0; i < 10000 && cube && !cube->IsReady(); ++i)
			vx::future<void>().wait_for(1);
		positions.resize(2 * lines_per_call);
		colors.resize(2 * lines_per_call);
		for (uint32_t i = 0; i < positions.size(); ++i) {
			positions[i] = Vector3(float(i % 7) / 7 - 0.5f, float(i % 5) / 5 - 0.5f, 0);
			colors[i] = Color(1, float(i & 1), 0, 1);
		}
		OnWorker([this] {
			vx::gpu::Renderer &r = *renderer_front->GetRenderer();
			r.SetRenderTarget(nullptr);
			r.SetViewport(vx::fRect(0, 0, 64, 64));
			r.SetDefaultStates();
			system->SetRenderTechnique(RenderSystem::TechniqueForward);
			system->SetView(vx::Matrix4::Identity,
			                vx::ComputePerspectiveProjectionMatrix(0.1f, 100, 1, vx::Vector2(1, 1)));
		});
	}
	template <class F> void OnWorker(F f) { vx::test::RunOnTaskWorker(tasks, rendering_worker, f); }
	// How often the rendering worker has waited for work (or anything else) so far.
	double WorkerWaits() {
		double waits = 0;
		OnWorker([&waits] {
			std::ifstream status("/proc/thread-self/status");
			for (std::string line; std::getline(status, line);)
				if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
					waits = std::stod(line.substr(line.find(':') + 1));
		});
		return waits;
	}
	// The rendering worker's processor time so far, in microseconds.
	double WorkerTime() {
		double us = 0;
		OnWorker([&us] {
			timespec now{};
			clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
			us = double(now.tv_sec) * 1e6 + double(now.tv_nsec) * 1e-3;
		});
		return us;
	}

	// N cubes on a grid 40 wide, each a renderable of its own, made once per size.
	const IRenderableList &Cubes(uint32_t count) {
		IRenderableList &list = scenes[count];
		if (list.size() == count)
			return list;
		for (uint32_t i = 0; i < count; ++i) {
			const vx::Matrix4 world = vx::Matrix4::TransformationMatrix(
			    Vector3(float(i % 40) - 20, float(i / 40) - 12, 30 + float(i) * 0.01f), Vector3(0, 0, 0),
			    Vector3(0.2f, 0.2f, 0.2f));
			list.push_back(new vx::render::test::GeometryRenderable(cube, {{world, i}}));
		}
		return list;
	}
	std::map<uint32_t, IRenderableList> scenes;
};

Rig &GetRig() {
	static Rig *rig = new Rig; // kept for the whole run: the worker owns the context
	return *rig;
}

// The per-call counters of a DrawLine run.
struct PerCall {
	using clock = std::chrono::steady_clock;
	clock::duration wall{};
	clock::duration queuing{};
	double worker_us = 0;
	double worker_waits = 0;

	void Report(benchmark::State &state, int calls, bool queued) const {
		const double made = double(state.iterations()) * calls;
		state.SetItemsProcessed(int64_t(made));
		state.counters["us_per_call"] = std::chrono::duration<double, std::micro>(wall).count() / made;
		state.counters["worker_cpu_us_per_call"] = worker_us / made;
		state.counters["worker_waits"] = worker_waits / double(state.iterations());
		if (queued)
			state.counters["queue_us_per_call"] = std::chrono::duration<double, std::micro>(queuing).count() / made;
	}
};

void BM_DrawLineOnWorker(benchmark::State &state) {
	Rig &rig = GetRig();
	const int calls = int(state.range(0));
	RenderSystem &system = *rig.system;
	PerCall per_call;
	for (auto _ : state) {
		const double waits_start = rig.WorkerWaits();
		const double worker_start = rig.WorkerTime();
		const auto start = PerCall::clock::now();
		rig.OnWorker([&] {
			for (int c = 0; c < calls; ++c)
				system.DrawLine(lines_per_call, rig.positions.data(), rig.colors.data());
			glFinish();
		});
		per_call.wall += PerCall::clock::now() - start;
		per_call.worker_us += rig.WorkerTime() - worker_start;
		per_call.worker_waits += rig.WorkerWaits() - waits_start;
	}
	per_call.Report(state, calls, false);
}
BENCHMARK(BM_DrawLineOnWorker)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_DrawLineThroughFront(benchmark::State &state) {
	Rig &rig = GetRig();
	const int calls = int(state.range(0));
	PerCall per_call;
	for (auto _ : state) {
		const double waits_start = rig.WorkerWaits();
		const double worker_start = rig.WorkerTime();
		const auto start = PerCall::clock::now();
		for (int c = 0; c < calls; ++c)
			rig.front->DrawLineRGB(lines_per_call, &rig.positions, &rig.colors);
		per_call.queuing += PerCall::clock::now() - start;
		rig.front->GetRenderTechnique().wait();
		rig.OnWorker([] { glFinish(); });
		per_call.wall += PerCall::clock::now() - start;
		per_call.worker_us += rig.WorkerTime() - worker_start;
		per_call.worker_waits += rig.WorkerWaits() - waits_start;
	}
	per_call.Report(state, calls, true);
}
BENCHMARK(BM_DrawLineThroughFront)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FrameOnWorker(benchmark::State &state) {
	Rig &rig = GetRig();
	const IRenderableList &cubes = rig.Cubes(uint32_t(state.range(0)));
	RenderSystem &system = *rig.system;
	for (auto _ : state) {
		rig.OnWorker([&] {
			system.BeginDrawFrame();
			system.DrawRenderables(cubes, nullptr);
			system.EndDrawFrame();
			glFinish();
		});
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameOnWorker)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameThroughFront(benchmark::State &state) {
	Rig &rig = GetRig();
	const IRenderableList &cubes = rig.Cubes(uint32_t(state.range(0)));
	for (auto _ : state) {
		rig.front->BeginDrawFrame();
		rig.front->DrawRenderables(cubes, nullptr);
		rig.front->EndDrawFrame();
		rig.OnWorker([] { glFinish(); });
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameThroughFront)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

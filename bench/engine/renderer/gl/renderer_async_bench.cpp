// Small draw calls through the asynchronous front, queued from this thread onto the rendering
// worker, against the same draws made by the synchronous renderer on that worker, at 100, 1,000
// and 10,000 draws per frame. Each frame ends with a glFinish on the worker in both forms.
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/renderer_async.h"
#include "engine/task_system/task_system.h"

#include "tests/engine/renderer/gl/test_shader.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace {

constexpr int rendering_worker = 1;

struct Rig {
	vx::task_system tasks;
	vx::shared_ptr<vx::gpu::RendererAsync> front;
	vx::shared_ptr<vx::test::TestShader> shader;
	vx::shared_ptr<vx::gpu::Buffer> vertices, indices;

	Rig() {
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		RegisterBasicTypes(vx::GetTypeRegistry());
		vx::SetTaskSystem(&tasks);
		tasks.CreateWorkers(2);
		front = new vx::gpu::RendererAsync(new vx::egl::Renderer, rendering_worker);
		if (!front->Open(64, 64, 32, vx::Window::Hidden).get())
			std::abort();
		OnWorker([this] { shader = new vx::test::TestShader; });
		front->SetShader(shader).get();
		const float v[] = {-1, -1, 0, 0, 0, -0.9f, -1, 0, 0, 0, -1, -0.9f, 0, 0, 0};
		const uint16_t i[] = {0, 1, 2};
		vertices = front->NewBuffer();
		indices = front->NewBuffer();
		front->CreateBuffer(vertices, v, sizeof(v), vx::gpu::Buffer::Vertex);
		front->CreateBuffer(indices, i, sizeof(i), vx::gpu::Buffer::Index).get();
	}
	template <class F> void OnWorker(F f) { vx::test::RunOnTaskWorker(tasks, rendering_worker, f); }
};

Rig &GetRig() {
	static Rig *rig = new Rig; // kept for the whole run: the worker owns the context
	return *rig;
}

void BM_SynchronousDraws(benchmark::State &state) {
	Rig &rig = GetRig();
	const int draws = int(state.range(0));
	vx::gpu::Renderer &renderer = *rig.front->GetRenderer();
	for (auto _ : state) {
		rig.OnWorker([&] {
			for (int d = 0; d < draws; ++d)
				vx::gpu::DrawBuffers(renderer, 3, rig.indices, rig.vertices, vx::gpu::VertexLayoutPositionUV0);
			glFinish();
		});
	}
	state.SetItemsProcessed(state.iterations() * draws);
}
BENCHMARK(BM_SynchronousDraws)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_AsyncFrontDraws(benchmark::State &state) {
	Rig &rig = GetRig();
	const int draws = int(state.range(0));
	for (auto _ : state) {
		for (int d = 0; d < draws; ++d)
			rig.front->DrawBuffers(3, rig.indices, rig.vertices, vx::gpu::VertexLayoutPositionUV0);
		rig.OnWorker([] { glFinish(); });
	}
	state.SetItemsProcessed(state.iterations() * draws);
}
BENCHMARK(BM_AsyncFrontDraws)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

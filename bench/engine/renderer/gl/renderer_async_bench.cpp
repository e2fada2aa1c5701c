// Small textured draw calls through the asynchronous front, queued from this thread onto the
// rendering worker, and the same draws made by the synchronous renderer on that worker, against the
// yardstick: the same draws made with direct GL on that worker (same context, program, buffers and
// texture; the arrays set once, then one glDrawElements per draw), at 1,000, 10,000 and 100,000
// draws per frame. Each frame ends with a glFinish on the worker in every form. Compare medians
// of interleaved repetitions (--benchmark_enable_random_interleaving=true
// --benchmark_repetitions=N): the machine's load moves every form alike.
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/renderer/gl/gl_buffer.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/renderer_async.h"
#include "engine/task_system/task_system.h"

#include "tests/engine/renderer/gl/test_shader.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <vector>

namespace {

constexpr int rendering_worker = 1;

struct Rig {
	vx::task_system tasks;
	vx::shared_ptr<vx::gpu::RendererAsync> front;
	vx::shared_ptr<vx::test::TestShader> shader;
	vx::shared_ptr<vx::gpu::Buffer> vertices, indices;
	vx::shared_ptr<vx::gpu::Texture> texture;

	Rig() {
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		RegisterBasicTypes(vx::GetTypeRegistry());
		vx::SetTaskSystem(&tasks);
		tasks.CreateWorkers(2);
		front = new vx::gpu::RendererAsync(new vx::egl::Renderer, rendering_worker);
		if (!front->Open(64, 64, 32, vx::Window::Hidden).get())
			std::abort();
		OnWorker([this] {
			shader = new vx::test::TestShader;
			pthread_getcpuclockid(pthread_self(), &worker_clock);
		});
		front->SetShader(shader).get();
		const float v[] = {-1, -1, 0, 0, 0, -0.9f, -1, 0, 0, 0, -1, -0.9f, 0, 0, 0};
		const uint16_t i[] = {0, 1, 2};
		vertices = front->NewBuffer();
		indices = front->NewBuffer();
		front->CreateBuffer(vertices, v, sizeof(v), vx::gpu::Buffer::Vertex);
		front->CreateBuffer(indices, i, sizeof(i), vx::gpu::Buffer::Index).get();
		// Every form draws with the texture on unit 0.
		OnWorker([this] {
			unsigned char texels[16 * 16 * 4];
			for (unsigned t = 0; t < sizeof(texels); ++t)
				texels[t] = (unsigned char)(t * 13);
			vx::gpu::Renderer &renderer = *front->GetRenderer();
			texture = renderer.NewTexture("bench", 16, 16, vx::gpu::Texture::RGBA8);
			renderer.BlitTexture(texture, texels, sizeof(texels), 16, 16, 0, 0);
			shader->SetTextured(true);
			glActiveTexture(GL_TEXTURE0);
			glBindTexture(GL_TEXTURE_2D, texture->GetNativeHandle());
		});
	}
	template <class F> void OnWorker(F f) { vx::test::RunOnTaskWorker(tasks, rendering_worker, f); }

	// The CPU time of the rendering worker's thread, which every form keeps busy: less moved by
	// the machine's load than the wall time.
	clockid_t worker_clock{};
	double WorkerSeconds() const {
		timespec t{};
		clock_gettime(worker_clock, &t);
		return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
	}
};

// Reports the worker's CPU time per frame beside the wall time.
class WorkerTime {
public:
	explicit WorkerTime(const Rig &rig) : rig(rig), start(rig.WorkerSeconds()) {}
	void Report(benchmark::State &state) const {
		state.counters["worker_cpu_us"] =
		    benchmark::Counter((rig.WorkerSeconds() - start) * 1e6 / double(state.iterations()));
	}

private:
	const Rig &rig;
	double start;
};

Rig &GetRig() {
	static Rig *rig = new Rig; // kept for the whole run: the worker owns the context
	return *rig;
}

// One frame of n draws in each form.
void SynchronousFrame(Rig &rig, int draws) {
	vx::gpu::Renderer &renderer = *rig.front->GetRenderer();
	rig.OnWorker([&] {
		for (int d = 0; d < draws; ++d)
			vx::gpu::DrawBuffers(renderer, 3, rig.indices, rig.vertices, vx::gpu::VertexLayoutPositionUV0);
		glFinish();
	});
}

void FrontFrame(Rig &rig, int draws) {
	for (int d = 0; d < draws; ++d)
		rig.front->DrawBuffers(3, rig.indices, rig.vertices, vx::gpu::VertexLayoutPositionUV0);
	rig.OnWorker([] { glFinish(); });
}

// The yardstick: the program, buffers and arrays the renderer's draws use, set by hand once a
// frame, then the draws alone.
void DirectFrame(Rig &rig, int draws) {
	const GLuint program = rig.shader->program;
	const GLuint vertices = static_cast<vx::egl::Buffer *>(rig.vertices.get())->gl_name;
	const GLuint indices = static_cast<vx::egl::Buffer *>(rig.indices.get())->gl_name;
	rig.OnWorker([&] {
		glUseProgram(program);
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
		glBindBuffer(GL_ARRAY_BUFFER, vertices);
		glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
		glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void *>(12));
		for (int d = 0; d < draws; ++d)
			glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
		glFinish();
		// The raw calls bound buffers and arrays in the renderer's vertex array.
		static_cast<vx::egl::Renderer &>(*rig.front->GetRenderer()).ForgetDrawSources();
	});
}

template <void (*Frame)(Rig &, int)> void Frames(benchmark::State &state) {
	Rig &rig = GetRig();
	const int draws = int(state.range(0));
	const WorkerTime worker(rig);
	for (auto _ : state)
		Frame(rig, draws);
	worker.Report(state);
	state.SetItemsProcessed(state.iterations() * draws);
}

#define DRAW_ARGS ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime()
BENCHMARK(Frames<SynchronousFrame>)->Name("BM_SynchronousDraws") DRAW_ARGS;
BENCHMARK(Frames<FrontFrame>)->Name("BM_AsyncFrontDraws") DRAW_ARGS;
BENCHMARK(Frames<DirectFrame>)->Name("BM_YardstickDirectGlDraws") DRAW_ARGS;

double Median(std::vector<double> values) {
	std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
	return values[values.size() / 2];
}

// The three forms in turn, one frame each per round, the one that starts a round moving on each
// round: the load of a shared machine moves all three alike within a round, so the medians of
// the rounds' ratios to the yardstick ("sync_ratio", "front_ratio") hold still where the times
// of separate runs do not. The manual time is the yardstick's.
void BM_AlternatingFrames(benchmark::State &state) {
	Rig &rig = GetRig();
	const int draws = int(state.range(0));
	void (*const forms[3])(Rig &, int) = {DirectFrame, SynchronousFrame, FrontFrame};
	std::vector<double> sync_ratios, front_ratios, sync_cpu_ratios, front_cpu_ratios;
	double seconds[3] = {};
	double worker_seconds[3] = {};
	int first = 0;
	for (auto _ : state) {
		for (int j = 0; j < 3; ++j) {
			const int k = (first + j) % 3;
			const double worker_start = rig.WorkerSeconds();
			const auto start = std::chrono::steady_clock::now();
			forms[k](rig, draws);
			seconds[k] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
			worker_seconds[k] = rig.WorkerSeconds() - worker_start;
		}
		first = (first + 1) % 3;
		state.SetIterationTime(seconds[0]);
		sync_ratios.push_back(seconds[1] / seconds[0]);
		front_ratios.push_back(seconds[2] / seconds[0]);
		sync_cpu_ratios.push_back(worker_seconds[1] / worker_seconds[0]);
		front_cpu_ratios.push_back(worker_seconds[2] / worker_seconds[0]);
	}
	state.counters["sync_ratio"] = Median(sync_ratios);
	state.counters["front_ratio"] = Median(front_ratios);
	// The same for the rendering worker's CPU time, which the machine's load moves less.
	state.counters["sync_cpu_ratio"] = Median(sync_cpu_ratios);
	state.counters["front_cpu_ratio"] = Median(front_cpu_ratios);
	state.SetItemsProcessed(state.iterations() * draws);
}
BENCHMARK(BM_AlternatingFrames)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace

// Creating and updating buffers through the renderer against the same GL calls made by hand, at
// 1 KiB, 10 KiB and 100 KiB, on Mesa's software rasterizer through SDL's offscreen driver.
#include "engine/renderer/gl/gl_buffer.h"
#include "engine/renderer/gl/gl_renderer.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The lambda runs on the first call only, so the benchmarks in this file share one renderer and
// one hidden 64 x 64 window, whichever of them runs first.
vx::egl::Renderer &OpenRenderer() {
	static vx::egl::Renderer *renderer = [] {
		// A benchmark run needs no display.
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		auto *r = new vx::egl::Renderer;
		// The static keeps a raw pointer, so the reference is taken by hand; nothing here releases
		// it, and the renderer lives until the process ends.
		r->add_ref();
		if (!r->Open(64, 64, 32, vx::Window::Hidden))
			std::abort();
		return r;
	}();
	return *renderer;
}

// One buffer object serves the whole loop, so from the second iteration on CreateBuffer is given a
// buffer it has already filled.
void BM_CreateBuffer(benchmark::State &state) {
	vx::egl::Renderer &renderer = OpenRenderer();
	std::vector<unsigned char> data(size_t(state.range(0)), 7);
	vx::shared_ptr<vx::gpu::Buffer> buffer(renderer.NewBuffer());
	for (auto _ : state)
		renderer.CreateBuffer(buffer, data.data(), data.size(), vx::gpu::Buffer::Vertex, vx::gpu::Buffer::Static);
	// Runs after the timed loop: the figure covers issuing the calls, not waiting for work the
	// driver has put off.
	glFinish();
	state.SetBytesProcessed(state.iterations() * state.range(0));
}
// The argument is a size in bytes: 10 << 10 is 10240, so 1000 iterations count as 10,240,000 bytes
// processed.
BENCHMARK(BM_CreateBuffer)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10);

void BM_YardstickRawCreateBuffer(benchmark::State &state) {
	// Called only for its effect: the raw GL calls below need a current context.
	OpenRenderer();
	std::vector<unsigned char> data(size_t(state.range(0)), 7);
	GLuint name = 0;
	for (auto _ : state) {
		// Zero only in the first iteration; later ones delete the previous buffer first, so at
		// most one exists at a time.
		if (name)
			glDeleteBuffers(1, &name);
		glGenBuffers(1, &name);
		glBindBuffer(GL_ARRAY_BUFFER, name);
		glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size()), data.data(), GL_STATIC_DRAW);
	}
	glDeleteBuffers(1, &name);
	glFinish();
	state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_YardstickRawCreateBuffer)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10);

// Storage is allocated before the loop, which then times only overwriting the full range.
void BM_UpdateBuffer(benchmark::State &state) {
	vx::egl::Renderer &renderer = OpenRenderer();
	std::vector<unsigned char> data(size_t(state.range(0)), 7);
	vx::shared_ptr<vx::gpu::Buffer> buffer(
	    renderer.NewBuffer(data.data(), data.size(), vx::gpu::Buffer::Vertex, vx::gpu::Buffer::Dynamic));
	for (auto _ : state)
		renderer.UpdateBuffer(buffer, data.data(), 0, data.size());
	glFinish();
	state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateBuffer)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10);

void BM_MapBuffer(benchmark::State &state) {
	vx::egl::Renderer &renderer = OpenRenderer();
	std::vector<unsigned char> data(size_t(state.range(0)), 7);
	vx::shared_ptr<vx::gpu::Buffer> buffer(
	    renderer.NewBuffer(data.data(), data.size(), vx::gpu::Buffer::Vertex, vx::gpu::Buffer::Dynamic));
	for (auto _ : state) {
		// Mapped afresh in each iteration, since the pointer must not be used after the unmap.
		void *view = renderer.MapBuffer(buffer);
		std::memcpy(view, data.data(), data.size());
		renderer.UnmapBuffer(buffer);
	}
	glFinish();
	state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MapBuffer)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10);

void BM_YardstickRawBufferSubData(benchmark::State &state) {
	OpenRenderer();
	std::vector<unsigned char> data(size_t(state.range(0)), 7);
	GLuint name = 0;
	glGenBuffers(1, &name);
	glBindBuffer(GL_ARRAY_BUFFER, name);
	glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size()), data.data(), GL_STREAM_DRAW);
	for (auto _ : state) {
		// Already bound, but bound again so that each update includes the cost of a bind.
		glBindBuffer(GL_ARRAY_BUFFER, name);
		glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(data.size()), data.data());
	}
	glDeleteBuffers(1, &name);
	glFinish();
	state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_YardstickRawBufferSubData)->Arg(1 << 10)->Arg(10 << 10)->Arg(100 << 10);

} // namespace

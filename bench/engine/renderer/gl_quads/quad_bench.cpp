// Textured quads drawn through the renderer (Quad: buffer update, index and vertex sources, draw)
// against the same quads drawn with direct GL calls on the same buffers, program, texture and
// states, at 1280 x 720 on Mesa's software rasterizer. Each iteration draws a frame of N quads
// and waits for GL to finish it; quads per 16 ms frame = items per second x 0.016. Small quads
// (16 x 16 pixels) measure the call path, full-window quads the fill path. Rates use wall time:
// llvmpipe rasterizes on threads of its own.
#include "engine/renderer/gl/gl_buffer.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"

#include "tests/engine/renderer/gl/test_shader.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>

namespace {

struct Scene {
	vx::egl::Renderer *renderer = nullptr;
	vx::test::TestShader *shader = nullptr;
	vx::gpu::Texture *texture = nullptr;
	vx::gpu::Buffer *vertices = nullptr;
	vx::gpu::Buffer *indices = nullptr;
};

Scene &OpenScene() {
	static Scene scene = [] {
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		vx::RegisterBasicTypes(vx::GetTypeRegistry());
		Scene s;
		s.renderer = new vx::egl::Renderer;
		s.renderer->add_ref();
		if (!s.renderer->Open(1280, 720, 32, vx::Window::Hidden))
			std::abort();
		s.renderer->EnableCulling(false);
		s.renderer->EnableDepthTest(false);
		s.renderer->Set2DMatrices(true);
		s.shader = new vx::test::TestShader;
		s.shader->add_ref();
		s.shader->SetProjection(s.renderer->GetProjectionMatrix());
		s.shader->SetTextured(true);
		unsigned char texels[64 * 64 * 4];
		for (unsigned i = 0; i < sizeof(texels); ++i)
			texels[i] = (unsigned char)(i * 13);
		s.texture = s.renderer->NewTexture("bench", 64, 64, vx::gpu::Texture::RGBA8);
		s.texture->add_ref();
		s.renderer->BlitTexture(s.texture, texels, sizeof(texels), 64, 64, 0, 0);
		glActiveTexture(GL_TEXTURE0);
		glBindTexture(GL_TEXTURE_2D, s.texture->GetNativeHandle());
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		// The direct path uses buffers of the same kind as the renderer's quad buffers.
		const uint16_t quad_indices[6] = {0, 1, 2, 0, 2, 3};
		s.indices = s.renderer->NewBuffer(quad_indices, sizeof(quad_indices), vx::gpu::Buffer::Index);
		s.indices->add_ref();
		s.vertices = s.renderer->NewBuffer(nullptr, 80, vx::gpu::Buffer::Vertex, vx::gpu::Buffer::Dynamic);
		s.vertices->add_ref();
		return s;
	}();
	scene.renderer->SetShader(scene.shader);
	return scene;
}

// The corners of quad i of a frame: small ones walk over the window, large ones cover it.
void Corners(int64_t i, float side, float out[4][5]) {
	const float x = side >= 720 ? 0 : float((i * 37) % (1280 - 16)), y = side >= 720 ? 0 : float((i * 23) % (720 - 16));
	const float w = side >= 720 ? 1280 : side, h = side >= 720 ? 720 : side;
	const float corners[4][5] = {{x, y, 0, 0, 0}, {x + w, y, 0, 1, 0}, {x + w, y + h, 0, 1, 1}, {x, y + h, 0, 0, 1}};
	for (int v = 0; v < 4; ++v)
		for (int k = 0; k < 5; ++k)
			out[v][k] = corners[v][k];
}

void BM_RendererQuads(benchmark::State &state) {
	Scene &scene = OpenScene();
	const int64_t count = state.range(0);
	const float side = float(state.range(1));
	for (auto _ : state) {
		for (int64_t i = 0; i < count; ++i) {
			float c[4][5];
			Corners(i, side, c);
			scene.renderer->Quad({c[0][0], c[0][1], 0}, {c[1][0], c[1][1], 0}, {c[2][0], c[2][1], 0},
			                     {c[3][0], c[3][1], 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
		}
		glFinish();
	}
	state.SetItemsProcessed(state.iterations() * count);
}

void BM_YardstickDirectGlQuads(benchmark::State &state) {
	Scene &scene = OpenScene();
	const int64_t count = state.range(0);
	const float side = float(state.range(1));
	const GLuint vertices = static_cast<vx::egl::Buffer *>(scene.vertices)->gl_name;
	const GLuint indices = static_cast<vx::egl::Buffer *>(scene.indices)->gl_name;
	glUseProgram(scene.shader->program);
	glEnableVertexAttribArray(0);
	glEnableVertexAttribArray(2);
	for (auto _ : state) {
		for (int64_t i = 0; i < count; ++i) {
			float c[4][5];
			Corners(i, side, c);
			glBindBuffer(GL_ARRAY_BUFFER, vertices);
			glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(c), c);
			glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
			glBindBuffer(GL_ARRAY_BUFFER, vertices);
			glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
			glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void *>(12));
			glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
		}
		glFinish();
	}
	// The raw calls bound buffers and arrays in the renderer's vertex array.
	scene.renderer->ForgetDrawSources();
	state.SetItemsProcessed(state.iterations() * count);
}

// N quads of 16 x 16 pixels (1x, 10x, 100x), then N window-sized quads.
#define QUAD_ARGS                                                                                                      \
	->Args({100, 16})                                                                                                  \
	    ->Args({1000, 16})                                                                                             \
	    ->Args({10000, 16})                                                                                            \
	    ->Args({10, 720})                                                                                              \
	    ->Args({100, 720})                                                                                             \
	    ->Unit(benchmark::kMillisecond)                                                                                \
	    ->UseRealTime()
BENCHMARK(BM_RendererQuads) QUAD_ARGS;
BENCHMARK(BM_YardstickDirectGlQuads) QUAD_ARGS;

} // namespace

// Immediate drawing and the simple graphic engine at 1280 x 720 on Mesa's software rasterizer,
// against direct GL yardsticks in the same run. The renderer lives on task worker 0, as the
// rendering worker of a real run; each frame is drawn there and ends with glFinish. Rates use wall
// time (llvmpipe rasterizes on threads of its own): sprites per 16.7 ms frame = items per second
// x 0.0167.
//
// - Sprites: DrawSpriteAuto of N textured 16 x 16 sprites in one call, against packing the same
//   20-byte vertices, one buffer upload and one glDrawElements with the same program.
// - Engine quads: the same sprites appended as Quad from the benchmark thread, one Flush, drawn on
//   the worker.
// - Triangles, CPU side: DrawTriangle of N small triangles with colours and texture coordinates
//   (packing and buffer updates; the draw itself is skipped), against a plain packing loop and one
//   upload.
// - Lines: DrawLineAuto of N lines against the same lines through a hand-written GL program.
#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/immediate_vertex.h"
#include "engine/render_system/render_system.h"
#include "engine/render_system/simple_graphic_engine.h"
#include "engine/renderer/gl/gl_buffer.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_shader.h"
#include "engine/task_system/task_system.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using vx::Color;
using vx::Vector2;
using vx::Vector3;
using vx::render::ImmediateVertex;

constexpr int kWidth = 1280, kHeight = 720;

template <class F> void OnRenderingWorker(vx::task_system &tasks, F f) {
	struct Call : vx::stored_call_rval<void> {
		F f;
		explicit Call(F f) : f(f) {}
		void Run() override { vx::detail::complete_with(future, f); }
	};
	tasks.queue_call(new Call(f), 0, 0).wait();
}

GLuint CompileProgram(const char *vertex, const char *pixel) {
	const GLuint program = glCreateProgram();
	for (const auto &[kind, text] :
	     {std::pair{GLenum(GL_VERTEX_SHADER), vertex}, {GLenum(GL_FRAGMENT_SHADER), pixel}}) {
		const GLuint shader = glCreateShader(kind);
		glShaderSource(shader, 1, &text, nullptr);
		glCompileShader(shader);
		glAttachShader(program, shader);
		glDeleteShader(shader);
	}
	glBindAttribLocation(program, 0, "position");
	glBindAttribLocation(program, 1, "color");
	glLinkProgram(program);
	return program;
}

// The GL back end, whose draws can be skipped so that only the packing and buffer updates before
// them are timed.
class Renderer : public vx::egl::Renderer {
public:
	void DrawIndexed(vx::gpu::PrimitiveType primitive, uint32_t count, vx::gpu::ValueType type,
	                 uint32_t first) override {
		if (!skip_draws)
			vx::egl::Renderer::DrawIndexed(primitive, count, type, first);
	}
	bool skip_draws = false;
};

struct Scene {
	vx::io::Filesystem filesystem;
	vx::task_system tasks;
	vx::shared_ptr<Renderer> renderer;
	vx::shared_ptr<vx::render::RenderSystem> system;
	vx::shared_ptr<vx::gpu::Texture> texture;
	// The yardsticks' own objects.
	GLuint vertices = 0, indices = 0, line_program = 0, cpu_buffer = 0;
	// Positions and colours of the sprites (centres) and of the lines and triangles.
	std::vector<Vector3> centres, points;
	std::vector<Color> colors;
	std::vector<Vector2> uvs;

	Scene() {
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		vx::RegisterBasicTypes(vx::GetTypeRegistry());
		vx::SetFilesystem(&filesystem);
		vx::SetTaskSystem(&tasks);
		tasks.CreateWorkers(2);
		OnRenderingWorker(tasks, [this] { Open(); });
		// Inputs of up to 100,000 items, walking over the window.
		for (int i = 0; i < 300000; ++i) {
			const float x = float(8 + (i * 37) % (kWidth - 16)), y = float(8 + (i * 23) % (kHeight - 16));
			centres.push_back({x, y, 0});
			points.push_back({x, y, 0});
			colors.push_back(Color(float(i % 7) / 7, 1, 0.5f, 1));
			uvs.push_back(Vector2(float(i % 2), float(i % 3) / 2));
		}
	}

	void Open() {
		renderer = new Renderer;
		if (!renderer->Open(kWidth, kHeight, 32, vx::Window::Hidden))
			std::abort();
		system = new vx::render::RenderSystem;
		if (!system->Initialize(renderer.get(), false) || !system->IsInitialized())
			std::abort();
		renderer->SetViewport(vx::fRect(0, 0, kWidth, kHeight));
		renderer->SetDefaultStates();
		renderer->EnableCulling(false);
		renderer->EnableDepthTest(false);
		renderer->Set2DMatrices(true);
		std::vector<unsigned char> texels(64 * 64 * 4);
		for (size_t i = 0; i < texels.size(); ++i)
			texels[i] = (unsigned char)(i * 13);
		texture = renderer->NewTexture("bench", 64, 64, vx::gpu::Texture::RGBA8);
		renderer->BlitTexture(texture.get(), texels.data(), texels.size(), 64, 64, 0, 0);
		glGenBuffers(1, &vertices);
		glGenBuffers(1, &indices);
		glGenBuffers(1, &cpu_buffer);
		// Static quad indices for the sprite yardstick: 16384 quads per 16-bit index range.
		std::vector<uint16_t> quad_indices;
		for (uint32_t q = 0; q < 16384; ++q)
			for (uint32_t c : {0u, 1u, 2u, 0u, 2u, 3u})
				quad_indices.push_back(uint16_t(4 * q + c));
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
		glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(quad_indices.size() * 2), quad_indices.data(), GL_STATIC_DRAW);
		line_program = CompileProgram(R"(#version 330 core
in vec3 position;
in vec4 color;
uniform mat4 projection;
out vec4 v_color;
void main() { v_color = color; gl_Position = projection * vec4(position, 1.0); })",
		                              R"(#version 330 core
in vec4 v_color;
out vec4 result;
void main() { result = v_color; })");
	}
};

Scene &GetScene() {
	static Scene *scene = new Scene;
	return *scene;
}

// The corners of a 16 x 16 sprite as DrawSprite writes them with an identity view.
void PackSprite(const Vector3 &p, const Color &c, ImmediateVertex out[4]) {
	const float h = 8;
	out[0] = vx::render::PackImmediateVertex({p.x - h, p.y + h, p.z}, c, {0, 0});
	out[1] = vx::render::PackImmediateVertex({p.x + h, p.y + h, p.z}, c, {1, 0});
	out[2] = vx::render::PackImmediateVertex({p.x + h, p.y - h, p.z}, c, {1, 1});
	out[3] = vx::render::PackImmediateVertex({p.x - h, p.y - h, p.z}, c, {0, 1});
}

void BM_DrawSpriteAuto(benchmark::State &state) {
	Scene &s = GetScene();
	const uint32_t count = uint32_t(state.range(0));
	for (auto _ : state)
		OnRenderingWorker(s.tasks, [&] {
			s.system->DrawSpriteAuto(count, s.centres.data(), s.colors.data(), nullptr, s.texture.get(), 8);
			glFinish();
		});
	state.SetItemsProcessed(state.iterations() * count);
}

// Packs the same vertices into memory of its own and draws them with the program DrawSpriteAuto
// uses: one upload and one glDrawElements per 16384 sprites.
void BM_YardstickDirectGlSprites(benchmark::State &state) {
	Scene &s = GetScene();
	const uint32_t count = uint32_t(state.range(0));
	std::vector<ImmediateVertex> packed(size_t(count) * 4);
	for (auto _ : state)
		OnRenderingWorker(s.tasks, [&] {
			// The program, texture and engine values as the automatic path sets them.
			vx::gpu::Shader *program = s.system->GetCoreShader(vx::render::ShaderSingleTextureColor);
			s.renderer->SetShader(program);
			s.renderer->SetShaderTexture(s.renderer->GetShaderVariable("u_tex"), s.texture.get());
			vx::render::SetShaderEngineValues(*s.system);
			const auto *inputs = dynamic_cast<const vx::egl::ShaderInputs *>(program);
			for (uint32_t i = 0; i < count; ++i)
				PackSprite(s.centres[i], s.colors[i], &packed[size_t(i) * 4]);
			glBindBuffer(GL_ARRAY_BUFFER, s.vertices);
			glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(packed.size() * sizeof(ImmediateVertex)), packed.data(),
			             GL_STREAM_DRAW);
			glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.indices);
			const int8_t position = inputs->input_locations[0], color = inputs->input_locations[6],
			             uv = inputs->input_locations[2];
			for (uint32_t first = 0; first < count; first += 16384) {
				const uintptr_t base = uintptr_t(first) * 4 * sizeof(ImmediateVertex);
				glVertexAttribPointer(GLuint(position), 3, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void *>(base));
				glVertexAttribPointer(GLuint(color), 4, GL_UNSIGNED_BYTE, GL_TRUE, 20,
				                      reinterpret_cast<void *>(base + 12));
				glVertexAttribPointer(GLuint(uv), 2, GL_UNSIGNED_SHORT, GL_TRUE, 20,
				                      reinterpret_cast<void *>(base + 16));
				for (int8_t location : {position, color, uv})
					glEnableVertexAttribArray(GLuint(location));
				const uint32_t n = std::min(count - first, 16384u);
				glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, nullptr);
			}
			glFinish();
			// The raw calls bound buffers and arrays in the renderer's vertex array.
			s.renderer->ForgetDrawSources();
		});
	state.SetItemsProcessed(state.iterations() * count);
}

// The sprites as quads of the engine, appended on this thread and drawn by the worker.
void BM_EngineQuadsFromAnotherThread(benchmark::State &state) {
	Scene &s = GetScene();
	const uint32_t count = uint32_t(state.range(0));
	vx::render::SimpleGraphicEngine engine;
	engine.SetDepthTest(false);
	engine.SetDepthWrite(false);
	for (auto _ : state) {
		for (uint32_t i = 0; i < count; ++i) {
			const Vector3 &p = s.centres[i];
			const Color &c = s.colors[i];
			engine.Quad(p.x - 8, p.y - 8, 0, p.x - 8, p.y + 8, 0, p.x + 8, p.y + 8, 0, p.x + 8, p.y - 8, 0, 0, 0, 1, 1,
			            s.texture.get(), c, c, c, c);
		}
		engine.Flush(*s.system);
		OnRenderingWorker(s.tasks, [] { glFinish(); });
	}
	state.SetItemsProcessed(state.iterations() * count);
}

void BM_DrawTriangleCpuSide(benchmark::State &state) {
	Scene &s = GetScene();
	const uint32_t count = uint32_t(state.range(0));
	std::vector<Vector3> positions(size_t(count) * 3);
	for (size_t i = 0; i < positions.size(); ++i)
		positions[i] = {s.points[i % s.points.size()].x, s.points[i % s.points.size()].y, 1e9f};
	OnRenderingWorker(s.tasks, [&] {
		s.renderer->SetShader(s.system->GetCoreShader(vx::render::ShaderSingleColor));
		vx::render::SetShaderEngineValues(*s.system);
		s.renderer->skip_draws = true;
		for (auto _ : state)
			s.system->DrawTriangle(count, positions.data(), s.colors.data(), s.uvs.data());
		s.renderer->skip_draws = false;
		glFinish();
	});
	state.SetItemsProcessed(state.iterations() * count);
}

void BM_YardstickPackAndUploadTriangles(benchmark::State &state) {
	Scene &s = GetScene();
	const uint32_t count = uint32_t(state.range(0));
	std::vector<Vector3> positions(size_t(count) * 3);
	for (size_t i = 0; i < positions.size(); ++i)
		positions[i] = {s.points[i % s.points.size()].x, s.points[i % s.points.size()].y, 1e9f};
	std::vector<ImmediateVertex> packed(positions.size());
	OnRenderingWorker(s.tasks, [&] {
		for (auto _ : state) {
			for (size_t i = 0; i < packed.size(); ++i)
				packed[i] = vx::render::PackImmediateVertex(positions[i], s.colors[i], s.uvs[i]);
			glBindBuffer(GL_ARRAY_BUFFER, s.cpu_buffer);
			glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(packed.size() * sizeof(ImmediateVertex)), packed.data(),
			             GL_STREAM_DRAW);
		}
		glFinish();
	});
	state.SetItemsProcessed(state.iterations() * count);
}

void BM_DrawLineAuto(benchmark::State &state) {
	Scene &s = GetScene();
	const uint32_t count = uint32_t(state.range(0));
	for (auto _ : state)
		OnRenderingWorker(s.tasks, [&] {
			s.system->DrawLineAuto(count, s.points.data(), s.colors.data(), nullptr, nullptr);
			glFinish();
		});
	state.SetItemsProcessed(state.iterations() * count);
}

// A hand-written program over float positions and byte colours: one upload, one glDrawArrays.
void BM_YardstickHandWrittenGlLines(benchmark::State &state) {
	Scene &s = GetScene();
	const uint32_t count = uint32_t(state.range(0));
	struct LineVertex {
		float x, y, z;
		uint8_t rgba[4];
	};
	std::vector<LineVertex> packed(size_t(count) * 2);
	for (auto _ : state)
		OnRenderingWorker(s.tasks, [&] {
			for (size_t i = 0; i < packed.size(); ++i) {
				const Vector3 &p = s.points[i];
				const Color &c = s.colors[i];
				packed[i] = {p.x,
				             p.y,
				             p.z,
				             {vx::render::PackUnitByte(c.r), vx::render::PackUnitByte(c.g),
				              vx::render::PackUnitByte(c.b), vx::render::PackUnitByte(c.a)}};
			}
			s.renderer->SetShader(nullptr);
			glUseProgram(s.line_program);
			float projection[16];
			const vx::Matrix44 &m = s.renderer->GetProjectionMatrix();
			for (int r = 0; r < 4; ++r)
				for (int c = 0; c < 4; ++c)
					projection[c * 4 + r] = m.e[r * 4 + c];
			glUniformMatrix4fv(glGetUniformLocation(s.line_program, "projection"), 1, GL_FALSE, projection);
			glBindBuffer(GL_ARRAY_BUFFER, s.vertices);
			glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(packed.size() * sizeof(LineVertex)), packed.data(),
			             GL_STREAM_DRAW);
			glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), nullptr);
			glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(LineVertex), reinterpret_cast<void *>(12));
			glEnableVertexAttribArray(0);
			glEnableVertexAttribArray(1);
			glDrawArrays(GL_LINES, 0, GLsizei(packed.size()));
			glFinish();
			glUseProgram(0);
		});
	state.SetItemsProcessed(state.iterations() * count);
}

// 1x, 10x, 100x, with the peer's 25,000 sprites between; 100,000 takes the split path.
#define SPRITE_ARGS ->Arg(250)->Arg(2500)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_DrawSpriteAuto) SPRITE_ARGS;
BENCHMARK(BM_YardstickDirectGlSprites) SPRITE_ARGS;
BENCHMARK(BM_EngineQuadsFromAnotherThread) SPRITE_ARGS;
#define TRIANGLE_ARGS ->Arg(200)->Arg(2000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime()
BENCHMARK(BM_DrawTriangleCpuSide) TRIANGLE_ARGS;
BENCHMARK(BM_YardstickPackAndUploadTriangles) TRIANGLE_ARGS;
#define LINE_ARGS ->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_DrawLineAuto) LINE_ARGS;
BENCHMARK(BM_YardstickHandWrittenGlLines) LINE_ARGS;

} // namespace

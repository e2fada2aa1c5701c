// 16 x 16 alpha-blended sprites and short texts drawn from Lua through the Plus object, against the
// same work done without it, alternated in one Lua state over the engine as the program starts it,
// at 1280 x 720 on Mesa's software rasterizer. Every frame ends waiting for GL to finish it.
// - Sprites: Texture2D of one held texture per sprite, then Flip, against the yardstick: the same
//   sprites streamed by direct GL (one orphaned buffer upload and one indexed draw per frame), at
//   2,500, 25,000 and 250,000 sprites, without task workers and then with them (as scripts run,
//   the rendering on worker 0).
// - Sprite2D by path against Texture2D for the same sprites.
// - Text2D of short strings then Commit2D, against RasterFont::Write called directly for the same
//   strings and one draw of the raster-font batch.
// Per call: "<loop>_ns" (mean), "_min_ns", "_med_ns"; a frame is that times the count.

#include "../alternating_loops.h"
#include "bench/function_call.h"
#include "bench/linked_gl_program.h"
#include "engine/foundation/stored_call.h"
#include "engine/plus/plus.h"
#include "engine/renderer/texture.h"
#include "engine/task_system/task_system.h"
#include "host/core.h"
#include "tests/engine/renderer/texture_file_fixtures.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <lua.hpp>
#include <string>
#include <vector>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {
namespace {

constexpr int kWidth = 1280, kHeight = 720, kSide = 16;
// The two triangles of a sprite, (0, 1, 2) and (0, 2, 3), over its corners in order.
constexpr uint32_t kQuadCorners[6] = {0, 1, 2, 0, 2, 3};

using vx::bench::function_call;

void OnRenderingWorker(std::function<void()> f) {
	vx::Plus *plus = vx::GetPlus();
	vx::task_system *tasks = vx::GetTaskSystem();
	const int affinity = int(plus->GetRenderer()->GetWorkerAffinity());
	tasks
	    ->queue_call(new function_call([f = std::move(f), plus] {
		                 plus->GetRenderer()->BindContextHere();
		                 f();
	                 }),
	                 affinity, 0)
	    .wait();
}

// The folder of the sprite's picture, a 16 x 16 DDS file the renderer reads without a codec.
std::string PictureFolder() {
	static const std::string folder = [] {
		char pattern[] = "/tmp/plus_draw_bench_XXXXXX";
		const char *made = mkdtemp(pattern);
		if (!made)
			std::abort();
		vx::test::DdsHeader h;
		h.four_cc = 33;
		h.width = h.height = kSide;
		const vx::test::Bytes bytes = vx::test::DdsFile(h, vx::test::Bytes(kSide * kSide * 4, 180));
		std::ofstream(std::string(made) + "/sprite.dds", std::ios::binary)
		    .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
		return std::string(made);
	}();
	return folder;
}

// The engine once per process, with the renderer open; then, once asked, with task workers.
bool Start(bool workers) {
	static bool started = false, with_workers = false;
	vx::Plus *plus = vx::GetPlus();
	if (!started) {
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
		vx::core::Init("/bench");
		plus = vx::GetPlus();
		plus->MountFilePath(PictureFolder().c_str());
		started = plus->RenderInit(kWidth, kHeight, 1, vx::Window::Hidden);
	}
	if (workers && !with_workers) {
		plus->RenderUninit();
		plus->CreateWorkers();
		with_workers = true;
		if (!plus->RenderInit(kWidth, kHeight, 1, vx::Window::Hidden))
			return false;
	}
	return started;
}

// The yardstick's GL objects, made on the rendering worker at first use.
struct DirectSprites {
	// The renderer whose context holds the objects: a new one starts them again.
	const vx::gpu::Renderer *renderer = nullptr;
	GLuint program = 0, vao = 0, vertices = 0, indices = 0;
	GLsizei index_capacity = 0;
	std::vector<float> stream;
	std::vector<uint32_t> index_data;
};

// Position, colour and UV per corner: the layout the engine's quads stream.
constexpr int kFloatsPerCorner = 9;

GLuint Program() {
	const char *vertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 uv0;
uniform vec2 half_size;
out vec4 c;
out vec2 uv;
void main() { c = colour; uv = uv0; gl_Position = vec4(position.xy / half_size - 1.0, 0.0, 1.0); })";
	const char *pixel = R"(#version 330 core
in vec4 c;
in vec2 uv;
uniform sampler2D image;
out vec4 result;
void main() { result = texture(image, uv) * c; })";
	const GLuint program = LinkedGlProgram(vertex, pixel);
	glUniform2f(glGetUniformLocation(program, "half_size"), kWidth / 2.f, kHeight / 2.f);
	glUniform1i(glGetUniformLocation(program, "image"), 0);
	return program;
}

// One frame of n sprites streamed by hand on the rendering worker: clear, one orphaned upload,
// one indexed draw, alpha blending, then wait for GL. The renderer's GL bindings come back after.
void DirectFrame(DirectSprites &d, GLuint texture, int64_t n, float side) {
	GLint program = 0, vao = 0, array_buffer = 0, bound_texture = 0, active = 0;
	glGetIntegerv(GL_CURRENT_PROGRAM, &program);
	glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
	glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &array_buffer);
	glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
	glActiveTexture(GL_TEXTURE0);
	glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound_texture);
	const GLboolean blending = glIsEnabled(GL_BLEND), depth_test = glIsEnabled(GL_DEPTH_TEST);
	GLboolean depth_write = GL_TRUE;
	glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_write);
	if (!d.program) {
		d.program = Program();
		glGenVertexArrays(1, &d.vao);
		glGenBuffers(1, &d.vertices);
		glGenBuffers(1, &d.indices);
		glBindVertexArray(d.vao);
		glBindBuffer(GL_ARRAY_BUFFER, d.vertices);
		glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.indices);
		const GLsizei stride = kFloatsPerCorner * sizeof(float);
		glEnableVertexAttribArray(0);
		glEnableVertexAttribArray(1);
		glEnableVertexAttribArray(2);
		glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
		glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void *>(12));
		glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void *>(28));
	}
	glUseProgram(d.program);
	glBindVertexArray(d.vao);
	if (n > d.index_capacity) {
		d.index_data.resize(size_t(n) * 6);
		for (int64_t q = 0; q < n; ++q)
			for (int k = 0; k < 6; ++k)
				d.index_data[size_t(q * 6 + k)] = uint32_t(q * 4 + kQuadCorners[k]);
		glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(d.index_data.size() * 4), d.index_data.data(), GL_STATIC_DRAW);
		d.index_capacity = GLsizei(n);
	}
	glClearColor(0, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	d.stream.resize(size_t(n) * 4 * kFloatsPerCorner);
	float *out = d.stream.data();
	for (int64_t i = 0; i < n; ++i) {
		const float x = float((i * 37) % (kWidth - kSide)), y = float((i * 23) % (kHeight - kSide));
		const float corners[4][4] = {
		    {x, y, 0, 1}, {x, y + side, 0, 0}, {x + side, y + side, 1, 0}, {x + side, y, 1, 1}};
		for (const auto &c : corners) {
			const float vertex[kFloatsPerCorner] = {c[0], c[1], 0, 1, 1, 1, 1, c[2], c[3]};
			for (float v : vertex)
				*out++ = v;
		}
	}
	glBindBuffer(GL_ARRAY_BUFFER, d.vertices);
	const GLsizeiptr bytes = GLsizeiptr(d.stream.size() * sizeof(float));
	glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
	glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, d.stream.data());
	// As the 2D items draw: no depth test, no depth writes.
	glDisable(GL_DEPTH_TEST);
	glDepthMask(GL_FALSE);
	glEnable(GL_BLEND);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	glBindTexture(GL_TEXTURE_2D, texture);
	glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_INT, nullptr);
	glFinish();
	glBindTexture(GL_TEXTURE_2D, GLuint(bound_texture));
	glActiveTexture(GLenum(active));
	if (!blending)
		glDisable(GL_BLEND);
	if (depth_test)
		glEnable(GL_DEPTH_TEST);
	glDepthMask(depth_write);
	glUseProgram(GLuint(program));
	glBindVertexArray(GLuint(vao));
	glBindBuffer(GL_ARRAY_BUFFER, GLuint(array_buffer));
}

int DirectSpritesFrame(lua_State *L) {
	static DirectSprites direct;
	const int64_t n = int64_t(lua_tointeger(L, 1));
	const float side = float(lua_tonumber(L, 2));
	vx::gpu::Renderer *renderer = vx::GetPlus()->GetRenderer();
	if (direct.renderer != renderer)
		direct = DirectSprites{renderer};
	vx::shared_ptr<vx::gpu::Texture> texture = renderer->LoadTexture("sprite.dds");
	const GLuint name = texture ? texture->GetNativeHandle() : 0;
	OnRenderingWorker([n, name, side] { DirectFrame(direct, name, n, side); });
	return 0;
}

// Waits until GL has finished what the rendering worker was given.
int FinishFrame(lua_State *) {
	OnRenderingWorker([] { glFinish(); });
	return 0;
}

// The same texts written straight into the render system's raster-font batch, drawn once.
int DirectTextFrame(lua_State *L) {
	const int64_t n = int64_t(lua_tointeger(L, 1));
	vx::Plus *plus = vx::GetPlus();
	vx::render::RasterFont *font = plus->GetRasterFont(nullptr, 16);
	vx::render::RenderSystem *system = plus->GetRenderSystem();
	OnRenderingWorker([n, font, system] {
		char text[16];
		for (int64_t i = 0; i < n; ++i) {
			std::snprintf(text, sizeof text, "score %d", int(i % 1000));
			font->Write(*system, text, vx::Vector3(float((i * 37) % 1200), float((i * 23) % 700), 0),
			            vx::Color(1, 1, 1, 1), 1, true, true);
		}
		system->DrawRasterFontBatch();
		glFinish();
	});
	return 0;
}

lua_State *NewState() {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	lua_register(L, "direct_sprites_frame", DirectSpritesFrame);
	lua_register(L, "finish_frame", FinishFrame);
	lua_register(L, "direct_text_frame", DirectTextFrame);
	if (luaL_dostring(L, "plus = vx.GetPlus() sprite = plus:GetRenderer():LoadTexture('sprite.dds') "
	                     "plus:SetBlend2D(vx.BlendAlpha) texts = {} for i = 0, 999 do texts[i] = 'score ' .. i end"))
		std::abort();
	vx::gpu::WaitForQueuedLoads();
	return L;
}

// A frame of n sprites through the Plus object: the loop body draws sprite i at (x, y).
std::string PlusSpriteFrame(const char *draw) {
	return std::string("local n = ... local p, t = plus, sprite p:Clear() for i = 0, n - 1 do "
	                   "local x, y = (i * 37) % 1264, (i * 23) % 704 ") +
	       draw + " end p:Flip() finish_frame() return 0";
}

void Sprites(benchmark::State &state, bool workers) {
	if (!Start(workers)) {
		state.SkipWithError("no renderer");
		return;
	}
	// Sprites of a side other than the texture's scale it.
	const std::string side = std::to_string(state.range(1));
	lua_State *L = NewState();
	RunAlternating(state, L,
	               {{"plus", PlusSpriteFrame(("p:Texture2D(x, y, " + side + " / 16, t)").c_str())},
	                {"direct_gl", "local n = ... direct_sprites_frame(n, " + side + ") return 0"}});
	lua_close(L);
}
void SpritesTexture2D(benchmark::State &state) { Sprites(state, false); }
void SpritesTexture2DOnWorkers(benchmark::State &state) { Sprites(state, true); }

void SpritesByPath(benchmark::State &state) {
	if (!Start(false)) {
		state.SkipWithError("no renderer");
		return;
	}
	lua_State *L = NewState();
	RunAlternating(state, L,
	               {{"sprite2d_path", PlusSpriteFrame("p:Sprite2D(x + 8, y + 8, 16, 'sprite.dds')")},
	                {"texture2d", PlusSpriteFrame("p:Texture2D(x, y, 1, t)")}});
	lua_close(L);
}

void Texts(benchmark::State &state) {
	if (!Start(false)) {
		state.SkipWithError("no renderer");
		return;
	}
	lua_State *L = NewState();
	RunAlternating(state, L,
	               {{"text2d", "local n = ... local p, texts = plus, texts for i = 0, n - 1 do "
	                           "p:Text2D((i * 37) % 1200, (i * 23) % 700, texts[i % 1000]) end "
	                           "p:Commit2D() finish_frame() return 0"},
	                {"direct_write", "local n = ... direct_text_frame(n) return 0"}});
	lua_close(L);
}

} // namespace

// Frames without workers first: workers, once made, stay for the process.
BENCHMARK(SpritesTexture2D)
    ->UseManualTime()
    ->Args({2500, 16})
    ->Args({25000, 16})
    ->Args({250000, 16})
    ->Args({25000, 1})
    ->Iterations(15);
BENCHMARK(SpritesByPath)->UseManualTime()->Arg(2500)->Arg(25000)->Iterations(9);
BENCHMARK(Texts)->UseManualTime()->Arg(1000)->Iterations(15);
BENCHMARK(SpritesTexture2DOnWorkers)
    ->UseManualTime()
    ->Args({2500, 16})
    ->Args({25000, 16})
    ->Args({250000, 16})
    ->Iterations(15);

} // namespace bench

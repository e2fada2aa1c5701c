// 16 x 16 textured, alpha-blended sprites at 1280 x 720 whose positions change every frame, drawn
// from Lua through the renderer's own calls: the script fills a Lua table with the corners, writes
// it into a BinaryBlob with WriteFloats, makes the vertex buffer from the blob (CreateBuffer) and
// draws it with one indexed draw (DrawBuffers), then shows the frame. The yardstick is what a C
// program does with SDL2 and OpenGL 3.3 core: the same corners computed in C, one buffer streamed
// (orphaned, then glBufferSubData) and one draw call, in a window and context of its own on the
// same SDL offscreen driver. Every frame of both ends in glFinish, so the GPU's work is counted.
// - SpritesSynchronous: the renderer opened on the calling thread (GpuRenderer).
// - SpritesAsynchronous: the same script through the asynchronous front (GpuRendererAsync), the
//   renderer on its task worker; the yardstick as before, on the calling thread.
// Sizes 2,000, 20,000 and 200,000 sprites, and 27,000 (about what a 60 Hz frame holds).
// Per sprite: "<loop>_ns" (mean), "_min_ns", "_med_ns"; the frame is that times the count. CPU
// time and page faults as CpuCounters says.

#include "../alternating_loops.h"
#include "bench/function_call.h"
#include "bench/linked_gl_program.h"
#include "engine/foundation/stored_call.h"
#include "engine/renderer/renderer.h"
#include "engine/task_system/task_system.h"
#include "engine/window/gl_binding_epoch.h"
#include "host/core.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <lua.hpp>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {
namespace {

constexpr int kWidth = 1280, kHeight = 720, kSide = 16;
// The two triangles of a sprite, (0, 1, 2) and (0, 2, 3), over its corners in order.
constexpr uint32_t kQuadCorners[6] = {0, 1, 2, 0, 2, 3};
// Position (x, y) and texture coordinate (u, v) per corner, four corners per sprite.
constexpr int kFloatsPerSprite = 16;

// The corners of sprite i in frame f, in clip space: the one rule both sides follow.
const char *const kLuaFill = R"(
local function fill(t, n, f)
	local sx, sy = 2 / 1280, 2 / 720
	local w, h = 16 * sx, 16 * sy
	local k = 0
	for i = 0, n - 1 do
		local x = ((i * 37 + f * 3) % 1264) * sx - 1
		local y = ((i * 23 + f) % 704) * sy - 1
		local x2, y2 = x + w, y + h
		t[k + 1], t[k + 2], t[k + 3], t[k + 4] = x, y, 0, 1
		t[k + 5], t[k + 6], t[k + 7], t[k + 8] = x, y2, 0, 0
		t[k + 9], t[k + 10], t[k + 11], t[k + 12] = x2, y2, 1, 0
		t[k + 13], t[k + 14], t[k + 15], t[k + 16] = x2, y, 1, 1
		k = k + 16
	end
end
)";

void FillCorners(float *out, int64_t n, int64_t f) {
	const double sx = 2.0 / kWidth, sy = 2.0 / kHeight, w = kSide * sx, h = kSide * sy;
	for (int64_t i = 0; i < n; ++i) {
		const double x = double((i * 37 + f * 3) % 1264) * sx - 1, y = double((i * 23 + f) % 704) * sy - 1;
		const float x1 = float(x), y1 = float(y), x2 = float(x + w), y2 = float(y + h);
		const float corners[kFloatsPerSprite] = {x1, y1, 0, 1, x1, y2, 0, 0, x2, y2, 1, 0, x2, y1, 1, 1};
		for (float v : corners)
			*out++ = v;
	}
}

// The sprite's texels: a grey square whose alpha blends it over what lies below.
std::vector<uint8_t> SpriteTexels() {
	std::vector<uint8_t> texels(kSide * kSide * 4);
	for (size_t i = 0; i < texels.size(); ++i)
		texels[i] = uint8_t(i % 4 == 3 ? 180 : 40 + (i * 7) % 200);
	return texels;
}

// The yardstick: its own window and GL 3.3 core context, its program, buffers and texture.
struct Direct {
	SDL_Window *window = nullptr;
	SDL_GLContext context = nullptr;
	GLuint program = 0, vao = 0, vertices = 0, indices = 0, texture = 0;
	int64_t index_capacity = 0, frame = 0;
	std::vector<float> stream;
};

GLuint DirectProgram() {
	const char *vertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv0;
out vec2 uv;
void main() { uv = uv0; gl_Position = vec4(position, 0.0, 1.0); })";
	const char *pixel = R"(#version 330 core
in vec2 uv;
uniform sampler2D image;
out vec4 result;
void main() { result = texture(image, uv); })";
	const GLuint program = LinkedGlProgram(vertex, pixel);
	glUniform1i(glGetUniformLocation(program, "image"), 0);
	return program;
}

bool DirectStart(Direct &d) {
	if (d.context)
		return true;
	SDL_InitSubSystem(SDL_INIT_VIDEO);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
	d.window = SDL_CreateWindow("direct", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
	if (!d.window)
		return false;
	d.context = SDL_GL_CreateContext(d.window);
	if (!d.context)
		return false;
	SDL_GL_MakeCurrent(d.window, d.context);
	d.program = DirectProgram();
	glGenVertexArrays(1, &d.vao);
	glBindVertexArray(d.vao);
	glGenBuffers(1, &d.vertices);
	glGenBuffers(1, &d.indices);
	glBindBuffer(GL_ARRAY_BUFFER, d.vertices);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.indices);
	constexpr GLsizei stride = 4 * sizeof(float);
	glEnableVertexAttribArray(0);
	glEnableVertexAttribArray(1);
	glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
	glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void *>(8));
	glGenTextures(1, &d.texture);
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, d.texture);
	const std::vector<uint8_t> texels = SpriteTexels();
	glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	// Sampled as the renderer's default sampler does, and below the depth is cleared as the
	// script's Clear does: the same work on both sides, not only the same pixels.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_CULL_FACE);
	glEnable(GL_BLEND);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	glViewport(0, 0, kWidth, kHeight);
	SDL_GL_SetSwapInterval(0);
	return true;
}

// One frame of n sprites: clear, fill, stream, one draw, show, finish. The context current before
// it (the renderer's, when it runs on this thread) is made current again after.
int DirectFrame(lua_State *L) {
	static Direct d;
	const int64_t n = int64_t(lua_tointeger(L, 1));
	SDL_Window *window = SDL_GL_GetCurrentWindow();
	SDL_GLContext context = SDL_GL_GetCurrentContext();
	if (!DirectStart(d))
		return luaL_error(L, "no direct GL window: %s", SDL_GetError());
	SDL_GL_MakeCurrent(d.window, d.context);
	if (n > d.index_capacity) {
		std::vector<uint32_t> indices(size_t(n) * 6);
		for (int64_t q = 0; q < n; ++q)
			for (int k = 0; k < 6; ++k)
				indices[size_t(q * 6 + k)] = uint32_t(q * 4 + kQuadCorners[k]);
		glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
		d.index_capacity = n;
	}
	d.stream.resize(size_t(n) * kFloatsPerSprite);
	FillCorners(d.stream.data(), n, ++d.frame);
	glClearColor(0, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	const GLsizeiptr bytes = GLsizeiptr(d.stream.size() * sizeof(float));
	glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
	glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, d.stream.data());
	glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_INT, nullptr);
	SDL_GL_SwapWindow(d.window);
	glFinish();
	SDL_GL_MakeCurrent(window, context);
	// Switched behind the engine's back: it asks SDL again before trusting what it made current.
	vx::AdvanceGlBindingEpoch();
	return 0;
}

// CPU time moves less than wall time on a shared machine: every frame also records the CPU time of
// the whole process (the rasterizer's threads included) and of the thread that feeds GL, by loop,
// and the page faults of that thread. Through the front, the rendering worker's CPU time and page
// faults from the end of one engine frame to the end of the next are recorded too.
struct CpuRecord {
	std::vector<double> process, feeding, feeding_faults, worker, worker_faults;
};
std::map<std::string, CpuRecord> cpu_records;

double CpuSeconds(clockid_t clock) {
	timespec t{};
	clock_gettime(clock, &t);
	return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The page faults this thread has taken so far.
double ThreadFaults() {
	rusage usage{};
	getrusage(RUSAGE_THREAD, &usage);
	return double(usage.ru_minflt + usage.ru_majflt);
}

// cpu_mark() -> process and thread CPU seconds and the thread's faults; cpu_record(name, process0,
// thread0, faults0) adds what was spent since that mark to the loop's record.
int CpuMark(lua_State *L) {
	lua_pushnumber(L, CpuSeconds(CLOCK_PROCESS_CPUTIME_ID));
	lua_pushnumber(L, CpuSeconds(CLOCK_THREAD_CPUTIME_ID));
	lua_pushnumber(L, ThreadFaults());
	return 3;
}
int CpuRecordCall(lua_State *L) {
	CpuRecord &record = cpu_records[luaL_checkstring(L, 1)];
	record.process.push_back(CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - luaL_checknumber(L, 2));
	record.feeding.push_back(CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - luaL_checknumber(L, 3));
	record.feeding_faults.push_back(ThreadFaults() - luaL_checknumber(L, 4));
	return 0;
}

// The rendering worker's CPU seconds and faults at the end of the last engine frame; negative
// before the first.
struct WorkerMark {
	double cpu = -1, faults = 0;
} worker_mark;

// Called on the rendering worker at the end of an engine frame.
void MarkWorker() {
	const double cpu = CpuSeconds(CLOCK_THREAD_CPUTIME_ID), faults = ThreadFaults();
	if (worker_mark.cpu >= 0) {
		CpuRecord &record = cpu_records["engine"];
		record.worker.push_back(cpu - worker_mark.cpu);
		record.worker_faults.push_back(faults - worker_mark.faults);
	}
	worker_mark = {cpu, faults};
}

// The loops' CPU counters: "<loop>_cpu_ns" and "<loop>_feed_cpu_ns" per sprite (medians),
// "<loop>_feed_faults" per frame (median); through the front "engine_worker_cpu_ns" per sprite and
// "engine_worker_faults" per frame, the rendering worker's (medians); and
// "cpu_ratio_med", "feed_cpu_ratio_med" (medians of the per-frame ratios, engine over direct GL),
// with "cpu_ratio_pair_med", "feed_cpu_ratio_pair_med" over pairs of rounds (see ratio_pair_med in
// alternating_loops.h: the thread that feeds GL bins up to twice as slowly after its own frame).
void CpuCounters(benchmark::State &state) {
	const double n = double(state.range(0));
	for (auto &[name, record] : cpu_records) {
		state.counters[name + "_cpu_ns"] = Median(record.process) / n * 1e9;
		state.counters[name + "_feed_cpu_ns"] = Median(record.feeding) / n * 1e9;
		state.counters[name + "_feed_faults"] = Median(record.feeding_faults);
		if (!record.worker.empty()) {
			state.counters[name + "_worker_cpu_ns"] = Median(record.worker) / n * 1e9;
			state.counters[name + "_worker_faults"] = Median(record.worker_faults);
		}
	}
	const CpuRecord &engine = cpu_records["engine"], &direct = cpu_records["direct_gl"];
	std::vector<double> process, feeding, process_pairs, feeding_pairs;
	const size_t frames = std::min(engine.process.size(), direct.process.size());
	for (size_t i = 0; i < frames; ++i) {
		process.push_back(engine.process[i] / direct.process[i]);
		feeding.push_back(engine.feeding[i] / direct.feeding[i]);
	}
	// Record 0 is the untimed run, record k round k - 1: pairs of rounds from the second on, as
	// RunAlternating's ratio_pair_med takes them.
	for (size_t i = 2; i + 1 < frames; i += 2) {
		process_pairs.push_back((engine.process[i] + engine.process[i + 1]) /
		                        (direct.process[i] + direct.process[i + 1]));
		feeding_pairs.push_back((engine.feeding[i] + engine.feeding[i + 1]) /
		                        (direct.feeding[i] + direct.feeding[i + 1]));
	}
	state.counters["cpu_ratio_med"] = Median(process);
	state.counters["feed_cpu_ratio_med"] = Median(feeding);
	state.counters["cpu_ratio_pair_med"] = Median(process_pairs);
	state.counters["feed_cpu_ratio_pair_med"] = Median(feeding_pairs);
	cpu_records.clear();
}

using vx::bench::function_call;

// Waits until GL has finished the renderer's frame, on the thread that holds its context.
int EngineFinish(lua_State *) {
	vx::gpu::Renderer *renderer = vx::GetRenderer();
	if (!renderer)
		return 0;
	if (renderer->IsContextBoundHere()) {
		glFinish();
		return 0;
	}
	vx::GetTaskSystem()
	    ->queue_call(new function_call([renderer] {
		                 renderer->BindContextHere();
		                 glFinish();
		                 MarkWorker();
	                 }),
	                 renderer->GetTaskAffinity(), 0)
	    .wait();
	return 0;
}

// The script's objects: the renderer (or its front) as r, a shader, the sprite's texture, the
// layout, the index buffer for the most sprites asked so far, the vertex buffer and its blob.
const char *const kLuaSetup = R"(
local asynchronous, folder = ...
local T = vx.GpuTexture
engine = vx.EglRenderer()
if asynchronous then
	r = vx.GpuRendererAsync(engine)
	assert(r:Open(1280, 720):get(), "opens on its worker")
else
	r = engine
	assert(r:Open(1280, 720), "opens on this thread")
end
local function answer(value) if asynchronous then return value:get() end return value end
-- Mounted by the first state of the process; later states find it there.
vx.GetFilesystem():Mount(vx.StdFileDriver(folder), "@sprites/")
shader = r:LoadShader("@sprites/sprite.isl", false)
vx.GetTaskSystem():WaitAllTasks()
texels = vx.BinaryBlob()
for i = 0, 16 * 16 * 4 - 1 do texels:WriteUnsignedByte(i % 4 == 3 and 180 or 40 + (i * 7) % 200) end
texture = r:NewTexture("sprite")
assert(answer(r:CreateTexture(texture, 16, 16, T.RGBA8, T.NoAA, T.UsageDefault, false)), "a texture")
r:BlitTexture(texture, texels, 16, 16)
layout = vx.VertexLayout()
layout:AddAttribute(vx.VertexAttribute_Position, 2, vx.ValueFloat)
layout:AddAttribute(vx.VertexAttribute_UV0, 2, vx.ValueFloat)
layout:End()
indices, index_capacity = r:NewBuffer(), 0
vertices, blob, corners, frame = r:NewBuffer(), vx.BinaryBlob(), {}, 0
function ensure_indices(n)
	if n <= index_capacity then return end
	local data = vx.BinaryBlob()
	local list = {}
	for q = 0, n - 1 do
		local b = q * 4
		list[q * 6 + 1], list[q * 6 + 2], list[q * 6 + 3] = b, b + 1, b + 2
		list[q * 6 + 4], list[q * 6 + 5], list[q * 6 + 6] = b, b + 2, b + 3
	end
	data:WriteUnsignedInts(list)
	assert(answer(r:CreateBuffer(indices, data, vx.GpuBuffer_Index)), "an index buffer")
	index_capacity = n
end
function draw(n)
	if asynchronous then
		r:DrawBuffers(n * 6, indices, vertices, layout, vx.ValueUInt)
	else
		vx.DrawBuffers(r, n * 6, indices, vertices, layout, vx.ValueUInt)
	end
end
r:SetDefaultStates()
r:EnableDepthTest(false)
r:EnableDepthWrite(false)
r:EnableCulling(false)
r:EnableBlending(true)
r:SetBlendFunc(vx.GpuRenderer_BlendSrcAlpha, vx.GpuRenderer_BlendOneMinusSrcAlpha)
r:SetViewport(vx.fRect(0, 0, 1280, 720))
)";

// One frame of n sprites from the script.
const std::string kLuaFrame = std::string("local n = ...\n") + kLuaFill + R"(
ensure_indices(n)
local process, thread, faults = cpu_mark()
frame = frame + 1
local t = corners
if #t ~= n * 16 then t = {} corners = t end
fill(t, n, frame)
blob:Reset()
blob:WriteFloats(t)
r:CreateBuffer(vertices, blob, vx.GpuBuffer_Vertex, vx.GpuBuffer_Dynamic)
r:Clear({ 0, 0, 0, 1 })
r:SetShader(shader)
r:SetShaderTexture("u_texture", texture)
draw(n)
r:ShowFrame()
engine_finish()
cpu_record("engine", process, thread, faults)
return 0
)";

// The folder of the script's shader, written once per process.
std::string ShaderFolder() {
	static const std::string folder = [] {
		char pattern[] = "/tmp/renderer_sprites_bench_XXXXXX";
		const char *made = mkdtemp(pattern);
		if (!made)
			std::abort();
		std::ofstream(std::string(made) + "/sprite.isl") << R"(in { tex2D u_texture; }
variant {
	vertex {
		out { vec2 v_uv; }
		source %{
	v_uv = vUV0;
	%out.position% = vec4(vPosition, 1.0);
		%}
	}
	pixel { source %{ %out.color% = texture(u_texture, v_uv); %} }
}
)";
		return std::string(made);
	}();
	return folder;
}

lua_State *NewState(bool asynchronous) {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	lua_register(L, "direct_frame", DirectFrame);
	lua_register(L, "engine_finish", EngineFinish);
	lua_register(L, "cpu_mark", CpuMark);
	lua_register(L, "cpu_record", CpuRecordCall);
	if (luaL_loadstring(L, kLuaSetup)) {
		std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
		std::abort();
	}
	lua_pushboolean(L, asynchronous);
	lua_pushstring(L, ShaderFolder().c_str());
	if (lua_pcall(L, 2, 0, 0)) {
		std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
		lua_close(L);
		return nullptr;
	}
	return L;
}

void CloseState(lua_State *L, bool asynchronous) {
	luaL_dostring(L, asynchronous ? "r:Close():get() r, engine = nil, nil collectgarbage() collectgarbage()"
	                              : "r:Close() r, engine = nil, nil collectgarbage() collectgarbage()");
	lua_close(L);
}

bool Start(bool workers) {
	static bool started = false;
	if (!started) {
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
		vx::core::Init("/bench");
		started = true;
	}
	if (workers && vx::GetTaskSystem()->GetWorkerCount() == 0)
		vx::GetTaskSystem()->CreateWorkers();
	return started;
}

void Sprites(benchmark::State &state, bool asynchronous) {
	Start(asynchronous);
	lua_State *L = NewState(asynchronous);
	if (!L) {
		state.SkipWithError("no renderer");
		return;
	}
	cpu_records.clear();
	worker_mark = {};
	RunAlternating(state, L,
	               {{"engine", kLuaFrame},
	                {"direct_gl", "local n = ... local process, thread, faults = cpu_mark() direct_frame(n) "
	                              "cpu_record('direct_gl', process, thread, faults) return 0"}});
	CpuCounters(state);
	CloseState(L, asynchronous);
}
void SpritesSynchronous(benchmark::State &state) { Sprites(state, false); }
void SpritesAsynchronous(benchmark::State &state) { Sprites(state, true); }

} // namespace

// Without workers first: once made, they stay for the process.
BENCHMARK(SpritesSynchronous)->UseManualTime()->Arg(2000)->Arg(20000)->Arg(27000)->Arg(200000)->Iterations(15);
BENCHMARK(SpritesAsynchronous)->UseManualTime()->Arg(2000)->Arg(20000)->Arg(27000)->Arg(200000)->Iterations(15);

} // namespace bench

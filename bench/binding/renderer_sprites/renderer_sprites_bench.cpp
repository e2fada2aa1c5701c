// 16 x 16 textured, alpha-blended sprites at 1280 x 720 whose positions change every frame, drawn
// from Lua through the renderer's own calls: the script fills a Lua table with the corners, writes
// it into a BinaryBlob with WriteFloats, makes the vertex buffer from the blob (CreateBuffer) and
// draws it with one indexed draw (DrawBuffers), then shows the frame. The yardstick is what a good
// C programmer does with SDL2 and OpenGL 3.3 core: the same corners computed in C and written
// straight into a ring buffer, one draw call, in a window and context of its own on the same SDL
// offscreen driver (bench/ring_buffer_sprites.h). Every frame of both ends in glFinish, so the
// GPU's work is counted.
// - SpritesSynchronous: the renderer opened on the calling thread (GpuRenderer).
// - SpritesAsynchronous: the same script through the asynchronous front (GpuRendererAsync), the
//   renderer on its task worker; the yardstick as before, on the calling thread.
// Sizes 1,000, 10,000 and 100,000 sprites, at 1280 x 720 on Mesa's software rasterizer.
// Per sprite: "<loop>_ns" (mean), "_min_ns", "_med_ns"; the frame is that times the count. CPU
// time and page faults as CpuCounters says.

#include "../alternating_loops.h"
#include "engine/task_system/call_task.h"
#include "bench/ring_buffer_sprites.h"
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

// One frame of n sprites by the ring-buffer program; the context current before stays current.
int DirectFrame(lua_State *L) {
	static RingBufferSprites ring(kWidth, kHeight, false);
	static int64_t frame = 0;
	static const std::vector<uint8_t> texels = SpriteTexels();
	const int64_t n = int64_t(lua_tointeger(L, 1));
	if (!ring.Start(texels.data(), kSide))
		return luaL_error(L, "no direct GL window: %s", SDL_GetError());
	++frame;
	ring.Frame(n, [](uint8_t *out, int64_t count) { FillCorners(reinterpret_cast<float *>(out), count, frame); });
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
// "cpu_ratio_med", "feed_cpu_ratio_med" (medians of the per-frame ratios, engine over the ring-buffer program),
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
	const CpuRecord &engine = cpu_records["engine"], &direct = cpu_records["ring_gl"];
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

// Waits until GL has finished the renderer's frame, on the thread that holds its context.
int EngineFinish(lua_State *) {
	vx::gpu::Renderer *renderer = vx::GetRenderer();
	if (!renderer)
		return 0;
	if (renderer->IsContextBoundHere()) {
		glFinish();
		return 0;
	}
	vx::QueueCall(
	    [renderer] {
		    renderer->BindContextHere();
		    glFinish();
		    MarkWorker();
	    },
	    renderer->GetTaskAffinity())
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
	                {"ring_gl", "local n = ... local process, thread, faults = cpu_mark() direct_frame(n) "
	                            "cpu_record('ring_gl', process, thread, faults) return 0"}});
	CpuCounters(state);
	CloseState(L, asynchronous);
}
void SpritesSynchronous(benchmark::State &state) { Sprites(state, false); }
void SpritesAsynchronous(benchmark::State &state) { Sprites(state, true); }

} // namespace

// Without workers first: once made, they stay for the process.
BENCHMARK(SpritesSynchronous)->UseManualTime()->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(15);
BENCHMARK(SpritesAsynchronous)->UseManualTime()->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(15);

} // namespace bench

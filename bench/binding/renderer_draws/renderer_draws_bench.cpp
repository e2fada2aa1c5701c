// Small draws from Lua, one vx.DrawBuffers (or front:DrawBuffers) call per draw, against the
// yardstick: a C loop making the same draws with one glDrawElements each, on the same context with
// the same program, buffers and arrays (those the renderer's first draw set up), alternated in one
// Lua state at 1,000, 10,000 and 100,000 draws a frame. Every frame ends waiting for GL to finish.
// - Synchronous: the renderer open on this thread, no task workers.
// - Through the front: task workers, the renderer opened by its front on a worker, the draws
//   queued from Lua; the yardstick's loop runs on that worker.
// Per draw: "<loop>_ns" (mean), "_min_ns", "_med_ns"; "ratio_med" is the median of the rounds'
// ratios of the engine's loop to the yardstick's.

#include "../alternating_loops.h"
#include "../module_state.h"
#include "engine/foundation/stored_call.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/rendering_worker.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/renderer/gl/test_shader.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <lua.hpp>

namespace bench {
namespace {

// Runs f where the renderer's context is (this thread without task workers) and waits for it.
void WhereTheContextIs(std::function<void()> f) {
	vx::QueueCall(
	    [f = std::move(f)] {
		    vx::gpu::RendererBoundHere();
		    f();
	    },
	    vx::gpu::RenderingWorker())
	    .wait();
}

// The program of every form: white triangles, the renderer's shader from here on.
int UseTestShader(lua_State *) {
	WhereTheContextIs([] {
		static vx::shared_ptr<vx::test::TestShader> shader;
		shader = new vx::test::TestShader;
		vx::GetRenderer()->SetShader(shader);
	});
	return 0;
}

int DirectDraws(lua_State *L) {
	const int n = int(lua_tointeger(L, 1));
	WhereTheContextIs([n] {
		for (int d = 0; d < n; ++d)
			glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
		glFinish();
	});
	return 0;
}

int Finish(lua_State *) {
	WhereTheContextIs([] { glFinish(); });
	return 0;
}

// A triangle in a corner of a 64 x 64 window, its buffers made through `maker` (the renderer or
// its front), drawn once so that the arrays are set up.
std::string Setup(const char *maker) {
	return std::string("local m = ") + maker + R"(
local function blob(write, values)
	local data = vx.BinaryBlob()
	for _, v in ipairs(values) do data[write](data, v) end
	return data
end
use_test_shader()
layout = vx.VertexLayout()
layout:AddAttribute(vx.VertexAttribute_Position, 3, vx.ValueFloat)
layout:AddAttribute(vx.VertexAttribute_UV0, 2, vx.ValueFloat)
layout:End()
vertices, indices = m:NewBuffer(), m:NewBuffer()
m:CreateBuffer(vertices, blob("WriteFloat", { -1, -1, 0, 0, 0, -0.9, -1, 0, 0, 0, -1, -0.9, 0, 0, 0 }), vx.GpuBuffer_Vertex)
m:CreateBuffer(indices, blob("WriteUnsignedShort", { 0, 1, 2 }), vx.GpuBuffer_Index)
)";
}

// Runs a chunk; a failing one ends the run with its message.
void Run(ModuleState &lua, const std::string &code) {
	if (luaL_dostring(lua.L, code.c_str())) {
		std::fprintf(stderr, "%s\n", lua_tostring(lua.L, -1));
		std::abort();
	}
}

void Register(lua_State *L) {
	lua_register(L, "use_test_shader", UseTestShader);
	lua_register(L, "direct_draws", DirectDraws);
	lua_register(L, "finish", Finish);
}

void SynchronousDraws(benchmark::State &state) {
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
	ModuleState lua;
	Register(lua.L);
	Run(lua, "renderer = vx.EglRenderer() assert(renderer:Open(64, 64)) renderer:EnableCulling(false)");
	Run(lua, Setup("renderer") + "vx.DrawBuffers(renderer, 3, indices, vertices, layout) finish()");
	RunAlternating(
	    state, lua.L,
	    {{"lua", "local n = ... local r, i, v, l, draw = renderer, indices, vertices, layout, vx.DrawBuffers "
	             "for _ = 1, n do draw(r, 3, i, v, l) end finish() return 0"},
	     {"direct_gl", "direct_draws(...) return 0"}});
	Run(lua, "vertices, indices = nil, nil collectgarbage() renderer:Close() renderer = nil collectgarbage()");
}

void FrontDraws(benchmark::State &state) {
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
	ModuleState lua;
	Register(lua.L);
	// Kept for the process: the workers stay once made.
	static vx::task_system *tasks = [] {
		auto *t = new vx::task_system;
		vx::SetTaskSystem(t);
		t->CreateWorkers(2);
		return t;
	}();
	(void)tasks;
	Run(lua, "front = vx.GpuRendererAsync(vx.EglRenderer()) assert(front:Open(64, 64):get()) "
	         "front:EnableCulling(false)");
	Run(lua, Setup("front") + "front:DrawBuffers(3, indices, vertices, layout) finish()");
	RunAlternating(state, lua.L,
	               {{"front", "local n = ... local f, i, v, l = front, indices, vertices, layout "
	                          "for _ = 1, n do f:DrawBuffers(3, i, v, l) end finish() return 0"},
	                {"direct_gl", "direct_draws(...) return 0"}});
	Run(lua, "vertices, indices = nil, nil collectgarbage() front:Close():get() front = nil collectgarbage()");
	tasks->WaitAllTasks();
}

} // namespace

// The synchronous forms first: workers, once made, stay for the process.
BENCHMARK(SynchronousDraws)->UseManualTime()->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(15);
BENCHMARK(FrontDraws)->UseManualTime()->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(15);

} // namespace bench

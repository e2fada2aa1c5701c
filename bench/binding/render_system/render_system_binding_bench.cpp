// RenderSystem:DrawLine and DrawSprite from Lua tables of Vector3 against the same engine calls
// from C++ over already-converted arrays, on one offscreen render system; the table read alone
// (the share the binding adds); and SimpleGraphicEngine:Quad from Lua against the C++ call. Line
// and sprite counts go 1,000, 10,000 and 100,000: the time per item must stay flat.

#include "../../engine/render_system/render_system_rig.h"
#include "../module_state.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/table_conversion.h"
#include "engine/render_system/simple_graphic_engine.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <lua.hpp>
#include <string>
#include <vector>

namespace bench {

using vx::test::GetRig;

vx::render::RenderSystem &System() {
	vx::test::Rig &rig = GetRig();
	static const bool initialised = rig.system->Initialize(rig.renderer.get());
	(void)initialised;
	return *rig.system;
}

// A state with the module, the process's render system as `rs` and `points`, a table of n
// Vector3 (2 per line).
struct State : ModuleState {
	explicit State(int points) {
		System();
		Run("rs = vx.GetRenderSystem(); engine = vx.SimpleGraphicEngine(); points = {}; "
		    "for i = 1, " +
		    std::to_string(points) + " do points[i] = vx.Vector3(i % 7, i % 5, 0) end");
	}
};

std::vector<vx::Vector3> Points(size_t n) {
	std::vector<vx::Vector3> points(n);
	for (size_t i = 0; i < n; ++i)
		points[i] = vx::Vector3(float(i % 7), float(i % 5), 0);
	return points;
}

// The time per item of a run, in nanoseconds.
void PerItem(benchmark::State &state, const char *name, double items) {
	state.counters[name] = benchmark::Counter(items * double(state.iterations()) * 1e-9,
	                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Finish() {
	vx::gpu::Renderer *renderer = System().GetRenderer();
	renderer->DrawFrame();
}

void BM_DrawLineLua(benchmark::State &state) {
	const int lines = int(state.range(0));
	State lua(2 * lines);
	const int chunk = lua.Load("rs:DrawLine(" + std::to_string(lines) + ", points)");
	for (auto _ : state)
		lua.Call(chunk);
	Finish();
	PerItem(state, "ns_per_line", double(lines));
}
void BM_DrawLineCpp(benchmark::State &state) {
	const uint32_t lines = uint32_t(state.range(0));
	const std::vector<vx::Vector3> points = Points(2 * lines);
	for (auto _ : state)
		System().DrawLine(lines, points.data());
	Finish();
	PerItem(state, "ns_per_line", double(lines));
}
// The binding's own share: the positions table read into an array.
void BM_ReadPointTable(benchmark::State &state) {
	const int lines = int(state.range(0));
	State lua(2 * lines);
	lua_getglobal(lua.L, "points");
	for (auto _ : state) {
		vx::array<vx::Vector3> points;
		if (!vx::binding::ReadTable(lua.L, -1, points))
			std::abort();
		benchmark::DoNotOptimize(points.data());
	}
	PerItem(state, "ns_per_line", double(lines));
}

void BM_DrawSpriteLua(benchmark::State &state) {
	const int sprites = int(state.range(0));
	State lua(sprites);
	const int chunk = lua.Load("rs:DrawSprite(" + std::to_string(sprites) + ", points, 0.5)");
	for (auto _ : state)
		lua.Call(chunk);
	Finish();
	PerItem(state, "ns_per_sprite", double(sprites));
}
void BM_DrawSpriteCpp(benchmark::State &state) {
	const uint32_t sprites = uint32_t(state.range(0));
	const std::vector<vx::Vector3> points = Points(sprites);
	for (auto _ : state)
		System().DrawSprite(sprites, points.data(), nullptr, nullptr, 0.5f);
	Finish();
	PerItem(state, "ns_per_sprite", double(sprites));
}

// 1,000 quads a round, then the engine flushed and drawn so that batches do not pile up.
constexpr int kQuads = 1000;
void BM_QuadLua(benchmark::State &state) {
	State lua(0);
	const int chunk = lua.Load("local w = vx.Color(1, 1, 1, 1) for i = 1, " + std::to_string(kQuads) +
	                           " do engine:Quad(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, nil, w, w, w, w) end");
	const int flush = lua.Load("engine:Flush(rs)");
	for (auto _ : state) {
		lua.Call(chunk);
		state.PauseTiming();
		lua.Call(flush);
		state.ResumeTiming();
	}
	Finish();
	PerItem(state, "ns_per_quad", double(kQuads));
}
void BM_QuadCpp(benchmark::State &state) {
	vx::render::SimpleGraphicEngine engine;
	const vx::Color w(1, 1, 1, 1);
	for (auto _ : state) {
		for (int i = 0; i < kQuads; ++i)
			engine.Quad(0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, nullptr, w, w, w, w);
		state.PauseTiming();
		engine.Flush(System());
		state.ResumeTiming();
	}
	Finish();
	PerItem(state, "ns_per_quad", double(kQuads));
}

BENCHMARK(BM_DrawLineLua)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawLineCpp)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadPointTable)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSpriteLua)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawSpriteCpp)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadLua)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuadCpp)->Unit(benchmark::kMicrosecond);

} // namespace bench

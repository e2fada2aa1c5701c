// Lines through a scene overlay against the same lines through a bare SimpleGraphicEngine, queued
// and drawn on one offscreen render system (the overlay adds its lock, its matrices and its state
// restoring); counts 1,000, 10,000 and 100,000, so the time per line must stay flat. Then 10,000
// lines queued from Lua against the same calls from C++ (queuing only: the overlay is dropped
// with its batches), for the time per call the binding adds.

#include "../../engine/render_system/render_system_rig.h"
#include "../module_state.h"
#include "engine/render_system/simple_graphic_engine.h"
#include "engine/scene/overlays/simple_graphic_scene_overlay.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <string>

namespace bench {
namespace {

constexpr int kLuaLines = 10000;

vx::render::RenderSystem &Initialised() {
	vx::test::Rig &rig = vx::test::GetRig();
	static const bool initialised = rig.system->Initialize(rig.renderer.get());
	(void)initialised;
	rig.renderer->SetViewport(vx::fRect(0, 0, 64, 64));
	return *rig.system;
}

void PerLine(benchmark::State &state, double lines) {
	state.counters["ns_per_line"] = benchmark::Counter(lines * double(state.iterations()) * 1e-9,
	                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <class Target> void QueueLines(Target &target, int count) {
	const vx::Color c(1, 0, 0, 1);
	for (int i = 0; i < count; ++i) {
		const float x = float(i % 64);
		target.Line(x, 0, 0, x, 64, 0, c, c);
	}
}

void BM_LinesThroughOverlay(benchmark::State &state) {
	vx::render::RenderSystem &system = Initialised();
	vx::shared_ptr<vx::core::SimpleGraphicSceneOverlay> overlay(new vx::core::SimpleGraphicSceneOverlay);
	for (auto _ : state) {
		QueueLines(*overlay, int(state.range(0)));
		overlay->Draw(system);
		glFinish();
	}
	PerLine(state, double(state.range(0)));
}

// The yardstick: the engine queued and drawn directly, under the same 2D matrices.
void BM_LinesThroughEngine(benchmark::State &state) {
	vx::render::RenderSystem &system = Initialised();
	vx::render::SimpleGraphicEngine engine;
	for (auto _ : state) {
		QueueLines(engine, int(state.range(0)));
		system.GetRenderer()->Set2DMatrices(true);
		engine.Draw(&system);
		glFinish();
	}
	PerLine(state, double(state.range(0)));
}

void BM_QueueLinesLua(benchmark::State &state) {
	Initialised();
	ModuleState lua;
	const int chunk = lua.Load("local o = vx.SimpleGraphicSceneOverlay() local c = vx.Color(1, 0, 0, 1) for i = 1, " +
	                           std::to_string(kLuaLines) + " do local x = i % 64 o:Line(x, 0, 0, x, 64, 0, c, c) end");
	for (auto _ : state)
		lua.Call(chunk);
	PerLine(state, kLuaLines);
}

void BM_QueueLinesCpp(benchmark::State &state) {
	Initialised();
	for (auto _ : state) {
		vx::shared_ptr<vx::core::SimpleGraphicSceneOverlay> overlay(new vx::core::SimpleGraphicSceneOverlay);
		QueueLines(*overlay, kLuaLines);
	}
	PerLine(state, kLuaLines);
}

BENCHMARK(BM_LinesThroughOverlay)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinesThroughEngine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueueLinesLua)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueueLinesCpp)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace bench

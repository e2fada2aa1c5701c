// CoreGeometry:SetVertex from Lua, in its three forms, for 1,000, 10,000 and 100,000 vertices,
// against the C++ call on the same geometry: the cost per call the binding adds, which must stay
// flat as the count grows.

#include "../module_state.h"
#include "engine/geometry/geometry.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// A state with the module and `g`, a core geometry of n vertices.
struct State : bench::ModuleState {
	explicit State(int vertices) {
		Run("g = vx.CoreGeometry(); g:AllocateVertex(" + std::to_string(vertices) + "); v = vx.Vector3(1, 2, 3)");
	}
};

void PerCall(benchmark::State &state, double calls) {
	state.counters["ns_per_call"] = benchmark::Counter(calls * double(state.iterations()) * 1e-9,
	                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Lua(benchmark::State &state, const char *call) {
	const int n = int(state.range(0));
	State lua(n);
	const int loop = lua.Load("for i = 0, " + std::to_string(n - 1) + " do " + call + " end");
	for (auto _ : state)
		lua.Call(loop);
	PerCall(state, n);
}

void SetVertexFloatsLua(benchmark::State &state) { Lua(state, "g:SetVertex(i, i, 2, 3)"); }
void SetVertexVector3Lua(benchmark::State &state) { Lua(state, "g:SetVertex(i, v)"); }

// The yardstick: the engine call the Lua forms end in.
void SetVertexCpp(benchmark::State &state) {
	const uint32_t n = uint32_t(state.range(0));
	vx::shared_ptr<vx::core::Geometry> g(new vx::core::Geometry);
	g->AllocateVertex(n);
	for (auto _ : state) {
		for (uint32_t i = 0; i < n; ++i)
			g->SetVertex(i, float(i), 2, 3);
		benchmark::ClobberMemory();
	}
	PerCall(state, n);
}

BENCHMARK(SetVertexFloatsLua)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetVertexVector3Lua)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(SetVertexCpp)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

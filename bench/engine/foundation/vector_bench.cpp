#include "engine/foundation/vector.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// One million int appends into a fresh vector, the engine's against the standard library's.
template <class V> void PushBackInts(benchmark::State &state) {
	constexpr int pushes = 1000000;
	for (auto _ : state) {
		V v;
		for (int i = 0; i < pushes; ++i)
			v.push_back(i);
		benchmark::DoNotOptimize(v.data());
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * pushes);
}
BENCHMARK_TEMPLATE(PushBackInts, vx::vector<int>)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(PushBackInts, std::vector<int>)->Unit(benchmark::kMillisecond);

} // namespace

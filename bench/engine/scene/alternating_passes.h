#pragma once

// Passes doing the same work through different code, run in turn within every benchmark iteration
// so that each meets the same machine state: on a shared machine the load changes from one second
// to the next, and separate benchmarks run at different moments. The first pass is the yardstick.
// The pass that starts a round moves on by one each round, so that none always follows the same
// neighbour. Counters: each pass's median time per item over the rounds ("<name>_ns") and, for each
// other pass, the median over the rounds of the yardstick's time divided by its time
// ("<name>_speed": 1 is as fast as the yardstick, 0.5 half as fast); the iteration time is the
// second pass's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Pass {
	const char *name;
	// Does the work once over all items.
	std::function<void()> run;
};

inline double MedianOf(std::vector<double> values) {
	if (values.empty())
		return 0;
	auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
	std::nth_element(values.begin(), middle, values.end());
	return *middle;
}

// items: the items one run covers; repeat: runs timed together, so that small counts stay well
// above the clock's resolution. Use with UseManualTime().
inline void RunAlternatingPasses(benchmark::State &state, const std::vector<Pass> &passes, int64_t items,
                                 int repeat = 1) {
	const std::size_t count = passes.size();
	auto time = [&](std::size_t k) {
		const auto start = std::chrono::steady_clock::now();
		for (int r = 0; r < repeat; ++r)
			passes[k].run();
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	};
	// Once each untimed: first touches and lazy set-up are nobody's cost.
	for (std::size_t k = 0; k < count; ++k)
		time(k);
	std::vector<std::vector<double>> runs(count);
	std::vector<std::vector<double>> speeds(count);
	std::vector<double> round(count, 0.0);
	std::size_t first = 0;
	for (auto _ : state) {
		for (std::size_t j = 0; j < count; ++j) {
			const std::size_t k = (first + j) % count;
			round[k] = time(k);
			runs[k].push_back(round[k]);
		}
		first = (first + 1) % count;
		state.SetIterationTime(round[count > 1 ? 1 : 0] / repeat);
		for (std::size_t k = 1; k < count; ++k)
			speeds[k].push_back(round[0] / round[k]);
	}
	const double per_item = 1e9 / (double(repeat) * double(items));
	for (std::size_t k = 0; k < count; ++k) {
		state.counters[std::string(passes[k].name) + "_ns"] = MedianOf(runs[k]) * per_item;
		if (k > 0)
			state.counters[std::string(passes[k].name) + "_speed"] = MedianOf(speeds[k]);
	}
	state.SetItemsProcessed(state.iterations() * items);
}

} // namespace bench

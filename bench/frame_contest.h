#pragma once

// Frames of one size drawn by several contestants in turn, in one run, on a machine other
// processes share: each round every contestant draws a block of frames, the one that starts moving
// on by one each round, after one untimed block each. A contestant answers the CPU seconds (of its
// whole process, rasterizer threads included) and wall seconds its block took.
//
// Counters, per frame: "<name>_cpu_ms" (median over rounds), "<name>_cpu_min_ms" (fastest round),
// "<name>_wall_ms" (median); for every contestant after the first, the first's CPU time over its
// own as "cpu_vs_<name>_med" (median of the per-round ratios, which one slow round cannot move)
// and "cpu_vs_<name>_min" (fastest over fastest), and "wall_vs_<name>_med"; "load" is the
// one-minute load average at the end. The manual time is the first contestant's wall time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace bench {

struct FrameCost {
	double cpu = 0, wall = 0;
};

struct Contestant {
	std::string name;
	// Draws `frames` frames of n items; false when it could not, with why set.
	std::function<bool(int64_t n, int frames, FrameCost &cost, std::string &why)> block;
};

inline double ProcessCpuSeconds() {
	timespec t{};
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
	return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The cost of running frame() `frames` times in this process, then finish() (waiting for the
// frames to be drawn, say).
template <class F, class G = void (*)()>
FrameCost MeasureInProcess(
    int frames, F frame, G finish = [] {}) {
	const double cpu = ProcessCpuSeconds();
	const auto start = std::chrono::steady_clock::now();
	for (int f = 0; f < frames; ++f)
		frame();
	finish();
	return {ProcessCpuSeconds() - cpu, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

inline double MedianOf(std::vector<double> values) {
	if (values.empty())
		return 0;
	auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
	std::nth_element(values.begin(), middle, values.end());
	return *middle;
}

inline void RunContest(benchmark::State &state, const std::vector<Contestant> &contestants, int frames) {
	const int64_t n = state.range(0);
	const size_t count = contestants.size();
	std::string why;
	FrameCost cost;
	for (const Contestant &c : contestants)
		if (!c.block(n, frames, cost, why)) {
			state.SkipWithError((c.name + ": " + why).c_str());
			return;
		}
	std::vector<std::vector<double>> cpu(count), wall(count);
	std::vector<FrameCost> round(count);
	size_t first = 0;
	for (auto _ : state) {
		for (size_t j = 0; j < count; ++j) {
			const size_t k = (first + j) % count;
			if (!contestants[k].block(n, frames, round[k], why)) {
				state.SkipWithError((contestants[k].name + ": " + why).c_str());
				return;
			}
			cpu[k].push_back(round[k].cpu / frames);
			wall[k].push_back(round[k].wall / frames);
		}
		first = (first + 1) % count;
		state.SetIterationTime(round[0].wall / frames);
	}
	for (size_t k = 0; k < count; ++k) {
		const std::string &name = contestants[k].name;
		state.counters[name + "_cpu_ms"] = MedianOf(cpu[k]) * 1e3;
		state.counters[name + "_cpu_min_ms"] = *std::min_element(cpu[k].begin(), cpu[k].end()) * 1e3;
		state.counters[name + "_wall_ms"] = MedianOf(wall[k]) * 1e3;
		if (k == 0)
			continue;
		std::vector<double> cpu_ratios, wall_ratios;
		for (size_t r = 0; r < cpu[k].size(); ++r) {
			cpu_ratios.push_back(cpu[0][r] / cpu[k][r]);
			wall_ratios.push_back(wall[0][r] / wall[k][r]);
		}
		state.counters["cpu_vs_" + name + "_med"] = MedianOf(cpu_ratios);
		state.counters["cpu_vs_" + name + "_min"] =
		    *std::min_element(cpu[0].begin(), cpu[0].end()) / *std::min_element(cpu[k].begin(), cpu[k].end());
		state.counters["wall_vs_" + name + "_med"] = MedianOf(wall_ratios);
	}
	double load[1] = {0};
	if (getloadavg(load, 1) == 1)
		state.counters["load"] = load[0];
	state.SetItemsProcessed(state.iterations() * frames * n);
}

} // namespace bench

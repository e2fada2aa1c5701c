#pragma once

// Contestants doing the same work, run in turn within every benchmark iteration and timed by the
// process's CPU time as well as the wall clock: on a machine shared with other builds the CPU time
// a process spends moves far less than its wall time. The first contestant is the yardstick; the
// one that starts a round moves on by one each round, so that none always follows the same
// neighbour. Each may prepare untimed before every run of its own (a file dropped from the page
// cache, say). Counters, for every contestant: the median and the fastest run's CPU milliseconds
// ("<name>_cpu_ms", "<name>_cpu_min_ms") and wall milliseconds ("<name>_wall_ms"); for every one
// after the yardstick, the median over the rounds of its CPU time divided by the yardstick's
// ("<name>_ratio"), the same by wall time ("<name>_wall_ratio") and the ratio of the fastest runs
// ("<name>_ratio_min"). The iteration time is the second contestant's wall time: use with
// UseManualTime().

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace bench {

struct Contestant {
	const char *name;
	std::function<void()> run;
	std::function<void()> prepare = {};
};

inline double CpuSeconds() {
	timespec now{};
	clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
	return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

inline double MiddleOf(std::vector<double> values) {
	if (values.empty())
		return 0;
	auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
	std::nth_element(values.begin(), middle, values.end());
	return *middle;
}

inline void RunContestants(benchmark::State &state, const std::vector<Contestant> &contestants) {
	const std::size_t count = contestants.size();
	struct Times {
		double cpu = 0, wall = 0;
	};
	auto time = [&](std::size_t k) {
		if (contestants[k].prepare)
			contestants[k].prepare();
		const double cpu = CpuSeconds();
		const auto wall = std::chrono::steady_clock::now();
		contestants[k].run();
		return Times{CpuSeconds() - cpu,
		             std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count()};
	};
	// Once each untimed: first touches and lazy set-up are nobody's cost.
	for (std::size_t k = 0; k < count; ++k)
		time(k);
	std::vector<std::vector<double>> cpu(count), wall(count), ratios(count), wall_ratios(count);
	std::vector<Times> round(count);
	std::size_t first = 0;
	for (auto _ : state) {
		for (std::size_t j = 0; j < count; ++j) {
			const std::size_t k = (first + j) % count;
			round[k] = time(k);
			cpu[k].push_back(round[k].cpu);
			wall[k].push_back(round[k].wall);
		}
		first = (first + 1) % count;
		state.SetIterationTime(round[count > 1 ? 1 : 0].wall);
		for (std::size_t k = 1; k < count; ++k) {
			ratios[k].push_back(round[k].cpu / std::max(round[0].cpu, 1e-9));
			wall_ratios[k].push_back(round[k].wall / std::max(round[0].wall, 1e-9));
		}
	}
	auto fastest = [](const std::vector<double> &values) {
		return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
	};
	for (std::size_t k = 0; k < count; ++k) {
		const std::string name = contestants[k].name;
		state.counters[name + "_cpu_ms"] = MiddleOf(cpu[k]) * 1e3;
		state.counters[name + "_cpu_min_ms"] = fastest(cpu[k]) * 1e3;
		state.counters[name + "_wall_ms"] = MiddleOf(wall[k]) * 1e3;
		if (k > 0) {
			state.counters[name + "_ratio"] = MiddleOf(ratios[k]);
			state.counters[name + "_wall_ratio"] = MiddleOf(wall_ratios[k]);
			state.counters[name + "_ratio_min"] = fastest(cpu[k]) / std::max(fastest(cpu[0]), 1e-9);
		}
	}
}

} // namespace bench

#pragma once

// Lua loops doing the same work through different implementations, run in turn in one state so
// that each meets the same machine state. The counters give every loop's time per call
// ("<name>_ns") and the ratio of the first to the second ("ratio"); the manual time is the first
// loop's.
//
// What keeps the comparison fair:
// - every loop runs once untimed before the first round, so that no loop pays for compiling its
//   traces;
// - the loop that starts a round moves on by one each round, so that none always follows the same
//   neighbour (the caches and branch history it leaves behind) or always runs first;
// - a full garbage collection runs untimed before each loop (unless collect is false), so that
//   every loop starts from the same collector state and no loop pays for the garbage the one
//   before it left; each loop still pays for the collector steps its own allocations cause;
// - on a shared machine other processes only ever add time, so besides the totals the counters
//   give the fastest run of each loop ("<name>_min_ns", "ratio_min") and the median of the
//   per-round ratios ("ratio_med"), which one slow round cannot move; also the median run of each
//   loop ("<name>_med_ns");
// - with two loops, each runs first in one round and second in the next, so each follows itself
//   every other round. Where a loop's run depends on which loop ran just before (Mesa's llvmpipe
//   bins a frame up to twice as slowly right after a frame of the same context), the per-round
//   ratios alternate between two levels and their median lands on either. "ratio_pair_med" is the
//   median over pairs of consecutive rounds from the second on (the times of both rounds summed),
//   in each of which every loop ran once after itself and once after the other.
// Each chunk takes the call count as its argument.

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <limits>
#include <lua.hpp>
#include <string>
#include <vector>

namespace bench {

struct Loop {
	const char *name; // the counter's name, without "_ns"
	std::string code;
};

inline double Median(std::vector<double> values) {
	if (values.empty())
		return 0;
	auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
	std::nth_element(values.begin(), middle, values.end());
	return *middle;
}

inline void RunAlternating(benchmark::State &state, lua_State *L, const std::vector<Loop> &loops, bool collect = true) {
	const int n = static_cast<int>(state.range(0));
	std::vector<int> chunks;
	for (const Loop &loop : loops) {
		if (luaL_loadstring(L, loop.code.c_str())) {
			state.SkipWithError(lua_tostring(L, -1));
			return;
		}
		chunks.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
	}
	// Runs loop k once; the elapsed seconds, or a negative value after an error.
	auto run = [&](std::size_t k) {
		if (collect)
			lua_gc(L, LUA_GCCOLLECT, 0);
		lua_rawgeti(L, LUA_REGISTRYINDEX, chunks[k]);
		lua_pushinteger(L, n);
		auto start = std::chrono::steady_clock::now();
		int failed = lua_pcall(L, 1, 1, 0);
		auto end = std::chrono::steady_clock::now();
		if (failed) {
			state.SkipWithError(lua_tostring(L, -1));
			return -1.0;
		}
		lua_pop(L, 1);
		return std::chrono::duration<double>(end - start).count();
	};
	for (std::size_t k = 0; k < chunks.size(); ++k)
		if (run(k) < 0)
			return;
	const std::size_t count = chunks.size();
	std::vector<double> seconds(count, 0.0);
	std::vector<double> fastest(count, std::numeric_limits<double>::infinity());
	std::vector<double> round(count, 0.0);
	std::vector<std::vector<double>> runs(count);
	std::vector<double> ratios, pair_ratios;
	double pair_first = 0, pair_second = 0;
	std::size_t first = 0, rounds_run = 0;
	for (auto _ : state) {
		for (std::size_t j = 0; j < count; ++j) {
			const std::size_t k = (first + j) % count;
			double elapsed = run(k);
			if (elapsed < 0)
				return;
			round[k] = elapsed;
			seconds[k] += elapsed;
			fastest[k] = std::min(fastest[k], elapsed);
			runs[k].push_back(elapsed);
		}
		first = (first + 1) % count;
		state.SetIterationTime(round[0]);
		if (count > 1 && round[1] > 0)
			ratios.push_back(round[0] / round[1]);
		// Pairs from the second round on: the first follows the untimed runs, in which each loop
		// came after the other. A pair ends with a round that loop 0 started.
		if (count == 2 && rounds_run++ > 0) {
			pair_first += round[0];
			pair_second += round[1];
			if (first == 1) {
				if (pair_second > 0)
					pair_ratios.push_back(pair_first / pair_second);
				pair_first = pair_second = 0;
			}
		}
	}
	double calls = static_cast<double>(state.iterations()) * n;
	for (std::size_t k = 0; k < count; ++k) {
		state.counters[std::string(loops[k].name) + "_ns"] = seconds[k] / calls * 1e9;
		state.counters[std::string(loops[k].name) + "_min_ns"] = fastest[k] / n * 1e9;
		state.counters[std::string(loops[k].name) + "_med_ns"] = Median(runs[k]) / n * 1e9;
	}
	if (count > 1) {
		state.counters["ratio"] = seconds[0] / seconds[1];
		state.counters["ratio_min"] = fastest[0] / fastest[1];
		state.counters["ratio_med"] = Median(ratios);
		if (count == 2 && !pair_ratios.empty())
			state.counters["ratio_pair_med"] = Median(pair_ratios);
	}
	state.SetItemsProcessed(static_cast<int64_t>(calls));
}

// A chunk running body n times (n its argument) after setup; s is a number the body may add to.
inline std::string CountedLoop(const std::string &setup, const std::string &body) {
	return "local n = ...\n" + setup + "\nlocal s = 0\nfor i = 1, n do " + body + " end\nreturn s";
}

// The three implementations a binding benchmark compares, in this order: the bound one, a
// hand-written lua_CFunction one and plain Lua, each loop built by code(name) over the global
// name the state made by new_state gives it.
template <class Code>
void RunBoundHandLua(benchmark::State &state, lua_State *(*new_state)(), Code code, const char *bound, const char *hand,
                     const char *lua) {
	lua_State *L = new_state();
	RunAlternating(state, L, {{"bound", code(bound)}, {"hand", code(hand)}, {"lua_table", code(lua)}});
	lua_close(L);
}

} // namespace bench

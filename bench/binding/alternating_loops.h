#pragma once

// Lua loops doing the same work through different implementations, run in turn in one state so
// that each meets the same machine state: the first one's time is the measured time, and the
// counters give every loop's time per call ("<name>_ns") and the ratio of the first to the second.
// On a shared machine other processes only ever add time, so the fastest run of each loop
// ("<name>_min_ns", "ratio_min") is the steadier comparison. Each chunk takes the call count as
// its argument. With collect, a full garbage collection runs untimed before each loop, so that no
// loop pays for the garbage the one before it left (large objects whose size the collector does
// not see).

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

inline void RunAlternating(benchmark::State &state, lua_State *L, const std::vector<Loop> &loops,
                           bool collect = false) {
	const int n = static_cast<int>(state.range(0));
	std::vector<int> chunks;
	for (const Loop &loop : loops) {
		if (luaL_loadstring(L, loop.code.c_str())) {
			state.SkipWithError(lua_tostring(L, -1));
			return;
		}
		chunks.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
	}
	std::vector<double> seconds(loops.size(), 0.0);
	std::vector<double> fastest(loops.size(), std::numeric_limits<double>::infinity());
	for (auto _ : state) {
		for (std::size_t k = 0; k < chunks.size(); ++k) {
			if (collect)
				lua_gc(L, LUA_GCCOLLECT, 0);
			lua_rawgeti(L, LUA_REGISTRYINDEX, chunks[k]);
			lua_pushinteger(L, n);
			auto start = std::chrono::steady_clock::now();
			int failed = lua_pcall(L, 1, 1, 0);
			auto end = std::chrono::steady_clock::now();
			if (failed) {
				state.SkipWithError(lua_tostring(L, -1));
				return;
			}
			lua_pop(L, 1);
			double elapsed = std::chrono::duration<double>(end - start).count();
			seconds[k] += elapsed;
			fastest[k] = std::min(fastest[k], elapsed);
			if (k == 0)
				state.SetIterationTime(elapsed);
		}
	}
	double calls = static_cast<double>(state.iterations()) * n;
	for (std::size_t k = 0; k < loops.size(); ++k) {
		state.counters[std::string(loops[k].name) + "_ns"] = seconds[k] / calls * 1e9;
		state.counters[std::string(loops[k].name) + "_min_ns"] = fastest[k] / n * 1e9;
	}
	if (loops.size() > 1) {
		state.counters["ratio"] = seconds[0] / seconds[1];
		state.counters["ratio_min"] = fastest[0] / fastest[1];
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
void RunBoundHandLua(benchmark::State &state, lua_State *(*new_state)(), Code code, const char *bound,
                     const char *hand, const char *lua) {
	lua_State *L = new_state();
	RunAlternating(state, L, {{"bound", code(bound)}, {"hand", code(hand)}, {"lua_table", code(lua)}});
	lua_close(L);
}

} // namespace bench

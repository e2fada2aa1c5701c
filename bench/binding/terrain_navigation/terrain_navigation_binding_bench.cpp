// The bound navigation and decorator calls from Lua against the same calls from C++, in one
// process, alternated run by run:
// - Navigation:FindPathTo(from, to, path) on the Lua tests' floor plan (a floor with a wall, the
//   path going round it), N queries from Lua against the same N queries from C++ on the same
//   component and path; N is 100, 1,000 and 10,000: the time per query must stay flat.
// - Decorator:AddInstance(m) with a Matrix4 box, on a new decorator for each run (instances cannot
//   be removed), N calls from Lua against the same from C++, and against two hand-written
//   lua_CFunctions over the same decorator: one reading the matrix from the box as the binding
//   does, one adding a fixed matrix without reading its argument. Their gap, over the bound call's
//   time, is the share spent reading the Matrix4 argument. N is 1,000, 10,000 and 100,000.

#include "../alternating_loops.h"
#include "../scene_engine.h"
#include "binding/runtime/value_conversion.h"
#include "engine/math/matrix4.h"
#include "engine/scene/decorators/decorator.h"
#include "engine/navigation/navigation.h"
#include "engine/navigation/navigation_path.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <lua.hpp>
#include <string>
#include <vector>

extern "C" int luaopen_vx(lua_State *L);

namespace {

lua_State *NewState(const std::string &setup) {
	bench::SetUpSceneEngine();
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_setglobal(L, "vx");
	if (luaL_dostring(L, setup.c_str()))
		std::abort();
	return L;
}

// The engine object in the global's box (the box's first word is the object's address).
template <class T> T *Global(lua_State *L, const char *name) {
	lua_getglobal(L, name);
	T *object = *static_cast<T **>(lua_touserdata(L, -1));
	lua_pop(L, 1);
	return object;
}

// One way of doing the N calls: a Lua chunk taking N, or a C++ body.
struct Way {
	const char *name;
	std::string lua;
	std::function<void(int)> cpp;
};

// Runs every way once untimed, then in rounds whose first way moves on each round, with a full
// collection and the untimed preparation before each run. Counters: "<name>_ns" and
// "<name>_min_ns" per call, "ratio" (the first way's total over the C++ way's, the last listed),
// its median per round and the ratio of the fastest runs.
void RunWays(
    benchmark::State &state, lua_State *L, const std::vector<Way> &ways, const std::function<void()> &prepare = [] {}) {
	const int n = int(state.range(0));
	std::vector<int> chunks(ways.size(), LUA_NOREF);
	for (size_t k = 0; k < ways.size(); ++k) {
		if (ways[k].cpp)
			continue;
		if (luaL_loadstring(L, ways[k].lua.c_str()))
			std::abort();
		chunks[k] = luaL_ref(L, LUA_REGISTRYINDEX);
	}
	auto run = [&](size_t k) {
		prepare();
		lua_gc(L, LUA_GCCOLLECT, 0);
		if (ways[k].cpp) {
			const auto start = std::chrono::steady_clock::now();
			ways[k].cpp(n);
			return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		}
		lua_rawgeti(L, LUA_REGISTRYINDEX, chunks[k]);
		lua_pushinteger(L, n);
		const auto start = std::chrono::steady_clock::now();
		if (lua_pcall(L, 1, 1, 0))
			std::abort();
		const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		lua_pop(L, 1);
		return elapsed;
	};
	const size_t count = ways.size(), cpp = count - 1;
	for (size_t k = 0; k < count; ++k)
		run(k);
	std::vector<double> total(count, 0), fastest(count, 1e30), round(count, 0), ratios;
	size_t first = 0;
	for (auto _ : state) {
		for (size_t j = 0; j < count; ++j) {
			const size_t k = (first + j) % count;
			round[k] = run(k);
			total[k] += round[k];
			fastest[k] = std::min(fastest[k], round[k]);
		}
		first = (first + 1) % count;
		ratios.push_back(round[0] / round[cpp]);
		state.SetIterationTime(round[0]);
	}
	const double calls = double(state.iterations()) * n;
	for (size_t k = 0; k < count; ++k) {
		state.counters[std::string(ways[k].name) + "_ns"] = total[k] / calls * 1e9;
		state.counters[std::string(ways[k].name) + "_min_ns"] = fastest[k] / n * 1e9;
	}
	state.counters["ratio"] = total[0] / total[cpp];
	state.counters["ratio_med"] = bench::Median(ratios);
	state.counters["ratio_min"] = fastest[0] / fastest[cpp];
	state.SetItemsProcessed(int64_t(calls));
}

// --- Navigation:FindPathTo ------------------------------------------------------------------

void FindPathTo(benchmark::State &state) {
	lua_State *L =
	    NewState(std::string("package.path = '") + MORVANE_LUA_TESTS_DIR + "/?.lua;' .. package.path\n" +
	             "geometry = vx.CreateNavigationGeometry(require('support.floor_plan')(), vx.NavigationConfig())\n"
	             "navigation = vx.Navigation() navigation:SetGeometry(geometry)\n"
	             "from, to, path = vx.Vector3(-5, 0, -5), vx.Vector3(-5, 0, 5), vx.NavigationPath()\n"
	             "assert(navigation:FindPathTo(from, to, path) and path:GetPointCount() >= 4)");
	auto *navigation = Global<vx::core::Navigation>(L, "navigation");
	auto *path = Global<vx::core::NavigationPath>(L, "path");
	const vx::Vector3 from(-5, 0, -5), to(-5, 0, 5);
	RunWays(
	    state, L,
	    {{"lua", bench::CountedLoop("local nav, a, b, p = navigation, from, to, path", "nav:FindPathTo(a, b, p)"), {}},
	     {"cpp", "", [&](int n) {
		      for (int i = 0; i < n; ++i)
			      benchmark::DoNotOptimize(navigation->FindPathTo(from, to, *path));
	      }}});
	lua_close(L);
}
BENCHMARK(FindPathTo)->UseManualTime()->Arg(100)->Arg(1000)->Arg(10000);

// --- Decorator:AddInstance ------------------------------------------------------------------

vx::core::Decorator *HandDecorator(lua_State *L) {
	lua_getglobal(L, "decorator");
	auto *decorator = *static_cast<vx::core::Decorator **>(lua_touserdata(L, -1));
	lua_pop(L, 1);
	return decorator;
}

// AddInstance(matrix) reading the matrix box as the binding's readers do.
int HandAddInstance(lua_State *L) {
	vx::Matrix4 matrix;
	if (!vx::binding::ReadMatrix4(L, 1, matrix))
		return luaL_error(L, "a Matrix4 is expected");
	HandDecorator(L)->AddInstance(matrix);
	return 0;
}

// The same call with a fixed matrix: its argument is not read.
int HandAddFixed(lua_State *L) {
	static const vx::Matrix4 fixed = vx::Matrix4::TranslationMatrix(vx::Vector3(1, 2, 3));
	HandDecorator(L)->AddInstance(fixed);
	return 0;
}

void AddInstance(benchmark::State &state) {
	lua_State *L = NewState("m = vx.Matrix4.TranslationMatrix(vx.Vector3(1, 2, 3))");
	lua_register(L, "hand_add", HandAddInstance);
	lua_register(L, "hand_fixed", HandAddFixed);
	const vx::Matrix4 matrix = vx::Matrix4::TranslationMatrix(vx::Vector3(1, 2, 3));
	// A new decorator for each run: the previous one's instances go with it.
	auto prepare = [L] {
		if (luaL_dostring(L, "decorator = vx.Decorator()"))
			std::abort();
	};
	RunWays(state, L,
	        {{"lua", bench::CountedLoop("local d, m = decorator, m", "d:AddInstance(m)"), {}},
	         {"hand_read", bench::CountedLoop("local add, m = hand_add, m", "add(m)"), {}},
	         {"hand_fixed", bench::CountedLoop("local add, m = hand_fixed, m", "add(m)"), {}},
	         {"cpp", "",
	          [&](int n) {
		          vx::core::Decorator *decorator = HandDecorator(L);
		          for (int i = 0; i < n; ++i)
			          decorator->AddInstance(matrix);
	          }}},
	        prepare);
	state.counters["matrix_share"] =
	    (state.counters["hand_read_ns"] - state.counters["hand_fixed_ns"]) / state.counters["lua_ns"];
	lua_close(L);
}
BENCHMARK(AddInstance)->UseManualTime()->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace

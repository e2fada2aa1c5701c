// The bound scene components from Lua against their yardsticks, in one process:
// - Transform:SetPosition({x, y, z}) on a transform held by the transform system of a scene (each
//   call queues a deferred setter), N calls from Lua against the same N calls from C++ with
//   vectors made beforehand, and against Lua giving a Vector3 box instead of a table: the gap
//   between the table and the box is the share spent reading the table. N is 1,000, 10,000 and
//   100,000 (the queue is committed, untimed, after each loop): the time per call must stay flat.
// - Light:GetDiffuseColor() (a new Color box per call) and Light:GetEnabled() (a member of the
//   base class Component reached through the Light box) against hand-written lua_CFunctions doing
//   the same engine call and push, alternated in one Lua state.

#include "../alternating_loops.h"
#include "../scene_engine.h"
#include "engine/math/color.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <lua.hpp>
#include <new>
#include <string>
#include <vector>

extern "C" int luaopen_vx(lua_State *L);

namespace {

lua_State *NewState(const char *setup) {
	bench::SetUpSceneEngine();
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	if (luaL_dostring(L, setup))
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

double Seconds(std::chrono::steady_clock::time_point start) {
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// --- Transform:SetPosition in a running scene ---------------------------------------------

const char kScene[] = "scene = vx.Scene() scene:SetupCoreSystemsAndComponents(nil)"
                      " node = vx.Node('n') transform = vx.Transform() node:AddComponent(transform)"
                      " scene:AddNode(node) scene:Commit() scene:WaitCommit()";

void SetPosition(benchmark::State &state) {
	const int n = int(state.range(0));
	lua_State *L = NewState(kScene);
	vx::core::Transform *transform = Global<vx::core::Transform>(L, "transform");
	vx::core::Scene *scene = Global<vx::core::Scene>(L, "scene");
	std::vector<vx::Vector3> vectors;
	for (int i = 0; i < n; ++i)
		vectors.emplace_back(float(i), 1.f, 2.f);
	const std::string table_code = bench::CountedLoop("local t = transform", "t:SetPosition({i, 1, 2})");
	const std::string box_code =
	    bench::CountedLoop("local t, v = transform, vx.Vector3(0, 1, 2)", "v.x = i t:SetPosition(v)");
	int chunks[2];
	for (int k = 0; k < 2; ++k) {
		if (luaL_loadstring(L, (k ? box_code : table_code).c_str()))
			std::abort();
		chunks[k] = luaL_ref(L, LUA_REGISTRYINDEX);
	}
	auto commit = [&] {
		scene->Commit();
		scene->WaitCommit();
	};
	// 0: Lua with tables, 1: Lua with a box, 2: C++.
	auto run = [&](int k) {
		lua_gc(L, LUA_GCCOLLECT, 0);
		double elapsed = 0;
		if (k < 2) {
			lua_rawgeti(L, LUA_REGISTRYINDEX, chunks[k]);
			lua_pushinteger(L, n);
			const auto start = std::chrono::steady_clock::now();
			if (lua_pcall(L, 1, 1, 0))
				std::abort();
			elapsed = Seconds(start);
			lua_pop(L, 1);
		} else {
			const auto start = std::chrono::steady_clock::now();
			for (const vx::Vector3 &v : vectors)
				transform->SetPosition(v);
			elapsed = Seconds(start);
		}
		commit();
		return elapsed;
	};
	for (int k = 0; k < 3; ++k)
		run(k);
	double total[3] = {}, round[3] = {};
	double fastest[3] = {1e30, 1e30, 1e30};
	std::vector<double> ratios;
	int first = 0;
	for (auto _ : state) {
		for (int j = 0; j < 3; ++j) {
			const int k = (first + j) % 3;
			round[k] = run(k);
			total[k] += round[k];
			fastest[k] = std::min(fastest[k], round[k]);
		}
		first = (first + 1) % 3;
		ratios.push_back(round[0] / round[2]);
		state.SetIterationTime(round[0]);
	}
	const double calls = double(state.iterations()) * n;
	state.counters["lua_table_ns"] = total[0] / calls * 1e9;
	state.counters["lua_box_ns"] = total[1] / calls * 1e9;
	state.counters["cpp_ns"] = total[2] / calls * 1e9;
	state.counters["ratio_to_cpp"] = total[0] / total[2];
	state.counters["ratio_to_cpp_med"] = bench::Median(ratios);
	state.counters["table_share"] = (total[0] - total[1]) / total[0];
	// The fastest run of each, which the other processes of a shared machine slow the least.
	state.counters["lua_table_min_ns"] = fastest[0] / n * 1e9;
	state.counters["cpp_min_ns"] = fastest[2] / n * 1e9;
	state.counters["ratio_to_cpp_min"] = fastest[0] / fastest[2];
	state.counters["table_share_min"] = (fastest[0] - fastest[1]) / fastest[0];
	state.SetItemsProcessed(int64_t(calls));
	lua_close(L);
}
BENCHMARK(SetPosition)->UseManualTime()->Arg(1000)->Arg(10000)->Arg(100000);

// --- Light getters against hand-written functions ------------------------------------------

const char kHandLight[] = "HandLight";
const char kHandColor[] = "HandColor";

vx::core::Light *HandLightOf(lua_State *L) {
	return *static_cast<vx::core::Light **>(luaL_checkudata(L, 1, kHandLight));
}

int HandGetDiffuseColor(lua_State *L) {
	vx::core::Light *light = HandLightOf(L);
	auto *copy = new (std::nothrow) vx::Color(light->GetDiffuseColor());
	if (!copy)
		return luaL_error(L, "out of memory");
	*static_cast<vx::Color **>(lua_newuserdata(L, sizeof(vx::Color *))) = copy;
	luaL_getmetatable(L, kHandColor);
	lua_setmetatable(L, -2);
	return 1;
}

int HandDeleteColor(lua_State *L) {
	auto **cell = static_cast<vx::Color **>(lua_touserdata(L, 1));
	delete *cell;
	*cell = nullptr;
	return 0;
}

int HandGetEnabled(lua_State *L) {
	lua_pushboolean(L, HandLightOf(L)->GetEnabled());
	return 1;
}

int HandRelease(lua_State *L) {
	auto **cell = static_cast<vx::shared_object **>(lua_touserdata(L, 1));
	if (*cell)
		(*cell)->remove_ref();
	*cell = nullptr;
	return 0;
}

// A state with the bound light ("light") and a hand box of the same light ("hand_light").
lua_State *LightState() {
	lua_State *L = NewState("light = vx.Light()");
	luaL_newmetatable(L, kHandColor);
	lua_pushcfunction(L, HandDeleteColor);
	lua_setfield(L, -2, "__gc");
	lua_pop(L, 1);
	luaL_newmetatable(L, kHandLight);
	lua_pushcfunction(L, HandRelease);
	lua_setfield(L, -2, "__gc");
	lua_newtable(L);
	lua_pushcfunction(L, HandGetDiffuseColor);
	lua_setfield(L, -2, "GetDiffuseColor");
	lua_pushcfunction(L, HandGetEnabled);
	lua_setfield(L, -2, "GetEnabled");
	lua_setfield(L, -2, "__index");
	lua_pop(L, 1);
	vx::core::Light *light = Global<vx::core::Light>(L, "light");
	light->add_ref();
	*static_cast<vx::core::Light **>(lua_newuserdata(L, sizeof(vx::core::Light *))) = light;
	luaL_getmetatable(L, kHandLight);
	lua_setmetatable(L, -2);
	lua_setglobal(L, "hand_light");
	return L;
}

void Alternate(benchmark::State &state, const std::string &body) {
	lua_State *L = LightState();
	bench::RunAlternating(state, L,
	                      {{"bound", bench::CountedLoop("local f = light", body)},
	                       {"hand", bench::CountedLoop("local f = hand_light", body)}});
	lua_close(L);
}

void GetDiffuseColor(benchmark::State &state) { Alternate(state, "local c = f:GetDiffuseColor()"); }
void GetEnabled(benchmark::State &state) { Alternate(state, "if f:GetEnabled() then s = s + 1 end"); }

#define CALLS(name) BENCHMARK(name)->UseManualTime()->Arg(1000)->Arg(10000)->Arg(100000)
CALLS(GetDiffuseColor);
CALLS(GetEnabled);

} // namespace

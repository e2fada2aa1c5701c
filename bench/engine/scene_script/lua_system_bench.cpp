// Scripts instantiated by the Lua script system against the same sources loaded, given an
// environment and run in a plain LuaJIT state, in the same run; and the exposed-variable parse
// against a plain split of the same text into lines. Counts grow 1x, 10x, 100x: the time per
// script or line must stay flat.
#include "bench/engine/scene_script/lua_bench_machines.h"
#include "engine/scene/nodes/node.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace {

using vx::shared_ptr;

// A script of about 50 lines: exposed variables, functions and a loop.
std::string Source(int variant) {
	std::string text = "-- generated script " + std::to_string(variant) + "\n";
	for (int i = 0; i < 10; ++i)
		text += "value" + std::to_string(i) + " = " + std::to_string(i + variant) + " --> int\n";
	for (int i = 0; i < 8; ++i)
		text += "function step" + std::to_string(i) + "(x)\n  local y = x * " + std::to_string(i + 1) +
		        "\n  for k = 1, 3 do y = y + k end\n  return y\nend\n";
	text += "total = 0\nfor i = 1, 10 do total = total + i end\n";
	return text;
}

struct Setup {
	vx::io::Filesystem &filesystem = vx::bench::LuaBenchFiles();
	Setup() {
		for (int i = 0; i < 16; ++i) {
			const std::string text = Source(i);
			filesystem.FileSave(vx::string(("bench/s" + std::to_string(i) + ".lua").c_str()), text.data(), text.size());
		}
	}
};

Setup &GetSetup() {
	static Setup *setup = new Setup;
	return *setup;
}

void BM_InstantiateScripts(benchmark::State &state) {
	GetSetup();
	const int count = int(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		shared_ptr<vx::script::LuaSystem> system(new vx::script::LuaSystem(nullptr, 1));
		system->Open();
		shared_ptr<vx::core::Node> node(new vx::core::Node("holder"));
		std::vector<shared_ptr<vx::core::LogicScript>> scripts;
		for (int i = 0; i < count; ++i) {
			scripts.emplace_back(new vx::core::LogicScript(("bench/s" + std::to_string(i % 16) + ".lua").c_str()));
			node->AddComponent(scripts.back().get());
		}
		vx::script::LuaVM &vm = system->GetLogicContext(0).machine;
		state.ResumeTiming();
		for (const shared_ptr<vx::core::LogicScript> &script : scripts)
			vx::script::LuaSystem::InstantiateScript(*system, vm, script.get(), 0);
		state.PauseTiming();
		system->Close();
		scripts.clear();
		state.ResumeTiming();
	}
	state.counters["us_per_script"] = benchmark::Counter(
	    double(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The yardstick: each source read from the same filesystem, loaded, given a fresh environment
// table and run, in a plain state with the standard libraries.
void BM_PlainLoadSetfenvCall(benchmark::State &state) {
	Setup &setup = GetSetup();
	const int count = int(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		lua_State *L = luaL_newstate();
		luaL_openlibs(L);
		state.ResumeTiming();
		for (int i = 0; i < count; ++i) {
			const vx::string text =
			    setup.filesystem.FileToString(vx::string(("bench/s" + std::to_string(i % 16) + ".lua").c_str()));
			if (luaL_loadbuffer(L, text.text(), text.size(), "chunk") != 0)
				state.SkipWithError("load");
			lua_newtable(L);
			lua_pushvalue(L, -1);
			const int env = luaL_ref(L, LUA_REGISTRYINDEX);
			lua_setfenv(L, -2);
			if (lua_pcall(L, 0, 0, 0) != 0)
				state.SkipWithError("run");
			luaL_unref(L, LUA_REGISTRYINDEX, env);
		}
		state.PauseTiming();
		lua_close(L);
		state.ResumeTiming();
	}
	state.counters["us_per_script"] = benchmark::Counter(
	    double(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::string Lines(int count) {
	std::string text;
	for (int i = 0; i < count; ++i)
		text += i % 4 == 0 ? "speed" + std::to_string(i) + " = " + std::to_string(i) + " --> float\r\n"
		                   : "local x" + std::to_string(i) + " = x + 1 -- plain code\n";
	return text;
}

void BM_ParseExposedVariables(benchmark::State &state) {
	const vx::string text(Lines(int(state.range(0))).c_str());
	for (auto _ : state) {
		vx::core::ScriptParamList parameters;
		vx::script::LuaSystem::ParseExposedVariables(text, parameters);
		benchmark::DoNotOptimize(parameters.size());
	}
	state.counters["ns_per_line"] = benchmark::Counter(
	    double(state.range(0)) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The yardstick: the same text split into lines as std::strings.
void BM_PlainSplitIntoLines(benchmark::State &state) {
	const std::string text = Lines(int(state.range(0)));
	for (auto _ : state) {
		std::vector<std::string> lines;
		size_t start = 0;
		while (start < text.size()) {
			size_t end = text.find_first_of("\r\n", start);
			if (end == std::string::npos)
				end = text.size();
			lines.emplace_back(text, start, end - start);
			start = text.find_first_not_of("\r\n", end);
			if (start == std::string::npos)
				break;
		}
		benchmark::DoNotOptimize(lines.size());
	}
	state.counters["ns_per_line"] = benchmark::Counter(
	    double(state.range(0)) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_InstantiateScripts)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoadSetfenvCall)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseExposedVariables)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSplitIntoLines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

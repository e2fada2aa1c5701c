// The Lua script system's frame: logic scripts whose Update adds one to a global, run through a
// scene frame, against the same functions called with lua_pcall in one plain state in the same run
// (1x, 10x, 100x scripts; 1, 2 and 4 machines with workers); the collection task of a machine
// holding 100 MB of live tables; and collisions forwarded to 1,000 OnCollision functions.
#include "bench/engine/scene_script/lua_bench_machines.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene_script/lua_system.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/scene/physics/physics_doubles.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using vx::shared_ptr;

const char *kCounter = "counter = 0\nfunction Update() counter = counter + 1 end\n";
const char *kCollider = "touches = 0\nfunction OnCollision(other, positions, normals) touches = touches + 1 end\n";

void Files() {
	static const bool saved = [] {
		vx::io::Filesystem &files = vx::bench::LuaBenchFiles();
		files.FileSave(vx::string("bench/counter.lua"), kCounter, std::strlen(kCounter));
		files.FileSave(vx::string("bench/collider.lua"), kCollider, std::strlen(kCollider));
		return true;
	}();
	(void)saved;
}

// A scene with a Lua script system of that many machines, scripts of one file spread over them
// (each on a node of its own), with that many task workers; the scripts instantiated.
struct ScriptScene {
	ScriptScene(int count, int machines, int workers, const char *path) {
		Files();
		vx::SetTaskSystem(&tasks);
		if (workers > 0)
			tasks.CreateWorkers(workers);
		system = new vx::script::LuaSystem(nullptr, uint32_t(machines));
		system->Open();
		scene = new vx::core::Scene;
		scene->AddSystem(system.get());
		for (int i = 0; i < count; ++i) {
			shared_ptr<vx::core::Node> node(new vx::core::Node("n"));
			auto *script = new vx::core::LogicScript(path);
			script->SetRunOnMasterVM(false);
			node->AddComponent(script);
			scene->AddNode(node.get());
			nodes.push_back(node);
		}
		Frame();
		Frame();
	}
	~ScriptScene() {
		scene->Dispose();
		tasks.WaitAllTasks();
		system->Close();
		scene.reset();
		system.reset();
		nodes.clear();
		tasks.DeleteWorkers();
		vx::SetTaskSystem(nullptr);
	}
	void Frame() { scene->UpdateAndCommitWaitAll(); }

	vx::task_system tasks;
	shared_ptr<vx::script::LuaSystem> system;
	shared_ptr<vx::core::Scene> scene;
	std::vector<shared_ptr<vx::core::Node>> nodes;
};

// One frame of the scene (update, commit and their waits), the collection tasks included: run at
// once without workers, beside the next frame with them.
void BM_LogicFrame(benchmark::State &state) {
	const int count = int(state.range(0)), machines = int(state.range(1)), workers = int(state.range(2));
	ScriptScene rig(count, machines, workers, "bench/counter.lua");
	for (auto _ : state)
		rig.Frame();
	rig.tasks.WaitAllTasks();
	state.counters["us_per_script"] = benchmark::Counter(
	    double(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The update step alone: the logic machines' tasks, without the collection the frame also runs
// (measured on its own below).
void BM_LogicUpdateStep(benchmark::State &state) {
	const int count = int(state.range(0)), machines = int(state.range(1)), workers = int(state.range(2));
	ScriptScene rig(count, machines, workers, "bench/counter.lua");
	for (auto _ : state) {
		rig.system->ProcessLogicInit();
		if (workers == 0) {
			for (int i = 0; i < machines; ++i) {
				vx::script::LuaVM &vm = rig.system->GetLogicContext(uint32_t(i)).machine;
				vm.Lock();
				for (const vx::core::ScriptDelegate &d : rig.system->GetLogicDelegates(uint32_t(i)).update)
					vm.Call(d.function, 0, nullptr, nullptr, d.component);
				vm.Unlock();
			}
		} else {
			rig.scene->Update();
			rig.scene->WaitUpdate();
			state.PauseTiming();
			rig.scene->Commit();
			rig.scene->WaitCommit();
			rig.tasks.WaitAllTasks();
			state.ResumeTiming();
		}
	}
	state.counters["us_per_script"] = benchmark::Counter(
	    double(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The yardstick: the same functions, each in an environment of its own, called with lua_pcall in
// one plain state.
void BM_PlainPcallUpdates(benchmark::State &state) {
	const int count = int(state.range(0));
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	std::vector<int> functions;
	for (int i = 0; i < count; ++i) {
		luaL_loadbuffer(L, kCounter, std::strlen(kCounter), "counter");
		lua_newtable(L);
		lua_setfenv(L, -2);
		lua_getfenv(L, -1);
		lua_insert(L, -2);
		lua_pcall(L, 0, 0, 0);
		lua_getfield(L, -1, "Update");
		functions.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
		lua_pop(L, 1);
	}
	for (auto _ : state)
		for (const int function : functions) {
			lua_rawgeti(L, LUA_REGISTRYINDEX, function);
			if (lua_pcall(L, 0, 0, 0) != 0)
				state.SkipWithError("call");
		}
	lua_close(L);
	state.counters["us_per_script"] = benchmark::Counter(
	    double(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One collection task of a machine holding about 100 MB of live tables, each timed: within its
// 16 ms budget plus the step that crosses it.
void BM_CollectionTaskOf100MB(benchmark::State &state) {
	ScriptScene rig(0, 1, 0, "bench/counter.lua");
	vx::script::LuaSystem::Context &context = rig.system->GetLogicContext(0);
	vx::script::LuaVM &vm = context.machine;
	vm.Lock();
	vm.Execute("keep = {}", "keep");
	// In pieces: each entry into the machine has its 50 ms limit.
	while (lua_gc(vm.GetState(), LUA_GCCOUNT, 0) < 100 * 1024)
		vm.Execute("for i = 1, 20000 do keep[#keep + 1] = {i, i, i, i, i, i, i, i} end", "fill");
	const double megabytes = lua_gc(vm.GetState(), LUA_GCCOUNT, 0) / 1024.0;
	vm.Unlock();
	double longest = 0;
	for (auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		rig.system->RunGarbageCollection(context);
		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		longest = std::max(longest, seconds);
		state.SetIterationTime(seconds);
	}
	state.counters["MB_live"] = megabytes;
	state.counters["longest_ms"] = longest * 1e3;
}

// Collisions forwarded: 1,000 scripts with OnCollision on 1,000 nodes, each node in one pair with
// the ground; a frame with the pairs against the same frame with none.
void BM_ForwardCollisions(benchmark::State &state) {
	const int count = int(state.range(0));
	const bool with_pairs = state.range(1) != 0;
	ScriptScene rig(count, 1, 0, "bench/collider.lua");
	shared_ptr<vx::test::RecordingPhysicSystem> physics(new vx::test::RecordingPhysicSystem);
	rig.scene->AddSystem(physics.get());
	shared_ptr<vx::core::Node> ground(new vx::core::Node("ground"));
	if (with_pairs) {
		vx::vector<vx::core::CollisionPair> &pairs = physics->GetNextCollisionPairs();
		for (const shared_ptr<vx::core::Node> &node : rig.nodes) {
			vx::core::CollisionPair pair(node.get(), ground.get());
			pair.AddContact(vx::Vector3(0, 0, 0), vx::Vector3(0, 1, 0));
			pairs.push_back(pair);
		}
	}
	physics->SwitchCollisionPairs();
	for (auto _ : state)
		rig.Frame();
	state.counters["us_per_script"] = benchmark::Counter(
	    double(count) * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Scripts, machines, workers.
void FrameArgs(benchmark::internal::Benchmark *b) {
	for (const auto &args : std::vector<std::vector<int64_t>>{
	         {100, 1, 0}, {1000, 1, 0}, {10000, 1, 0}, {1000, 1, 1}, {1000, 2, 2}, {1000, 4, 4}, {10000, 4, 4}})
		b->Args(args);
	b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_LogicFrame)->Apply(FrameArgs);
BENCHMARK(BM_LogicUpdateStep)->Apply(FrameArgs);
BENCHMARK(BM_PlainPcallUpdates)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollectionTaskOf100MB)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardCollisions)->Args({1000, 0})->Args({1000, 1})->Unit(benchmark::kMicrosecond);

} // namespace

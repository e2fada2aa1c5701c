// Name lookups in the resource cache (insertion-ordered list, byte comparison under a lock)
// against a hand-written hash map of the same names, at 1x, 10x and 100x entries; and the ready
// registry's park-then-run against running the call directly.
#include "engine/renderer/resource_cache.h"
#include "engine/renderer/resource_ready.h"
#include "engine/renderer/texture.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

std::string Name(int i) { return "textures/level/wall_" + std::to_string(i) + ".png"; }

// Creation callback for GetOrCreate. It hands back a bare new object, so whoever calls it has to
// take a reference.
vx::gpu::Resource *NewTexture(const vx::string &name) { return new vx::gpu::Texture(name); }

// The fill and the building of the wanted name stay outside the timed loop. The argument must be
// at least 1: with 10 entries the wanted name ends in wall_9.png, but with 0 it would be
// wall_-1.png, which the fill never adds.
void BM_CacheHitLastEntry(benchmark::State &state) {
	vx::gpu::ResourceCache cache;
	bool existed;
	const int count = int(state.range(0));
	for (int i = 0; i < count; ++i)
		cache.GetOrCreate(Name(i).c_str(), existed, NewTexture);
	// The slow path of a linear list: the wanted name is the last one.
	const vx::string wanted(Name(count - 1).c_str());
	for (auto _ : state)
		benchmark::DoNotOptimize(cache.GetOrCreate(wanted, existed, NewTexture));
}
BENCHMARK(BM_CacheHitLastEntry)->Arg(10)->Arg(100)->Arg(1000);

// This one goes through Find rather than GetOrCreate, so a difference from the last-entry figures
// includes the change of call as well as the position in the list.
void BM_CacheHitFirstEntry(benchmark::State &state) {
	vx::gpu::ResourceCache cache;
	bool existed;
	for (int i = 0; i < state.range(0); ++i)
		cache.GetOrCreate(Name(i).c_str(), existed, NewTexture);
	const vx::string wanted(Name(0).c_str());
	for (auto _ : state)
		benchmark::DoNotOptimize(cache.Find(wanted));
}
BENCHMARK(BM_CacheHitFirstEntry)->Arg(10)->Arg(100)->Arg(1000);

void BM_YardstickHashMapHit(benchmark::State &state) {
	std::unordered_map<std::string, int> map;
	for (int i = 0; i < state.range(0); ++i)
		map.emplace(Name(i), i);
	// The same last name as in BM_CacheHitLastEntry, built once so that the loop times only
	// hashing and comparison.
	const std::string wanted = Name(int(state.range(0)) - 1);
	for (auto _ : state)
		benchmark::DoNotOptimize(map.find(wanted));
}
BENCHMARK(BM_YardstickHashMapHit)->Arg(10)->Arg(100)->Arg(1000);

// Names are formatted beforehand, while building the cache, creating its textures, purging and
// destroying it are all timed.
void BM_CacheFillAndPurge(benchmark::State &state) {
	std::vector<vx::string> names;
	for (int i = 0; i < state.range(0); ++i)
		names.emplace_back(Name(i).c_str());
	for (auto _ : state) {
		vx::gpu::ResourceCache cache;
		bool existed;
		for (const vx::string &name : names)
			cache.GetOrCreate(name, existed, NewTexture);
		// Declared after the cache, so the guard unlocks before the cache that owns the lock is
		// destroyed.
		std::lock_guard<vx::critical_section> held(cache.GetLock());
		benchmark::DoNotOptimize(cache.Purge());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CacheFillAndPurge)->Arg(10)->Arg(100)->Arg(1000);

// The clobber is a compiler barrier that gives the otherwise empty call an effect the optimizer
// must keep.
struct Nothing : vx::stored_call_rval<void> {
	void Run() override { benchmark::ClobberMemory(); }
};

// Each iteration needs a new texture because SetReady ends its waiting state. Its creation is
// timed too, and is spread over 100 calls at the largest argument but falls on a single one at the
// smallest.
void BM_ParkedCallsRunAtReady(benchmark::State &state) {
	const int calls = int(state.range(0));
	for (auto _ : state) {
		vx::shared_ptr<vx::gpu::Texture> texture(new vx::gpu::Texture("t"));
		for (int i = 0; i < calls; ++i)
			vx::gpu::RunWhenResourceReady(texture, new Nothing);
		texture->SetReady();
	}
	state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_ParkedCallsRunAtReady)->Arg(1)->Arg(10)->Arg(100);

// Allocates each call inside the loop, as the parked form does, so that cost appears on both
// sides.
void BM_YardstickRunCallsDirectly(benchmark::State &state) {
	const int calls = int(state.range(0));
	for (auto _ : state) {
		for (int i = 0; i < calls; ++i) {
			vx::shared_ptr<vx::stored_call> call(new Nothing);
			call->Run();
		}
	}
	state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_YardstickRunCallsDirectly)->Arg(1)->Arg(10)->Arg(100);

} // namespace

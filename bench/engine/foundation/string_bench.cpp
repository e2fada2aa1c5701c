#include "engine/foundation/format.h"
#include "engine/foundation/string.h"

#include <benchmark/benchmark.h>

namespace {

const char *const resource_name = "@core/shaders/surface/default_material.isl";

// Hash computed over the bytes each time (the cache is cleared by the assignment).
void BM_StringHashUncached(benchmark::State &state) {
	const vx::string source(resource_name);
	vx::string name;
	for (auto _ : state) {
		name.assign(source.c_str());
		benchmark::DoNotOptimize(name.hash());
	}
}
BENCHMARK(BM_StringHashUncached);

void BM_StringHashCached(benchmark::State &state) {
	vx::string name(resource_name);
	name.hash();
	for (auto _ : state)
		benchmark::DoNotOptimize(name.hash());
}
BENCHMARK(BM_StringHashCached);

// Comparisons with both hashes cached: equal texts in separate blocks have their bytes compared,
// different texts of equal length are rejected on the hash.
void BM_StringEqualCached(benchmark::State &state, const char *other) {
	vx::string a(resource_name), b(other);
	a.hash();
	b.hash();
	for (auto _ : state)
		benchmark::DoNotOptimize(a == b);
}
BENCHMARK_CAPTURE(BM_StringEqualCached, SameText, resource_name);
BENCHMARK_CAPTURE(BM_StringEqualCached, DifferentText, "@core/shaders/surface/default_material.isx");

// Different texts without cached hashes: both hashes are computed on every comparison.
void BM_StringEqualUncached(benchmark::State &state) {
	const vx::string a(resource_name), b("@core/shaders/surface/default_material.isx");
	for (auto _ : state)
		benchmark::DoNotOptimize(a == b);
}
BENCHMARK(BM_StringEqualUncached);

void BM_FormatThreeArguments(benchmark::State &state) {
	const vx::string path("textures/ground_diffuse.png");
	for (auto _ : state) {
		vx::format message("Cannot load texture '%1' (%2 bytes, scale %3)");
		message.arg(path).arg(4096u).arg(0.5f);
		benchmark::DoNotOptimize(message.c_str());
	}
}
BENCHMARK(BM_FormatThreeArguments);

} // namespace

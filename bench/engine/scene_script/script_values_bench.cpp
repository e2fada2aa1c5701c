// Get of one of 8 values a script published, against a plain loop over the same 8 name and value
// pairs in a std::vector that copies the value found, in the same run. The first and the last
// name give the shortest and the longest walk; an unknown name walks all and copies nothing.
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene_script/script.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using vx::TypeValue;

const char *const kNames[8] = {"speed", "health", "armour", "target_x", "target_y", "score", "lives", "name_tag"};
const char *Wanted(int64_t index) { return index < 8 ? kNames[index] : "missing"; }

TypeValue FloatValue(float f) {
	static const bool registered = (vx::RegisterBasicTypes(vx::GetTypeRegistry()), true);
	(void)registered;
	return TypeValue(vx::TypeOf<float>(), &f);
}

void BM_ScriptGet(benchmark::State &state) {
	vx::shared_ptr<vx::core::LogicScript> script(new vx::core::LogicScript("bench.lua"));
	for (int i = 0; i < 8; ++i)
		script->Expose(kNames[i], FloatValue(float(i)));
	const char *name = Wanted(state.range(0));
	for (auto _ : state) {
		TypeValue value = script->Get(name);
		benchmark::DoNotOptimize(value);
	}
	state.SetItemsProcessed(state.iterations());
}

void BM_PlainLoopGet(benchmark::State &state) {
	std::vector<std::pair<vx::string, TypeValue>> pairs;
	for (int i = 0; i < 8; ++i)
		pairs.emplace_back(vx::string(kNames[i]), FloatValue(float(i)));
	const char *name = Wanted(state.range(0));
	for (auto _ : state) {
		TypeValue value;
		for (const auto &pair : pairs)
			if (pair.first == name) {
				value = pair.second;
				break;
			}
		benchmark::DoNotOptimize(value);
	}
	state.SetItemsProcessed(state.iterations());
}

void Names(benchmark::internal::Benchmark *b) {
	b->ArgName("index");
	for (int64_t index : {0, 7, 8})
		b->Arg(index);
	b->Iterations(1000000);
}
BENCHMARK(BM_ScriptGet)->Apply(Names);
BENCHMARK(BM_PlainLoopGet)->Apply(Names);

} // namespace

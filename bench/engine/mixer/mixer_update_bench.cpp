#include "engine/foundation/stored_call.h"
#include "engine/mixer/mixer.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/mixer/test_mixer.h"

#include <benchmark/benchmark.h>

#include <memory>

// One update tick of the mixer (a stored call holding the mixer, queued on its worker, running an
// empty Update) against the bare queueing of an empty stored call, without workers (both run at
// once on the caller) and with two workers (a batch of 100 queued on worker 1, then waited for).
namespace {

constexpr int batch = 100;

void Nothing() {}

struct Tasks {
	explicit Tasks(int workers) {
		vx::SetTaskSystem(&system);
		if (workers)
			system.CreateWorkers(workers);
	}
	~Tasks() {
		system.DeleteWorkers();
		vx::SetTaskSystem(nullptr);
	}
	vx::task_system system;
};

void BM_MixerUpdateTick(benchmark::State &state) {
	Tasks tasks(int(state.range(0)));
	vx::test::MixerRecord record;
	vx::shared_ptr<vx::test::TestMixer> mixer(new vx::test::TestMixer(record));
	const vx::weak_ptr<vx::audio::Mixer> target(mixer.get());
	for (auto _ : state) {
		for (int i = 0; i < batch; ++i)
			vx::audio::MixerUpdateTick(target);
		tasks.system.WaitAllTasks();
	}
	state.SetItemsProcessed(state.iterations() * batch);
	if (record.updates != state.iterations() * batch)
		state.SkipWithError("an update was lost");
	mixer.reset();
	tasks.system.WaitAllTasks();
}
BENCHMARK(BM_MixerUpdateTick)->Arg(0)->Arg(2)->ArgName("workers");

void BM_BareQueueCall(benchmark::State &state) {
	Tasks tasks(int(state.range(0)));
	using empty_call = vx::basic_static_call<void, vx::type_list<>, vx::type_list<>>;
	for (auto _ : state) {
		for (int i = 0; i < batch; ++i)
			tasks.system.queue_call(new empty_call(Nothing), 1, 0);
		tasks.system.WaitAllTasks();
	}
	state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_BareQueueCall)->Arg(0)->Arg(2)->ArgName("workers");

} // namespace

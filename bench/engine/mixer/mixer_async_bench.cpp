#include "engine/mixer/mixer_async.h"
#include "engine/task_system/task_system.h"
#include "engine/task_system/worker_front.h"
#include "tests/engine/mixer/test_mixer.h"

#include <benchmark/benchmark.h>

#include <vector>

// A mixer call answered through the front (GetPlayState queued on worker 1, then waited for from
// the main thread) with 1, 10 and 100 calls in flight, against the same calls made directly on the
// worker (one queued call running them all) in the same run. Counters: ns per call of each.
namespace {

struct Tasks {
	Tasks() {
		vx::SetTaskSystem(&system);
		system.CreateWorkers(2);
	}
	~Tasks() {
		system.DeleteWorkers();
		vx::SetTaskSystem(nullptr);
	}
	vx::task_system system;
};

void BM_FrontGetPlayState(benchmark::State &state) {
	Tasks tasks;
	vx::test::MixerRecord record;
	vx::shared_ptr<vx::test::TestMixer> mixer(new vx::test::TestMixer(record));
	vx::audio::sMixerAsync front(new vx::audio::MixerAsync(mixer.get(), 1));
	const int in_flight = int(state.range(0));
	std::vector<vx::future<vx::audio::MixerPlayState>> answers(static_cast<size_t>(in_flight));
	int stopped = 0;
	for (auto _ : state) {
		for (auto &answer : answers)
			answer = front->GetPlayState(3);
		for (auto &answer : answers)
			stopped += answer.get() == vx::audio::MixerStopped;
	}
	state.SetItemsProcessed(state.iterations() * in_flight);
	if (stopped != state.iterations() * in_flight)
		state.SkipWithError("a wrong answer");
	front.reset();
	mixer.reset();
	tasks.system.WaitAllTasks();
}
BENCHMARK(BM_FrontGetPlayState)->Arg(1)->Arg(10)->Arg(100)->ArgName("in_flight");

// The yardstick: the same calls, made on the worker by one queued call.
void BM_DirectGetPlayStateOnWorker(benchmark::State &state) {
	Tasks tasks;
	vx::test::MixerRecord record;
	vx::shared_ptr<vx::test::TestMixer> mixer(new vx::test::TestMixer(record));
	vx::audio::sMixerAsync front(new vx::audio::MixerAsync(mixer.get(), 1));
	const int count = int(state.range(0));
	vx::audio::Mixer *m = mixer.get();
	for (auto _ : state) {
		const int stopped =
		    vx::worker_front<vx::audio::Mixer>::Queue<int>(vx::shared_ptr<vx::audio::Mixer>(m), [m, count] {
			    int n = 0;
			    for (int i = 0; i < count; ++i)
				    n += m->GetPlayState(3) == vx::audio::MixerStopped;
			    return n;
		    }).get();
		benchmark::DoNotOptimize(stopped);
	}
	state.SetItemsProcessed(state.iterations() * count);
	front.reset();
	mixer.reset();
	tasks.system.WaitAllTasks();
}
BENCHMARK(BM_DirectGetPlayStateOnWorker)->Arg(1)->Arg(10)->Arg(100)->ArgName("calls");

} // namespace

#include "engine/scene/transforms/transform_tasks.h"

#include "engine/task_system/call_task.h"

namespace vx::core {

namespace {

void RunLevels(TransformSystem *system, task_set *levels) {
	system->BuildLevels();
	task_system *tasks = GetTaskSystem();
	const std::vector<TransformSystem::LevelRecord> shape = system->GetLastLevels();
	if (shape.empty())
		return;
	if (tasks->GetWorkerCount() == 0) {
		// Nothing runs in parallel: the levels one after the other, without a chain whose nesting
		// on this thread would grow with the depth of the hierarchy.
		uint32_t first = 0;
		for (const TransformSystem::LevelRecord &level : shape)
			for (uint32_t count : level.batches) {
				system->RunBatch(first, count);
				first += count;
			}
		return;
	}
	std::vector<shared_ptr<task>> chain;
	uint32_t first = 0;
	for (const TransformSystem::LevelRecord &level : shape) {
		auto *barrier = new TransformBarrierTask(system);
		for (uint32_t count : level.batches) {
			// At most TransformSystem::batch_size nodes of the level, in the sorted list.
			barrier->batches.push_back(shared_ptr<task>(MakeTask(
			    [system = shared_ptr<TransformSystem>(system), first, count] { system->RunBatch(first, count); })));
			first += count;
		}
		if (!chain.empty())
			static_cast<TransformBarrierTask *>(chain.back().get())->next = barrier;
		chain.push_back(shared_ptr<task>(barrier));
	}
	tasks->queue(chain.front().get(), levels);
}

} // namespace

task *MakeTransformCommitTask(TransformSystem *system) {
	return MakeTask([system = shared_ptr<TransformSystem>(system)] {
		system->ApplyQueued();
		task_system *tasks = GetTaskSystem();
		// The levels count in a set of their own under the commit set, so that the modifiers can wait
		// for every batch without waiting for themselves.
		shared_ptr<task_set> levels(new task_set);
		tasks->add_to_set(levels.get());
		tasks->link_sets(levels.get(), system->GetCommitSet());
		tasks->queue(MakeTask([system, levels] { RunLevels(system.get(), levels.get()); }), levels.get());
		tasks->queue(MakeTask([system] { system->RunModifiers(); }), levels.get(), system->GetCommitSet());
		tasks->complete_set(levels.get());
	});
}

void TransformBarrierTask::Run() {
	task_system *tasks = GetTaskSystem();
	task_set *own = get_set();
	shared_ptr<task_set> level(new task_set);
	tasks->add_to_set(level.get());
	tasks->link_sets(level.get(), own);
	for (shared_ptr<task> &batch : batches)
		tasks->queue(batch.get(), level.get());
	if (next)
		tasks->queue(next.get(), level.get(), own);
	tasks->complete_set(level.get());
}

} // namespace vx::core

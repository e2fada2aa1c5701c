#include "engine/scene/transforms/transform_tasks.h"

#include "engine/task_system/task_system.h"

namespace vx::core {

void TransformCommitTask::Run() {
	system->ApplyQueued();
	task_system *tasks = GetTaskSystem();
	// The levels count in a set of their own under the commit set, so that the modifiers can wait
	// for every batch without waiting for themselves.
	shared_ptr<task_set> levels(new task_set);
	tasks->add_to_set(levels.get());
	tasks->link_sets(levels.get(), system->GetCommitSet());
	tasks->queue(new TransformLevelTask(system.get()), levels.get());
	tasks->queue(new TransformModifiersTask(system.get()), levels.get(), system->GetCommitSet());
	tasks->complete_set(levels.get());
}

void TransformLevelTask::Run() {
	system->BuildLevels();
	task_system *tasks = GetTaskSystem();
	const std::vector<TransformSystem::LevelRecord> shape = system->GetLastLevels();
	if (shape.empty())
		return;
	Transform *const *transforms = system->GetSortedTransforms();
	if (tasks->GetWorkerCount() == 0) {
		// Nothing runs in parallel: the levels one after the other, without a chain whose nesting
		// on this thread would grow with the depth of the hierarchy.
		uint32_t first = 0;
		for (const TransformSystem::LevelRecord &level : shape)
			for (uint32_t count : level.batches) {
				system->RunBatch(transforms + first, count);
				first += count;
			}
		return;
	}
	std::vector<shared_ptr<task>> chain;
	uint32_t first = 0;
	for (const TransformSystem::LevelRecord &level : shape) {
		auto *barrier = new TransformBarrierTask(system.get());
		for (uint32_t count : level.batches) {
			barrier->batches.push_back(
			    shared_ptr<task>(new TransformBatchTask(system.get(), transforms + first, count)));
			first += count;
		}
		if (!chain.empty())
			static_cast<TransformBarrierTask *>(chain.back().get())->next = barrier;
		chain.push_back(shared_ptr<task>(barrier));
	}
	tasks->queue(chain.front().get(), get_set());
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

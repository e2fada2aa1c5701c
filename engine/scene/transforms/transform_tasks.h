#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/scene/transforms/transform_system.h"
#include "engine/task_system/task.h"

#include <cstdint>
#include <vector>

namespace vx::core {

// The tasks of a transform system's commit. The commit task runs the queued setters and the
// handed-in matrices, then starts the level task and, once every level has ended, the modifiers
// task. The level task sorts the moving nodes by depth and starts a chain of barriers, one per
// level: each runs its level's batches in a set of their own and parks the next barrier until
// that set has completed, so no deeper batch starts before the shallower ones have ended.

class TransformCommitTask : public task {
public:
	explicit TransformCommitTask(TransformSystem *system) : task("TransformSystem::CommitFirst"), system(system) {}
	void Run() override;

private:
	shared_ptr<TransformSystem> system;
};

class TransformLevelTask : public task {
public:
	explicit TransformLevelTask(TransformSystem *system) : system(system) {}
	void Run() override;

private:
	shared_ptr<TransformSystem> system;
};

class TransformModifiersTask : public task {
public:
	explicit TransformModifiersTask(TransformSystem *system) : system(system) {}
	void Run() override { system->RunModifiers(); }

private:
	shared_ptr<TransformSystem> system;
};

// At most TransformSystem::batch_size nodes of one level, in the level task's sorted list.
class TransformBatchTask : public task {
public:
	TransformBatchTask(TransformSystem *system, Transform *const *transforms, uint32_t count)
	    : task("TransformBatch"), system(system), transforms(transforms), count(count) {}
	void Run() override { system->RunBatch(transforms, count); }

private:
	shared_ptr<TransformSystem> system;
	Transform *const *transforms;
	uint32_t count;
};

class TransformBarrierTask : public task {
public:
	explicit TransformBarrierTask(TransformSystem *system) : task("TransformBarrier"), system(system) {
		batches.reserve(8);
	}
	void Run() override;

	std::vector<shared_ptr<task>> batches;
	shared_ptr<task> next;

private:
	shared_ptr<TransformSystem> system;
};

} // namespace vx::core

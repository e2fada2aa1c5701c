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

// The commit's first task; it holds the system until it has run.
task *MakeTransformCommitTask(TransformSystem *system);

// A level's barrier: it runs the level's batches and parks the next barrier behind them.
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

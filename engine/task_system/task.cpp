/*
 * Releases a dying task's dependents record and its set reference.
 */
#include "engine/task_system/task.h"

#include "engine/task_system/task_set.h"

namespace vx {

task::task(const char *) {}

task::~task() {
	delete dependents;
	if (set)
		set->remove_ref();
}

} // namespace vx

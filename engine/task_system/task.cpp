#include "engine/task_system/task.h"

#include "engine/task_system/task_pool.h"
#include "engine/task_system/task_set.h"

namespace vx {

task::task(const char *) {}

task::~task() {
	delete dependents;
	if (set)
		set->remove_ref();
}

void *task::operator new(size_t size) noexcept { return task_pool_alloc(size); }

void task::operator delete(void *memory, size_t size) { task_pool_free(memory, size); }

} // namespace vx

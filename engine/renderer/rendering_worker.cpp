#include "engine/renderer/rendering_worker.h"

#include "engine/foundation/log.h"
#include "engine/renderer/renderer.h"
#include "engine/task_system/task_system.h"

namespace vx::gpu {

// The task system binds an affinity past the last worker to the last one.
int RenderingWorker() { return GetRenderer() ? GetRenderer()->GetWorkerAffinity() : 0; }

} // namespace vx::gpu

namespace vx::gpu {
bool CreateTaskWorkers(task_system &tasks) {
	Renderer *renderer = GetRenderer();
	if (renderer && renderer->IsOpen() && renderer->IsContextBoundHere()) {
		error("Task workers cannot start while the renderer's graphics context is bound to the script's thread");
		return false;
	}
	tasks.CreateWorkers();
	return true;
}

bool RendererExists() { return GetRenderer() != nullptr; }

Renderer *RendererBoundHere() {
	Renderer *renderer = GetRenderer();
	if (renderer)
		renderer->BindContextHere();
	return renderer;
}
} // namespace vx::gpu

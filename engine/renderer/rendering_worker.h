#pragma once

#include "engine/task_system/call_task.h"

namespace vx::gpu {

// Creates the task workers, one per hardware thread, unless the open renderer's graphics context
// is bound to the calling thread: no other thread could take it, while the renderer's own graphics
// work (shader compiles, the freeing of GPU objects) would go to the first worker. Then it creates
// none and answers false with an error line. A renderer whose context lives on no thread (its
// worker has stopped) moves to the new workers with its next call.
bool CreateTaskWorkers(task_system &tasks);

// The affinity of the task worker that owns the graphics context of the current renderer (0
// without one), for QueueCall: QueueCall(f, RenderingWorker()).
int RenderingWorker();

// The last release of a GPU object: its back-end object is freed and its record deleted on the
// rendering worker. With no renderer there is no graphics context left that could hold the
// back-end object, so the record is deleted at once.
template <class T> void QueueFreeAndDelete(T *object, void (*free_and_delete)(T *));

bool RendererExists();

class Renderer;
// The current renderer, its context bound to this thread (the rendering worker may be a new thread
// since the task workers were made again); null without one.
Renderer *RendererBoundHere();

template <class T> void QueueFreeAndDelete(T *object, void (*free_and_delete)(T *)) {
	if (!RendererExists()) {
		delete object;
		return;
	}
	// The raw pointer: the object has no references left, and the call must not add one.
	QueueCall([object, free_and_delete] { free_and_delete(object); }, RenderingWorker());
}

} // namespace vx::gpu

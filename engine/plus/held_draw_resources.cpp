#include "engine/plus/held_draw_resources.h"

#include "engine/renderer/rendering_worker.h"

#include <utility>

namespace vx {

void HeldDrawResources::ReleaseAfterQueuedDraw() {
	last = nullptr;
	if (held.empty())
		return;
	// The references go when the call runs, or when it is dropped unrun.
	QueueCall([resources = std::move(held)]() mutable { resources.clear(); }, gpu::RenderingWorker());
	held.clear();
}

void HeldDrawResources::Drop() {
	last = nullptr;
	held.clear();
}

} // namespace vx

/*
 * Passes a dying buffer to QueueFreeAndDelete with a callback that frees its back-end storage if a
 * renderer is bound, then deletes it.
 */
#include "engine/renderer/buffer.h"

#include "engine/renderer/renderer.h"
#include "engine/renderer/rendering_worker.h"

namespace vx::gpu {
namespace {

void FreeAndDeleteBuffer(Buffer *buffer) {
	if (gpu::Renderer *renderer = RendererBoundHere())
		renderer->FreeBuffer(buffer);
	delete buffer;
}

} // namespace

void Buffer::delete_shared() { QueueFreeAndDelete(this, FreeAndDeleteBuffer); }

} // namespace vx::gpu

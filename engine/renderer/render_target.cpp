#include "engine/renderer/render_target.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/rendering_worker.h"

namespace vx::gpu {
namespace {

void FreeAndDeleteRenderTarget(RenderTarget *target) {
	debug(format("FreeAndDeleteRenderTarget(%1)").arg(static_cast<const void *>(target)).c_str());
	if (gpu::Renderer *renderer = GetRenderer())
		renderer->FreeRenderTarget(target);
	delete target;
}

} // namespace

void RenderTarget::delete_shared() {
	debug(format("RenderTarget::delete_shared(%1)").arg(static_cast<const void *>(this)).c_str());
	QueueFreeAndDelete(this, FreeAndDeleteRenderTarget);
}

} // namespace vx::gpu

/*
 * Sets the textures a render target draws into and handles its end. The last release does not
 * delete the target directly: delete_shared queues it, and the queued function frees the back-end
 * part before the object.
 */
#include "engine/renderer/render_target.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/rendering_worker.h"

namespace vx::gpu {
namespace {

void FreeAndDeleteRenderTarget(RenderTarget *target) {
	debug(format("FreeAndDeleteRenderTarget(%1)").arg(static_cast<const void *>(target)).c_str());
	// The renderer needs the target intact, so this precedes the delete; with no renderer bound
	// here, only the object goes.
	if (gpu::Renderer *renderer = RendererBoundHere())
		renderer->FreeRenderTarget(target);
	delete target;
}

} // namespace

void Renderer::SetRenderTargetColorTexture(RenderTarget *target, Texture *const *textures, uint32_t count) {
	if (!target)
		return;
	target->color_count = 0;
	if (!textures)
		return;
	// Extra textures are ignored: a count of 10 fills 8 slots and leaves color_count at 8.
	for (uint32_t i = 0; i < count && i < RenderTarget::max_color_textures; ++i) {
		target->color_textures[i] = textures[i];
		target->color_count = i + 1;
	}
}

void Renderer::SetRenderTargetColorTexture(RenderTarget *target, Texture *texture) {
	if (!target)
		return;
	target->color_textures[0] = texture;
	target->color_count = 1;
}

void Renderer::SetRenderTargetDepthTexture(RenderTarget *target, Texture *texture) {
	if (target)
		target->depth_texture = texture;
}

void RenderTarget::delete_shared() {
	debug(format("RenderTarget::delete_shared(%1)").arg(static_cast<const void *>(this)).c_str());
	QueueFreeAndDelete(this, FreeAndDeleteRenderTarget);
}

} // namespace vx::gpu

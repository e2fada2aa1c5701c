/*
 * Handles the end of a texture's life and the size of its texels. Releasing a texture only marks
 * it not ready and queues it; the queued function later frees the back-end part and then the
 * object.
 */
#include "engine/renderer/texture.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/rendering_worker.h"

namespace vx::gpu {
namespace {

void FreeAndDeleteTexture(Texture *texture) {
	debug(vx::format("FreeAndDeleteTexture(%1) (%2)")
	          .arg(texture->GetName())
	          .arg(static_cast<const void *>(texture))
	          .c_str());
	// Without a renderer the back-end step is skipped, but the object is still deleted.
	if (gpu::Renderer *renderer = RendererBoundHere())
		renderer->FreeTexture(texture);
	delete texture;
}

} // namespace

void Texture::delete_shared() {
	SetNotReady();
	debug(vx::format("Texture::delete_shared(%1) (%2)").arg(GetName()).arg(static_cast<const void *>(this)).c_str());
	// The queued function deletes this object, so nothing may touch it after this call.
	QueueFreeAndDelete(this, FreeAndDeleteTexture);
}

uint32_t GetTexelSize(uint32_t format) {
	// Indexed by Format, so the order must follow the enumerators: RGBAF, value 3, takes 16 bytes.
	constexpr uint8_t sizes[Texture::InvalidFormat] = {4, 4, 8, 16, 4, 4, 1, 2};
	return format < Texture::InvalidFormat ? sizes[format] : 0;
}

} // namespace vx::gpu

/*
 * Copies a rectangle of a render target's first colour texture into a picture in main memory. The
 * checks run before the allocation, so a refused target or rectangle leaves the picture as it was.
 */
#include "engine/renderer/render_target_pixels.h"

#include "engine/picture/picture.h"
#include "engine/renderer/renderer.h"

#include <cstdint>
#include <cstring>

namespace vx::gpu {

bool ReadRenderTargetColorPixels(Renderer &renderer, RenderTarget *target, Picture &picture, const iRect &rect) {
	if (!target || target->color_count == 0 || !target->color_textures[0])
		return false;
	const Texture &colour = *target->color_textures[0];
	// In 64 bits: a rectangle spanning the whole int range must not wrap into a small one.
	const int64_t width = int64_t(rect.ex) - rect.sx, height = int64_t(rect.ey) - rect.sy;
	if (rect.sx < 0 || rect.sy < 0 || width <= 0 || height <= 0 || rect.ex > int64_t(colour.GetWidth()) ||
	    rect.ey > int64_t(colour.GetHeight()))
		return false;
	// BGRA8 takes four bytes a pixel, matching what the renderer's read writes.
	if (!picture.AllocAs(unsigned(width), unsigned(height), Picture::BGRA8))
		return false;
	std::memset(picture.GetData(), 0, picture.GetBufferSize());
	renderer.ReadRenderTargetColorPixels(target, picture.GetData(), rect);
	return true;
}

} // namespace vx::gpu

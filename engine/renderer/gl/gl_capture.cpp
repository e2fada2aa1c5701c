#include "engine/picture/picture.h"
#include "engine/renderer/gl/gl_renderer.h"

#include "engine/renderer/gl/library_epoxy.h"

namespace vx::egl {

bool Renderer::CaptureFramebuffer(Picture &picture) {
	const int32_t x = int32_t(viewport.sx), y = int32_t(viewport.sy);
	const int32_t width = int32_t(viewport.ex - viewport.sx), height = int32_t(viewport.ey - viewport.sy);
	// The picture refuses sides past 16 bits, so GL never writes more rows than it holds.
	if (!main_context || width < 0 || height < 0 || !picture.AllocAs(unsigned(width), unsigned(height), Picture::RGBA8))
		return false;
	glReadBuffer(GL_FRONT);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.GetData());
	// GL hands the bottom row first.
	picture.Flip(false, true);
	return true;
}

} // namespace vx::egl

#pragma once

#include "engine/font/raster_font_batch.h"
#include "engine/foundation/shared_object.h"

namespace vx::render {

// The render system over the process's renderer: caches of materials, surface shaders and
// geometry, and the resources of its techniques. Raster fonts draw through it: it shares its font
// engine between them and batches their text.
class RenderSystem : public shared_object, public RasterFontHost {
public:
	// Purges and clears the caches and releases every GPU resource and the renderer; runs on the
	// renderer's worker.
	virtual void Free() = 0;
};

} // namespace vx::render

namespace vx {
// The process's render system; null while the script has created none.
render::RenderSystem *GetRenderSystem();
void SetRenderSystem(render::RenderSystem *render_system);
} // namespace vx

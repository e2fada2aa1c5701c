#pragma once

#include "engine/font/raster_font_batch.h"
#include "engine/foundation/shared_object.h"

#include <cstdint>

namespace vx::render {

// The render system over the process's renderer: caches of materials, surface shaders and
// geometry, and the resources of its techniques. Raster fonts draw through it: it shares its font
// engine between them and batches their text.
class RenderSystem : public shared_object, public RasterFontHost {
public:
	// How frames are lit: per object as it is drawn, or once over a geometry buffer.
	enum RenderTechnique : int32_t {
		TechniqueForward = 0,
		TechniqueDeferred = 1,
	};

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

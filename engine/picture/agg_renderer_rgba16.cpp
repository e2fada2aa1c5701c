// Renderers of a few formats per file, so that the instantiations build in parallel.
#include "engine/picture/agg_renderer_operations.h"

VX_INSTANTIATE_AGG_RENDERER(RGBA16);
VX_INSTANTIATE_AGG_RENDERER(BGRA16);
VX_INSTANTIATE_AGG_RENDERER(ARGB16);
VX_INSTANTIATE_AGG_RENDERER(ABGR16);

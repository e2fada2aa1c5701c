// Renderers of a few formats per file, so that the instantiations build in parallel.
#include "engine/picture/agg_renderer_operations.h"

VX_INSTANTIATE_AGG_RENDERER(RGB8);
VX_INSTANTIATE_AGG_RENDERER(BGR8);

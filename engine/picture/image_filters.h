#pragma once

#include "engine/picture/agg_colors.h"
#include <agg_image_filters.h>

#include <cstdint>

namespace vx {

// Fills the lookup table (normalised) with the weights of a picture filter value other than
// Nearest; values outside the enumeration give Bilinear's.
void ComputeImageFilterLut(agg::image_filter_lut &lut, int32_t filter);

} // namespace vx

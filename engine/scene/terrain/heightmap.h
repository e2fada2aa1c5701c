#pragma once

#include <cstdint>

namespace vx {
class Picture;
}

namespace vx::core {

// Heightmaps are pictures of one sample per pixel: Gray8, Gray16 or GrayF (floats expected in 0
// to 1). A raw heightmap file is headerless: width x height samples, row by row, in the machine's
// byte order.

// Reads the file through the picture codecs first; when none takes it, as a raw file of width x
// height samples of bpp bits (8, 16 or 32). Sides outside 1 to 65535, a file of another size, an
// unknown bpp or a short read answer false with a warning; the picture is then left unusable.
bool LoadHeightmap(Picture &picture, const char *path, uint32_t width, uint32_t height, uint32_t bpp);

// Writes the samples of a Gray8, Gray16 or GrayF picture as a raw file. Any other format answers
// false before the path is touched; the file is replaced whole, so a failed save keeps the old one.
bool SaveHeightmap(const Picture &picture, const char *path);

// Stretches the samples over the whole scale by an integer factor (255 / range for 8-bit samples,
// 65535 / range otherwise; 0 for an empty range) after moving the lowest sample to 0; samples
// equal to the excluded value first take the lowest value of the others. False, logging nothing,
// for a picture that is not Gray8, Gray16 or GrayF.
bool NormalizeHeightmap(Picture &picture, uint32_t excluded);

} // namespace vx::core

#pragma once

#include "engine/renderer/texture_file.h"

#include <cstddef>
#include <cstdint>

namespace vx::gpu {

// Reads a DirectDraw Surface file held whole in memory: 2D textures with their stored levels, cube
// maps (the faces present, each with its levels) and volumes. NotThisFormat without the "DDS " magic.
TextureFile ReadDdsFile(const uint8_t *data, size_t size);

} // namespace vx::gpu

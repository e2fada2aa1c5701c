#pragma once

#include "engine/renderer/texture_file.h"

#include <cstddef>
#include <cstdint>

namespace vx::gpu {

// Reads a legacy PowerVR texture file (the 52-byte header) held whole in memory: a 2D texture whose
// levels follow the header until the header's data size is reached. NotThisFormat without the
// "PVR!" magic; the format code of a refused pixel type is kept in the result.
TextureFile ReadPvrFile(const uint8_t *data, size_t size);

} // namespace vx::gpu

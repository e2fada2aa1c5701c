#pragma once

#include "engine/picture/picture.h"
#include "engine/renderer/texture.h"

namespace vx::gpu {

// The texture format a picture of this format uploads to; InvalidFormat when none does.
Texture::Format TextureFormatOf(Picture::Format format);
// The picture format a texture of this format is captured into; InvalidFormat when none is.
Picture::Format PictureFormatOf(uint32_t format);

} // namespace vx::gpu

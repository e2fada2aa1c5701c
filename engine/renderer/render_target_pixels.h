#pragma once

#include "engine/math/rect.h"

namespace vx {
class Picture;
}

namespace vx::gpu {

class Renderer;
class RenderTarget;

// Makes the picture a BGRA8 picture of the rectangle's size and reads the target's first colour
// texture there into it, the bottom row first. Only a rectangle inside that texture is read: GL
// has no pixels outside it, and no caller can ask for more memory than the target holds. The
// pixels start zeroed, so an incomplete target reads as zeros rather than old memory. False, with
// the picture untouched, when nothing was read.
bool ReadRenderTargetColorPixels(Renderer &renderer, RenderTarget *target, Picture &picture, const iRect &rect);

} // namespace vx::gpu

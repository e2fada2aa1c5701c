#pragma once

namespace vx {

// A pair of fences for two sides of which one runs often and the other seldom: a thread that
// writes, then calls light_fence, then reads, and a thread that writes, then calls heavy_fence,
// then reads, never both miss the other's write. The light side costs nothing where the kernel can
// make every thread of the process pass a full fence on request; elsewhere both are full fences.
void light_fence();
void heavy_fence();

} // namespace vx

#pragma once

namespace vx {

// Sets, once per process, how the C heap treats memory that is freed at the end of every frame.
// The GL driver allocates each frame's scene (many MB in 64 KB blocks for tens of thousands of
// sprites) on the thread that draws and frees it once the frame is rasterised. By default glibc
// gives the freed top of a heap back to the kernel once it passes a threshold that follows the
// largest block the process happened to free before, so the next frame faulted every page in again
// (2,000-3,000 faults a frame on a rendering task worker, about half of its CPU time), or not,
// depending on the process's history. Each heap now keeps 16 MB of freed top, and blocks below
// 32 MB come from the heaps, which is where glibc moves its own threshold after freeing such a
// block. A freed top is given back only once it passes 64 MB, down to the 16 MB kept, rather than
// block by block as the scene's blocks are freed. Without glibc it does nothing; under a
// sanitizer's heap the values are set but unused.
void KeepHeapForFrames();

} // namespace vx

#pragma once

namespace vx {

// Sets, once per process, how the C heap treats memory freed at the end of every frame. The GL
// driver allocates a frame's scene (many MB of 64 KB blocks at 27,000 sprites) on the thread that
// draws and frees it once the frame is rasterised; glibc's default gives the freed top of a heap
// back to the kernel as soon as it passes a few MB, so the next frame faults every page in again
// (about 3,000 faults a frame on a rendering task worker, half its CPU time). Each heap keeps
// 16 MB of freed top instead, and blocks below 32 MB come from the heaps, where glibc would move
// its threshold there anyway after freeing such a block. Nothing else changes: memory past the
// kept top still goes back. Without glibc, or under a sanitizer's heap, it does nothing.
void KeepHeapForFrames();

} // namespace vx

#include "engine/foundation/frame_heap.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vx {

void KeepHeapForFrames() {
#if defined(__GLIBC__)
	static std::once_flag set;
	std::call_once(set, [] {
		// Setting any of these stops glibc from moving its thresholds by itself: all are set. The
		// trim threshold stays above the kept top: at its default of 128 KB every free of a block
		// at the top (each 64 KB block of the driver's scene) gave that block back at once, one
		// system call and one flush of every thread's address translations per block.
		mallopt(M_MMAP_THRESHOLD, 32 << 20);
		mallopt(M_TOP_PAD, 16 << 20);
		mallopt(M_TRIM_THRESHOLD, 64 << 20);
	});
#endif
}

} // namespace vx

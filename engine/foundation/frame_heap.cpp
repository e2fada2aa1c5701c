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
		// Setting either value stops glibc from moving its thresholds by itself: both are set.
		mallopt(M_MMAP_THRESHOLD, 32 << 20);
		mallopt(M_TOP_PAD, 16 << 20);
	});
#endif
}

} // namespace vx

/*
 * Makes the lock on the first call and hands out that same one ever after.
 */
#include "engine/video/webm_lock.h"

namespace vx {

critical_section &GetWebMLock() {
	static critical_section *const lock = new critical_section;
	return *lock;
}

} // namespace vx

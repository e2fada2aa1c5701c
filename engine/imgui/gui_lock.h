#pragma once

#include <cstdint>

// The GUI lock: re-entrant, held by scripts around their GUI frame, by every GUI call and by the
// rendering worker's frame switch. Each thread's depth is counted, so that a thread that waits
// while it holds the lock lets it go for the wait and takes it back to the same depth after.
namespace vx {

void LockImGuiContext();
// False, changing nothing, when the calling thread does not hold the lock.
bool UnlockImGuiContext();
// How deep the calling thread holds the lock.
uint32_t GetImGuiLockDepth();
// Lets go of the calling thread's whole hold; answers the depth it had.
uint32_t ReleaseImGuiContext();
// Takes the lock again to that depth.
void ReacquireImGuiContext(uint32_t depth);
// From then on every blocking wait of the engine lets the lock go (once per process).
void InstallImGuiWaitHook();

// Holds the GUI lock for a scope.
class gui_lock_guard {
public:
	gui_lock_guard() { LockImGuiContext(); }
	~gui_lock_guard() { UnlockImGuiContext(); }
	gui_lock_guard(const gui_lock_guard &) = delete;
	gui_lock_guard &operator=(const gui_lock_guard &) = delete;
};

} // namespace vx

#include "engine/imgui/gui_lock.h"

#include "engine/foundation/log.h"
#include "engine/foundation/wait_hook.h"

#include <mutex>

namespace vx {
namespace {

std::recursive_mutex &GuiLock() {
	// Never destroyed: threads may still take it while the process exits.
	static auto *lock = new std::recursive_mutex;
	return *lock;
}

thread_local uint32_t held_depth = 0;
// One warning per hold: a script that waits every frame with the lock held is told once.
thread_local bool told_of_wait = false;

intptr_t SuspendForWait() {
	if (held_depth == 0)
		return 0;
	if (!told_of_wait) {
		told_of_wait = true;
		warn("The GUI lock is let go while this thread waits, and taken back after the wait");
	}
	return intptr_t(ReleaseImGuiContext());
}

void ResumeAfterWait(intptr_t depth) { ReacquireImGuiContext(uint32_t(depth)); }

} // namespace

void LockImGuiContext() {
	GuiLock().lock();
	++held_depth;
}

bool UnlockImGuiContext() {
	if (held_depth == 0)
		return false;
	if (--held_depth == 0)
		told_of_wait = false;
	GuiLock().unlock();
	return true;
}

uint32_t GetImGuiLockDepth() { return held_depth; }

uint32_t ReleaseImGuiContext() {
	const uint32_t depth = held_depth;
	for (uint32_t i = 0; i < depth; ++i)
		GuiLock().unlock();
	held_depth = 0;
	return depth;
}

void ReacquireImGuiContext(uint32_t depth) {
	for (uint32_t i = 0; i < depth; ++i)
		GuiLock().lock();
	held_depth += depth;
}

void InstallImGuiWaitHook() {
	static const bool installed = (SetWaitHook({SuspendForWait, ResumeAfterWait}), true);
	(void)installed;
}

} // namespace vx

#include "engine/foundation/wait_hook.h"

#include <atomic>

namespace vx {
namespace {

std::atomic<intptr_t (*)()> installed_suspend{nullptr};
std::atomic<void (*)(intptr_t)> installed_resume{nullptr};

} // namespace

void SetWaitHook(const WaitHook &hook) {
	const bool whole = hook.suspend && hook.resume;
	// Removed first and installed last, so that a wait starting meanwhile sees no half hook.
	installed_suspend.store(nullptr);
	installed_resume.store(whole ? hook.resume : nullptr);
	installed_suspend.store(whole ? hook.suspend : nullptr);
}

scoped_wait::scoped_wait() {
	// The resume read here is the one this wait calls, whatever is installed meanwhile.
	intptr_t (*suspend)() = installed_suspend.load();
	resume = installed_resume.load();
	if (suspend && resume)
		token = suspend();
	else
		resume = nullptr;
}

scoped_wait::~scoped_wait() {
	if (resume)
		resume(token);
}

} // namespace vx

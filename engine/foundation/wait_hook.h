#pragma once

#include <cstdint>

// Blocking waits (futures, task sets) let an upper layer step aside while the thread sleeps: a lock
// the waiting thread holds that the awaited work needs is released for the wait and taken back
// after it. One hook for the process; areas below the one that installs it call it.
namespace vx {

struct WaitHook {
	// Called before the thread sleeps; its answer is handed back to `resume` after the wait.
	intptr_t (*suspend)() = nullptr;
	void (*resume)(intptr_t) = nullptr;
};

// Installs the hook; a hook of null functions removes it.
void SetWaitHook(const WaitHook &hook);

// Calls the hook's suspend at construction and its resume at destruction (when one is installed).
class scoped_wait {
public:
	scoped_wait();
	~scoped_wait();
	scoped_wait(const scoped_wait &) = delete;
	scoped_wait &operator=(const scoped_wait &) = delete;

private:
	void (*resume)(intptr_t) = nullptr;
	intptr_t token = 0;
};

} // namespace vx

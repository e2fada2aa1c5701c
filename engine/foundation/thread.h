#pragma once

#include <atomic>
#include <cstdint>

namespace vx {

// Opaque identity of a kernel thread attached to a vx::thread.
using thread_handle = uintptr_t;

// Base of every engine thread. Start() returns once the new thread has recorded its id. The object
// must outlive its thread: the destructor detaches a thread that was never joined but does not wait
// for it, so a derived class stops and joins its thread in its own destructor.
class thread {
public:
	thread() = default;
	virtual ~thread();
	thread(const thread &) = delete;
	thread &operator=(const thread &) = delete;

	// Starts the kernel thread and waits for the handshake; false when the thread cannot be created.
	bool Start();
	// Waits for the thread to end and detaches it; nothing when no thread is attached.
	void Join();

	// The kernel id of the attached thread, 0 until it runs.
	uint32_t GetId() const { return id.load(); }
	thread_handle GetHandle() const { return handle; }
	bool IsAttached() const { return attached; }

protected:
	// The thread's body, called once on the new thread.
	virtual void Run() = 0;

private:
	friend struct thread_start;

	std::atomic<uint32_t> id{0};
	thread_handle handle = 0;
	bool attached = false;
};

// Names the calling thread for debuggers and tools (cut to 15 bytes).
void SetCurrentThreadName(const char *name);
// Bit k of the mask selects the k-th processor that the process may use; true on success.
bool SetThreadAffinity(thread_handle handle, uint64_t mask);
// Gives the calling thread the main thread's nice value and the default scheduling policy, as if
// the main thread had made it: for a thread that whichever thread comes first starts on demand.
void TakeMainThreadPriority();
uint32_t CurrentThreadId();
void ThreadSleep(int milliseconds);
// Offers the rest of the time slice to another ready thread.
bool YieldThread();

} // namespace vx

#include "engine/foundation/thread.h"

#include "engine/foundation/crash_handler.h"
#include "engine/foundation/critical_section.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace vx {

static_assert(sizeof(pthread_t) <= sizeof(thread_handle));

// Shared by Start and the new thread for the handshake; whichever side finishes last frees it.
struct thread_start {
	vx::thread *owner;
	critical_section lock;
	condition_variable changed;
	enum class step { created, id_stored, handle_stored };
	step state = step::created; // the thread stores its id, then the creator its handle
	std::atomic<int32_t> holders{2};

	void release() {
		if (holders.fetch_sub(1) == 1)
			delete this;
	}

	static void *entry(void *argument) {
		auto *start = static_cast<thread_start *>(argument);
		vx::thread *owner = start->owner;
		owner->id.store(CurrentThreadId());
		{
			std::lock_guard<critical_section> guard(start->lock);
			start->state = step::id_stored;
			NotifyAll(start->changed);
			// The body starts only once the creator has stored the handle, so Run may use it.
			while (start->state != step::handle_stored)
				SleepConditionVariable(start->changed, start->lock);
		}
		start->release();
		// A stack overflow on this thread still reaches the crash handler.
		void *crash_stack = AttachCrashSignalStack();
		owner->Run();
		ReleaseCrashSignalStack(crash_stack);
		return nullptr;
	}
};

thread::~thread() {
	if (attached)
		pthread_detach(static_cast<pthread_t>(handle));
}

bool thread::Start() {
	auto *start = new thread_start;
	start->owner = this;
	pthread_t created;
	if (pthread_create(&created, nullptr, &thread_start::entry, start) != 0) {
		delete start;
		return false;
	}
	{
		std::lock_guard<critical_section> guard(start->lock);
		handle = static_cast<thread_handle>(created);
		attached = true;
		while (start->state != thread_start::step::id_stored)
			SleepConditionVariable(start->changed, start->lock);
		start->state = thread_start::step::handle_stored;
		NotifyAll(start->changed);
	}
	start->release();
	return true;
}

void thread::Join() {
	if (!attached)
		return;
	pthread_join(static_cast<pthread_t>(handle), nullptr);
	attached = false;
	handle = 0;
}

void SetCurrentThreadName(const char *name) {
	if (!name)
		return;
	char cut[16];
	std::strncpy(cut, name, sizeof(cut) - 1);
	cut[sizeof(cut) - 1] = 0;
	pthread_setname_np(pthread_self(), cut);
}

bool SetThreadAffinity(thread_handle handle, uint64_t mask) {
	cpu_set_t allowed;
	CPU_ZERO(&allowed);
	if (sched_getaffinity(getpid(), sizeof(allowed), &allowed) != 0)
		return false;
	cpu_set_t chosen;
	CPU_ZERO(&chosen);
	int rank = 0;
	for (int cpu = 0; cpu < CPU_SETSIZE && rank < 64; ++cpu) {
		if (!CPU_ISSET(cpu, &allowed))
			continue;
		if (mask & (uint64_t(1) << rank))
			CPU_SET(cpu, &chosen);
		++rank;
	}
	if (CPU_COUNT(&chosen) == 0)
		return false;
	return pthread_setaffinity_np(static_cast<pthread_t>(handle), sizeof(chosen), &chosen) == 0;
}

void TakeMainThreadPriority() {
	int policy = SCHED_OTHER;
	sched_param parameters{};
	if (pthread_getschedparam(pthread_self(), &policy, &parameters) == 0 && policy != SCHED_OTHER) {
		parameters = sched_param{};
		pthread_setschedparam(pthread_self(), SCHED_OTHER, &parameters);
	}
	// The main thread's id is the process id; getpriority answers -1 both as a value and as a
	// failure, which errno tells apart.
	errno = 0;
	const int nice_value = getpriority(PRIO_PROCESS, id_t(getpid()));
	if (errno == 0)
		setpriority(PRIO_PROCESS, id_t(CurrentThreadId()), nice_value);
}

uint32_t CurrentThreadId() {
	thread_local const uint32_t id = static_cast<uint32_t>(gettid());
	return id;
}

void ThreadSleep(int milliseconds) {
	if (milliseconds <= 0)
		return;
	timespec wanted{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
	while (clock_nanosleep(CLOCK_MONOTONIC, 0, &wanted, &wanted) != 0) {
	}
}

// The system cannot tell whether another thread ran.
bool YieldThread() {
	sched_yield();
	return true;
}

} // namespace vx

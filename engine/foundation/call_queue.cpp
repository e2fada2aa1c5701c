#include "engine/foundation/call_queue.h"

#include "engine/foundation/thread.h"

#include <atomic>

namespace vx {

void call_queue_mt::append(stored_call *call) { calls.push_back(shared_ptr<stored_call>(call)); }

void call_queue_mt::execute_lock() {
	std::lock_guard<critical_section> guard(lock);
	while (next < calls.size()) {
		// Taken out first: the call may queue more, which moves the list.
		shared_ptr<stored_call> call = std::move(calls[next++]);
		call->Run();
	}
	// Whichever run ends the list empties it (the storage stays).
	calls.clear();
	next = 0;
}

namespace {

std::atomic<call_queue_mt *> main_thread_queue{nullptr};
std::atomic<uint32_t> main_thread_id{0};

} // namespace

void InitMainThreadCallQueue() {
	if (main_thread_queue.load())
		return;
	main_thread_id.store(CurrentThreadId());
	main_thread_queue.store(new call_queue_mt);
}

call_queue_mt *GetMainThreadCallQueue() { return main_thread_queue.load(); }

void ProcessMainThreadCallQueue() {
	call_queue_mt *queue = main_thread_queue.load();
	if (queue && CurrentThreadId() == main_thread_id.load())
		queue->execute_lock();
}

} // namespace vx

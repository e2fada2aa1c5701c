#include "engine/foundation/call_queue.h"

#include "engine/foundation/thread.h"

#include <atomic>

namespace vx {

void call_queue_mt::append(stored_call *call) { lists[current].push_back(shared_ptr<stored_call>(call)); }

void call_queue_mt::execute_lock() {
	std::lock_guard<critical_section> guard(lock);
	if (sweeping)
		return;
	sweeping = true;
	for (;;) {
		std::vector<shared_ptr<stored_call>> &running = lists[current];
		current = 1 - current;
		if (running.empty())
			break;
		const size_t count = running.size();
		for (size_t i = 0; i < count; ++i)
			running[i]->Run();
		running.clear();
	}
	sweeping = false;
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

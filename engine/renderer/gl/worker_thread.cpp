/*
 * Runs queued calls on a thread that holds its own GL context. Start blocks until Run reports
 * through state whether the context became current. Run then takes calls from the front until Stop
 * changes state, wakes it and joins. One lock guards the queue and pairs with wake for both.
 */
#include "engine/renderer/gl/worker_thread.h"

#include "engine/foundation/log.h"
#include "engine/renderer/gl/gl_context.h"

#include <mutex>

namespace vx::egl {

// Joins before the members go, since Run still uses lock, wake and calls.
WorkerThread::~WorkerThread() { Stop(); }

bool WorkerThread::Start(Context *worker_context) {
	int32_t expected = Stopped;
	if (!state.compare_exchange_strong(expected, Starting))
		return false;
	context = worker_context;
	if (!thread::Start()) {
		error("Failed to start the EGL worker");
		state.store(Stopped);
		return false;
	}
	// Waits for the thread to report, without spinning: it either runs or gives up.
	std::unique_lock<critical_section> held(lock);
	wake.wait(held, [this] { return state.load() != Starting; });
	held.unlock();
	if (state.load() == Running)
		return true;
	Join();
	return false;
}

void WorkerThread::Stop() {
	int32_t expected = Running;
	if (!state.compare_exchange_strong(expected, StopRequested))
		return;
	{
		// Taking the lock means Run has either not yet tested state or is already waiting, so the
		// wake-up cannot fall between the two.
		std::lock_guard<critical_section> held(lock);
		wake.notify_all();
	}
	Join();
	state.store(Stopped);
}

void WorkerThread::Queue(stored_call *call) {
	shared_ptr<stored_call> held_call(call);
	std::lock_guard<critical_section> held(lock);
	calls.push_back(std::move(held_call));
	wake.notify_all();
}

uint32_t WorkerThread::GetQueuedCount() {
	std::lock_guard<critical_section> held(lock);
	return uint32_t(calls.size());
}

void WorkerThread::Run() {
	SetCurrentThreadName("EGL worker");
	const bool current = context && MakeCurrent(context, nullptr);
	{
		std::lock_guard<critical_section> held(lock);
		state.store(current ? Running : Stopped);
		wake.notify_all();
	}
	if (!current) {
		error("EGL worker has no OpenGL context");
		return;
	}
	std::unique_lock<critical_section> held(lock);
	for (;;) {
		wake.wait(held, [this] { return !calls.empty() || state.load() != Running; });
		if (state.load() != Running)
			break;
		shared_ptr<stored_call> call = std::move(calls.front());
		calls.pop_front();
		// Unlocked while the call runs and is released, so Queue never waits for an upload and a
		// call may itself queue another.
		held.unlock();
		call->Run();
		call.reset();
		held.lock();
	}
	std::deque<shared_ptr<stored_call>> dropped;
	dropped.swap(calls);
	held.unlock();
	dropped.clear();
	// The context is deleted by another thread once this one has let it go.
	MakeCurrent(nullptr, nullptr);
}

} // namespace vx::egl

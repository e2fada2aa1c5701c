#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/atomic.h"
#include "engine/foundation/critical_section.h"
#include "engine/foundation/future.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/thread.h"

#include <cstdint>
#include <mutex>

namespace vx {

class VideoData;
class VideoFrame;

// The process's one frame-decoding thread: it runs the GetFrame requests of every video data one at
// a time, in the order in which they were queued. It starts with the first request and runs until
// it is stopped, at the engine's shut-down or, at the latest, when the process-wide object is
// destroyed at exit; it is never restarted.
class GetFrameAsyncWorkerThread : public thread {
public:
	enum State : int32_t {
		Stopped = 0,       // never started
		Starting = 1,      // the thread is being created
		Running = 2,       // taking requests
		StopRequested = 3, // stopping or stopped for good (also when the thread could not be created)
	};

	GetFrameAsyncWorkerThread() = default;
	// Stops the thread as Stop does.
	~GetFrameAsyncWorkerThread() override;

	// Queues GetFrame of the data into the frame and returns the future of its result. The first
	// request starts the thread. The frame is not ready until its last request is answered. A null
	// data or frame, or a worker stopped or unable to start, answers false at once.
	future<bool> Queue(VideoData *data, VideoFrame *frame);

	// Lets the request being decoded finish, answers the others false without decoding them and
	// waits for the thread to end. Later requests are answered false at once. Safe to call again,
	// before the first request and from several threads.
	void Stop();

	State GetState() const { return State(atomic_load(&state)); }

protected:
	void Run() override;

private:
	struct Request {
		shared_ptr<VideoData> data;
		shared_ptr<VideoFrame> frame;
		shared_ptr<future_state<bool>> answer;
	};

	// Creates the thread; when it cannot be, the worker stops for good and answers what is queued.
	void StartThread();
	// Answers the request: the frame first, so that a waiter woken by the future finds it ready.
	static void Answer(Request &request, bool result);
	// Answers false every request of the list from the position on, then empties the list.
	static void AnswerRest(array_list<Request> &list, uint32_t from);

	atomic_int32 state{Stopped};
	// Guards the queue and the state changes a waiter sleeps on.
	critical_section lock;
	condition_variable wake;
	array_list<Request> requests;
	// The batch the thread took from the queue, decoded in order without the lock.
	array_list<Request> taken;
	// The join belongs to one caller at a time.
	std::mutex join_lock;
};

// The process-wide worker, made on first use.
GetFrameAsyncWorkerThread &GetFrameDecodingWorker();
// The engine's shut-down step for the worker (GetFrameAsyncWorkerThread::Stop).
void StopFrameDecodingWorker();

} // namespace vx

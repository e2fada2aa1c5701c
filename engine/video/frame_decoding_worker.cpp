#include "engine/video/frame_decoding_worker.h"

#include "engine/foundation/log.h"
#include "engine/video/video_data.h"
#include "engine/video/video_frame.h"

#include <utility>

namespace vx {

GetFrameAsyncWorkerThread::~GetFrameAsyncWorkerThread() { Stop(); }

future<bool> GetFrameAsyncWorkerThread::Queue(VideoData *data, VideoFrame *frame) {
	future<bool> answer;
	if (!data || !frame) {
		answer.get_state()->complete();
		return answer;
	}
	// Two first requests at once: one of them wins the exchange and starts the thread, the other
	// queues behind it.
	int32_t expected = Stopped;
	if (state.compare_exchange_strong(expected, Starting))
		StartThread();

	Request request{data, frame, answer.get_state()};
	frame->AddRequest();
	{
		std::lock_guard<critical_section> held(lock);
		if (atomic_load(&state) != StopRequested) {
			requests.push_back(request);
			NotifyAll(wake);
			return answer;
		}
	}
	// Nothing will ever take it.
	Answer(request, false);
	return answer;
}

void GetFrameAsyncWorkerThread::StartThread() {
	if (Start())
		return;
	error("The frame-decoding thread cannot be created: video frames requested asynchronously are answered false");
	array_list<Request> queued;
	{
		std::lock_guard<critical_section> held(lock);
		state.store(StopRequested);
		std::swap(queued, requests);
		NotifyAll(wake);
	}
	AnswerRest(queued, 0);
}

void GetFrameAsyncWorkerThread::Run() {
	SetCurrentThreadName("Frame decoding");
	{
		std::lock_guard<critical_section> held(lock);
		state.store(Running);
		NotifyAll(wake);
	}
	for (;;) {
		{
			std::lock_guard<critical_section> held(lock);
			while (requests.empty() && atomic_load(&state) == Running)
				SleepConditionVariable(wake, lock);
			if (atomic_load(&state) != Running)
				break;
			// The whole queue at once keeps taking the oldest request constant in time; requests
			// queued from now on go behind this batch.
			std::swap(requests, taken);
		}
		uint32_t next = 0;
		for (; next < taken.size() && atomic_load(&state) == Running; ++next) {
			Request &request = taken[next];
			Answer(request, request.data->GetFrame(request.frame));
			// The references go now: a video data or frame nobody else holds is freed here.
			request = Request();
		}
		AnswerRest(taken, next);
	}
	array_list<Request> queued;
	{
		std::lock_guard<critical_section> held(lock);
		std::swap(queued, requests);
	}
	AnswerRest(queued, 0);
}

void GetFrameAsyncWorkerThread::Stop() {
	int32_t expected = Stopped;
	if (state.compare_exchange_strong(expected, StopRequested))
		return;
	{
		std::lock_guard<critical_section> held(lock);
		while (atomic_load(&state) == Starting)
			SleepConditionVariable(wake, lock);
		if (atomic_load(&state) == Running) {
			state.store(StopRequested);
			NotifyAll(wake);
		}
	}
	// A request's GetFrame that stops the worker cannot wait for its own thread, which ends after
	// that request; a later stop from another thread joins it.
	if (CurrentThreadId() == GetId())
		return;
	std::lock_guard<std::mutex> one_join(join_lock);
	Join();
	// Only a failed start can leave requests here; they were answered when it failed.
	array_list<Request> queued;
	{
		std::lock_guard<critical_section> held(lock);
		std::swap(queued, requests);
	}
	AnswerRest(queued, 0);
}

void GetFrameAsyncWorkerThread::Answer(Request &request, bool result) {
	request.frame->EndRequest();
	future_state<bool> &answer = *request.answer;
	answer.value = result;
	answer.complete();
}

void GetFrameAsyncWorkerThread::AnswerRest(array_list<Request> &list, uint32_t from) {
	for (uint32_t i = from; i < list.size(); ++i)
		Answer(list[i], false);
	list.clear();
}

GetFrameAsyncWorkerThread &GetFrameDecodingWorker() {
	// Made on first use, so destroyed at exit before the services made earlier (the log among them).
	static GetFrameAsyncWorkerThread worker;
	return worker;
}

void StopFrameDecodingWorker() { GetFrameDecodingWorker().Stop(); }

} // namespace vx

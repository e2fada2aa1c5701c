#pragma once

// Video data for tests and benchmarks that need only a GetFrame of their own: Open, Close, Seek and
// IsEOF do nothing.

#include "engine/foundation/thread.h"
#include "engine/video/frame_decoding_worker.h"
#include "engine/video/video_data.h"

#include <atomic>
#include <functional>
#include <utility>

namespace vx::test {

class StubVideoData : public VideoData {
public:
	bool Open(uint32_t, uint32_t, uint32_t) override { return true; }
	void Close() override {}
	bool Seek(int) override { return false; }
	bool IsEOF() const override { return false; }
};

// Its picture takes until the process-wide frame-decoding worker is told to stop, then calls the
// given function: a picture still being decoded when the program ends.
class DecodesUntilTheStop : public StubVideoData {
public:
	explicit DecodesUntilTheStop(std::function<void()> finished) : finished(std::move(finished)) {}

	bool GetFrame(VideoFrame *frame) override {
		std::lock_guard<critical_section> held(lock);
		frame->BeginPicture();
		entered.store(true);
		while (GetFrameDecodingWorker().GetState() != GetFrameAsyncWorkerThread::StopRequested)
			ThreadSleep(1);
		finished();
		frame->EndPicture();
		return true;
	}
	// Waits until the worker is inside GetFrame.
	void WaitUntilEntered() const {
		while (!entered.load())
			ThreadSleep(1);
	}

private:
	std::function<void()> finished;
	std::atomic<bool> entered{false};
};

} // namespace vx::test

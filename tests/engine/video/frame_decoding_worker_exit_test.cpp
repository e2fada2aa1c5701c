// A program that ends with requests still queued on the process-wide worker: the picture being made
// finishes, the others are answered false without being decoded, and the program ends.

#include "engine/foundation/thread.h"
#include "engine/video/frame_decoding_worker.h"
#include "engine/video/video_data.h"
#include "engine/video/video_frame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using vx::GetFrameAsyncWorkerThread;

// Its picture takes until the worker is told to stop.
class DecodesUntilTheStop : public vx::VideoData {
public:
	bool Open(uint32_t, uint32_t, uint32_t) override { return true; }
	void Close() override {}
	bool Seek(int) override { return false; }
	bool IsEOF() const override { return false; }
	bool GetFrame(vx::VideoFrame *frame) override {
		std::lock_guard<vx::critical_section> held(lock);
		frame->BeginPicture();
		entered.store(true);
		while (vx::GetFrameDecodingWorker().GetState() != GetFrameAsyncWorkerThread::StopRequested)
			vx::ThreadSleep(1);
		std::fprintf(stderr, "decoded\n");
		frame->EndPicture();
		return true;
	}
	std::atomic<bool> entered{false};
};

// Made before the worker, so destroyed after it: it sees the answers the worker left.
struct Witness {
	~Witness() {
		for (const vx::future<bool> &answer : answers)
			std::fprintf(stderr, "answer %d\n", answer.is_ready() ? int(answer.get()) : -1);
		std::fflush(stderr);
	}
	vx::shared_ptr<DecodesUntilTheStop> data;
	std::vector<vx::future<bool>> answers;
};

void EndWithRequestsQueued() {
	static Witness witness;
	witness.data = new DecodesUntilTheStop;
	for (int i = 0; i < 4; ++i)
		witness.answers.push_back(witness.data->GetFrameAsync(new vx::VideoFrame));
	while (!witness.data->entered.load())
		vx::ThreadSleep(1);
	std::exit(0);
}

TEST(FrameDecodingWorkerAtExit, ThePictureBeingMadeFinishesAndTheOthersAreAnsweredFalse) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(EndWithRequestsQueued(), testing::ExitedWithCode(0),
	            "^decoded\nanswer 1\nanswer 0\nanswer 0\nanswer 0\n$");
}

} // namespace

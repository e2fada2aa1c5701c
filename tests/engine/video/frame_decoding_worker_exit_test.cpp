// A program that ends with requests still queued on the process-wide worker: the picture being made
// finishes, the others are answered false without being decoded, and the program ends.

#include "engine/video/video_frame.h"

#include "tests/engine/video/stub_video_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using vx::test::DecodesUntilTheStop;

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
	witness.data = new DecodesUntilTheStop([] { std::fprintf(stderr, "decoded\n"); });
	for (int i = 0; i < 4; ++i)
		witness.answers.push_back(witness.data->GetFrameAsync(new vx::VideoFrame));
	witness.data->WaitUntilEntered();
	std::exit(0);
}

TEST(FrameDecodingWorkerAtExit, ThePictureBeingMadeFinishesAndTheOthersAreAnsweredFalse) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(EndWithRequestsQueued(), testing::ExitedWithCode(0),
	            "^decoded\nanswer 1\nanswer 0\nanswer 0\nanswer 0\n$");
}

} // namespace

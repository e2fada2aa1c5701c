/*
 * Checks a frame's planes and the rule for when it is ready, then the defaults of the video data
 * base class. A frame is ready when its picture has ended and no request is pending, so
 * BeginPicture and EndPicture work together with the count kept by AddRequest and EndRequest. The
 * tests call these directly, with no worker, first in a fixed order and then from several threads.
 */
#include "engine/video/video_data.h"
#include "engine/video/video_frame.h"

#include "tests/engine/video/stub_video_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace {

using vx::VideoFrame;

TEST(VideoFrame, ANewFrameHasNoPictureYet) {
	vx::shared_ptr<VideoFrame> frame(new VideoFrame);
	EXPECT_FALSE(frame->IsReady());
	EXPECT_EQ(frame->GetTimestamp(), vx::time());
	EXPECT_EQ(frame->GetPendingRequestCount(), 0u);
	for (uint32_t plane = 0; plane < VideoFrame::kPlaneCount; ++plane) {
		EXPECT_EQ(frame->GetPlaneData(plane)->GetDataSize(), 0u);
		EXPECT_EQ(frame->GetPlaneData(plane)->GetCapacity(), 0u);
	}
}

TEST(VideoFrame, PlaneIndicesAboveThreeGivePlaneZero) {
	vx::shared_ptr<VideoFrame> frame(new VideoFrame);
	const VideoFrame &constant = *frame;
	struct Case {
		uint32_t index, plane;
	};
	// The colour names share indices with Y, U and V, and A is plane 3. Any index from 4 up falls
	// back to plane 0 instead of reading past the planes.
	for (const Case &c : {Case{VideoFrame::Y, 0}, Case{VideoFrame::U, 1}, Case{VideoFrame::V, 2},
	                      Case{VideoFrame::R, 0}, Case{VideoFrame::G, 1}, Case{VideoFrame::B, 2},
	                      Case{VideoFrame::A, 3}, Case{4, 0}, Case{7, 0}, Case{0xFFFFFFFFu, 0}}) {
		EXPECT_EQ(frame->GetPlaneData(c.index), frame->GetPlaneData(c.plane)) << c.index;
		EXPECT_EQ(constant.GetPlaneData(c.index), constant.GetPlaneData(c.plane)) << c.index;
	}
	// Without this check, a frame that returned one plane for every index would pass the
	// comparisons above.
	for (uint32_t a = 0; a < 4; ++a)
		for (uint32_t b = a + 1; b < 4; ++b)
			EXPECT_NE(frame->GetPlaneData(a), frame->GetPlaneData(b));
}

TEST(VideoFrame, ReadyFollowsPicturesAndThePendingRequests) {
	vx::shared_ptr<VideoFrame> frame(new VideoFrame);
	frame->SetTimestamp(vx::time(2, 500));
	EXPECT_EQ(frame->GetTimestamp(), vx::time(2, 500));

	// A picture made directly.
	frame->BeginPicture();
	EXPECT_FALSE(frame->IsReady());
	frame->EndPicture();
	EXPECT_TRUE(frame->IsReady());

	// Two requests: the picture made for the first does not make the frame ready.
	frame->AddRequest();
	EXPECT_FALSE(frame->IsReady());
	frame->AddRequest();
	frame->BeginPicture();
	frame->EndPicture();
	EXPECT_FALSE(frame->IsReady());
	frame->EndRequest();
	EXPECT_FALSE(frame->IsReady());
	EXPECT_EQ(frame->GetPendingRequestCount(), 1u);
	frame->EndRequest();
	EXPECT_TRUE(frame->IsReady());
	EXPECT_EQ(frame->GetPendingRequestCount(), 0u);

	// An answer that no request announced marks the frame ready and leaves the count at 0.
	frame->BeginPicture();
	// The count is unsigned and already 0 here, so taking one off would wrap to a huge number and
	// the frame would never be ready again.
	frame->EndRequest();
	EXPECT_TRUE(frame->IsReady());
	EXPECT_EQ(frame->GetPendingRequestCount(), 0u);
}

// Requests queued and answered from several threads at once keep the count exact.
TEST(VideoFrame, PendingRequestsCountedFromSeveralThreadsEndReady) {
	vx::shared_ptr<VideoFrame> frame(new VideoFrame);
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; ++t)
		threads.emplace_back([&] {
			// Every picture begins and ends inside its own thread's request. When the count
			// reaches 0 no picture is open, however the 80000 rounds interleave.
			for (int i = 0; i < 20000; ++i) {
				frame->AddRequest();
				frame->BeginPicture();
				frame->EndPicture();
				frame->EndRequest();
			}
		});
	for (std::thread &thread : threads)
		thread.join();
	// Read after the joins, so this is the final count. One lost update among the threads would
	// leave it off 0.
	EXPECT_EQ(frame->GetPendingRequestCount(), 0u);
	EXPECT_TRUE(frame->IsReady());
}

// A video data of no kind: only the base's behaviour shows.
class InertVideoData : public vx::test::StubVideoData {
public:
	bool GetFrame(VideoFrame *) override { return false; }
};

TEST(VideoData, TheBaseHasTheDefaultFormatAndIgnoresTheThreadCount) {
	vx::shared_ptr<InertVideoData> data(new InertVideoData);
	// The base has no decoder to hand the count to. The call must simply be accepted, and the
	// format stays the default.
	data->SetDecodingThreadCount(8);
	const vx::VideoFormat format = data->GetFormat();
	EXPECT_EQ(format.encoding, vx::VideoFormat::RGB32);
	EXPECT_EQ(format.width, 0u);
	EXPECT_EQ(format.height, 0u);
}

} // namespace

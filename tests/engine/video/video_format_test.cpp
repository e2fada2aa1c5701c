/*
 * Checks how a video format turns its encoding and size into plane sides and byte counts, and what
 * ClearFrame does to a frame's planes. The sizes are tested from a table that includes odd sides,
 * plane numbers out of range and unknown encodings. The blank pictures go through one helper,
 * which compares capacity and raw bytes, because ClearFrame fills a plane without moving its data
 * size or cursor. The last cases cover a plane that already holds data, one too large to allocate,
 * and a null frame.
 */
#include "engine/video/video_format.h"
#include "engine/video/video_frame.h"

#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vx::VideoFormat;
using vx::VideoFrame;

TEST(VideoFormat, ADefaultFormatIsRgb32OfNoSize) {
	const VideoFormat format;
	EXPECT_EQ(format.encoding, VideoFormat::RGB32);
	EXPECT_EQ(format.width, 0u);
	EXPECT_EQ(format.height, 0u);
	// The two 32-bit sides and the encoding take 4 bytes each, with no padding.
	EXPECT_EQ(sizeof(VideoFormat), 12u);
}

TEST(VideoFormat, PlaneSizesRoundOddChromaSidesUp) {
	struct Case {
		VideoFormat format;
		uint32_t plane, width, height;
	};
	// A YV12 chroma side is half the picture's, rounded up: 321 gives 161 and 241 gives 121. RGB32
	// has four planes of full size. A plane number past the last, or an unknown encoding, gives 0
	// by 0.
	for (const Case &c : {
	         Case{{VideoFormat::YV12, 320, 240}, 0, 320, 240},
	         Case{{VideoFormat::YV12, 320, 240}, 1, 160, 120},
	         Case{{VideoFormat::YV12, 321, 241}, 0, 321, 241},
	         // The last chroma row and column hold picture data too.
	         Case{{VideoFormat::YV12, 321, 241}, 1, 161, 121},
	         Case{{VideoFormat::YV12, 321, 241}, 2, 161, 121},
	         Case{{VideoFormat::YV12, 1, 1}, 2, 1, 1},
	         Case{{VideoFormat::YV12, 4, 2}, 3, 0, 0},
	         Case{{VideoFormat::RGB32, 5, 3}, 2, 5, 3},
	         Case{{VideoFormat::RGB32, 5, 3}, 3, 5, 3},
	         Case{{VideoFormat::RGB32, 5, 3}, 4, 0, 0},
	         Case{{VideoFormat::Encoding(2), 5, 3}, 0, 0, 0},
	     }) {
		SCOPED_TRACE(std::to_string(c.format.encoding) + " " + std::to_string(c.format.width) + "x" +
		             std::to_string(c.format.height) + " plane " + std::to_string(c.plane));
		EXPECT_EQ(c.format.GetPlaneWidth(c.plane), c.width);
		EXPECT_EQ(c.format.GetPlaneHeight(c.plane), c.height);
		EXPECT_EQ(c.format.GetPlaneSize(c.plane), uint64_t(c.width) * c.height);
	}
	// 32-bit sides whose product passes 32 bits.
	EXPECT_EQ((VideoFormat{VideoFormat::YV12, 70000, 70000}).GetPlaneSize(0), 4900000000u);
}

// Capacity grows in blocks of 8192 bytes: a plane of 76800 bytes takes 10 blocks, 81920, and one
// of 19200 takes 3, 24576.
struct PlaneExpectation {
	uint64_t filled; // bytes set
	int value;       // to this value
	uint64_t capacity;
};

// Checks as many planes as are listed, from plane 0 up. The filled bytes lie beyond the data size,
// which stays 0, so they are read straight from the buffer and the capacity is compared first.
void ExpectPlanes(VideoFrame &frame, const std::vector<PlaneExpectation> &planes) {
	for (uint32_t i = 0; i < planes.size(); ++i) {
		SCOPED_TRACE("plane " + std::to_string(i));
		const vx::BinaryBlob &plane = *frame.GetPlaneData(i);
		EXPECT_EQ(plane.GetCapacity(), planes[i].capacity);
		EXPECT_EQ(plane.GetDataSize(), 0u) << "the data size stays";
		EXPECT_EQ(plane.GetCursor(), 0u) << "the cursor stays";
		for (uint64_t b = 0; b < planes[i].filled; ++b)
			ASSERT_EQ(uint8_t(plane.GetData()[b]), planes[i].value) << "byte " << b;
	}
}

TEST(VideoFormat, ClearFrameFillsTheBlankPictureOfEachEncoding) {
	struct Case {
		VideoFormat format;
		std::vector<PlaneExpectation> planes;
	};
	// YV12 is blank with 0 in the Y plane and 127 in both chroma planes. RGB32 clears the three
	// colour planes and leaves the fourth without any room. Unknown encodings touch nothing.
	for (const Case &c : {
	         Case{{VideoFormat::YV12, 4, 2}, {{8, 0, 8192}, {2, 127, 8192}, {2, 127, 8192}, {0, 0, 0}}},
	         Case{{VideoFormat::YV12, 320, 240}, {{76800, 0, 81920}, {19200, 127, 24576}, {19200, 127, 24576}}},
	         // 161 x 121 chroma samples: the last row and column are blank too.
	         Case{{VideoFormat::YV12, 321, 241}, {{77361, 0, 81920}, {19481, 127, 24576}, {19481, 127, 24576}}},
	         Case{{VideoFormat::YV12, 1, 1}, {{1, 0, 8192}, {1, 127, 8192}, {1, 127, 8192}}},
	         Case{{VideoFormat::RGB32, 3, 3}, {{9, 0, 8192}, {9, 0, 8192}, {9, 0, 8192}, {0, 0, 0}}},
	         // Room is made as for a write of no bytes.
	         Case{{VideoFormat::RGB32, 0, 0}, {{0, 0, 8192}, {0, 0, 8192}, {0, 0, 8192}, {0, 0, 0}}},
	         Case{{VideoFormat::Encoding(2), 4, 2}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
	         Case{{VideoFormat::Encoding(-1), 4, 2}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
	     }) {
		SCOPED_TRACE(std::to_string(c.format.encoding) + " " + std::to_string(c.format.width) + "x" +
		             std::to_string(c.format.height));
		vx::shared_ptr<VideoFrame> frame(new VideoFrame);
		c.format.ClearFrame(frame);
		ExpectPlanes(*frame, c.planes);
	}
}

TEST(VideoFormat, ClearFrameCountsRoomFromTheCursorAndLeavesTheRestOfThePlane) {
	vx::shared_ptr<VideoFrame> frame(new VideoFrame);
	vx::BinaryBlob &y = *frame->GetPlaneData(VideoFrame::Y);
	const std::vector<uint8_t> old(12, 0xEE);
	y.Write(old.data(), old.size());
	// Moves the cursor beyond the 12 bytes written but within the first block, so that room
	// counted from the cursor differs from room counted from the start.
	ASSERT_TRUE(y.SetCursor(8190));
	const VideoFormat format{VideoFormat::YV12, 4, 2};
	format.ClearFrame(frame);
	EXPECT_EQ(y.GetCursor(), 8190u);
	EXPECT_EQ(y.GetDataSize(), 12u);
	// 8190 + 8 is 8198, just over one block of 8192. The filling itself starts at byte 0, as the
	// next checks show.
	EXPECT_EQ(y.GetCapacity(), 16384u) << "8 bytes at the cursor 8190 need a second block";
	for (int b = 0; b < 8; ++b)
		EXPECT_EQ(y.GetData()[b], 0) << b;
	// The picture is only 8 bytes, so the last 4 of the 12 old bytes survive.
	for (int b = 8; b < 12; ++b)
		EXPECT_EQ(uint8_t(y.GetData()[b]), 0xEE) << b;
}

TEST(VideoFormat, ClearFrameOfAPlaneTooLargeForABlobLogsAndChangesNothing) {
	vx::test::RecordedLog log;
	vx::shared_ptr<VideoFrame> frame(new VideoFrame);
	const VideoFormat format{VideoFormat::RGB32, 70000, 70000};
	format.ClearFrame(frame);
	for (uint32_t plane = 0; plane < 4; ++plane)
		EXPECT_EQ(frame->GetPlaneData(plane)->GetCapacity(), 0u);
	const std::vector<std::string> lines = log.Take();
	// One line for each of the three colour planes: a refused plane does not end the loop over the
	// others, and the fourth is not tried.
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_EQ(lines[0], "error|ClearFrame: no room for a plane of 4900000000 bytes");
	// A null frame is ignored.
	format.ClearFrame(nullptr);
}

} // namespace

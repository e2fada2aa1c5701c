#include "engine/video/video_format.h"

#include "engine/foundation/log.h"
#include "engine/video/video_frame.h"

#include <cstring>

namespace vx {

namespace {

// Half of a picture side, rounded up: 321 pixels have 161 chroma samples.
uint32_t HalfRoundedUp(uint32_t side) { return side / 2 + side % 2; }

// Makes room for size bytes as a write at the plane's cursor would, then sets the first size
// bytes to value; the cursor and the data size stay.
void FillPlane(BinaryBlob &plane, uint64_t size, int value) {
	if (!plane.Grow(size)) {
		error(string::printf("ClearFrame: no room for a plane of %llu bytes", static_cast<unsigned long long>(size))
		          .c_str());
		return;
	}
	if (size)
		std::memset(plane.GetData(), value, size);
}

} // namespace

uint32_t VideoFormat::GetPlaneWidth(uint32_t plane) const {
	switch (encoding) {
	case RGB32: return plane <= 3 ? width : 0;
	case YV12: return plane == 0 ? width : plane <= 2 ? HalfRoundedUp(width) : 0;
	}
	return 0;
}

uint32_t VideoFormat::GetPlaneHeight(uint32_t plane) const {
	switch (encoding) {
	case RGB32: return plane <= 3 ? height : 0;
	case YV12: return plane == 0 ? height : plane <= 2 ? HalfRoundedUp(height) : 0;
	}
	return 0;
}

void VideoFormat::ClearFrame(VideoFrame *frame) const {
	if (!frame)
		return;
	switch (encoding) {
	case RGB32:
		for (uint32_t plane = 0; plane < 3; ++plane)
			FillPlane(*frame->GetPlaneData(plane), GetPlaneSize(plane), 0);
		break;
	case YV12:
		FillPlane(*frame->GetPlaneData(VideoFrame::Y), GetPlaneSize(VideoFrame::Y), 0);
		// 127, not 128: the blank chroma the engine has always shown.
		FillPlane(*frame->GetPlaneData(VideoFrame::U), GetPlaneSize(VideoFrame::U), 127);
		FillPlane(*frame->GetPlaneData(VideoFrame::V), GetPlaneSize(VideoFrame::V), 127);
		break;
	}
}

} // namespace vx

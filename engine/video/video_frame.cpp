#include "engine/video/video_frame.h"

namespace vx {

void VideoFrame::BeginPicture() { status.fetch_and(~kReadyBit); }

void VideoFrame::EndPicture() {
	uint64_t old = status.load();
	while (!status.compare_exchange_weak(old, old < kOneRequest ? old | kReadyBit : old)) {
	}
}

void VideoFrame::AddRequest() {
	uint64_t old = status.load();
	while (!status.compare_exchange_weak(old, (old + kOneRequest) & ~kReadyBit)) {
	}
}

void VideoFrame::EndRequest() {
	uint64_t old = status.load();
	for (;;) {
		// An answer without a pending request (never queued through AddRequest) only marks ready.
		const uint64_t requests = old >= kOneRequest ? (old >> 32) - 1 : 0;
		const uint64_t next = (requests << 32) | (requests == 0 ? kReadyBit : 0);
		if (status.compare_exchange_weak(old, next))
			return;
	}
}

} // namespace vx

#pragma once

#include "engine/foundation/binary_blob.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/time.h"

#include <atomic>
#include <cstdint>

namespace vx {

// One decoded picture: up to four byte planes, rows packed without gaps, and the time stamp of
// the compressed frame last read for it. A frame is reused from picture to picture, so plane
// storage only grows.
//
// The frame is ready when no picture is being made for it: a producer's GetFrame clears the flag
// while it writes the planes, and a frame handed to the decoding worker stays not ready until the
// last request queued for it has been answered. The planes must not be read while it is not ready.
class VideoFrame : public shared_object {
public:
	enum Plane : uint32_t { Y = 0, U = 1, V = 2, R = 0, G = 1, B = 2, A = 3 };
	static constexpr uint32_t kPlaneCount = 4;

	VideoFrame() = default;

	bool IsReady() const { return (status.load() & kReadyBit) != 0; }
	// The plane of that index; an index above 3 gives plane 0.
	BinaryBlob *GetPlaneData(uint32_t plane) { return &planes[plane < kPlaneCount ? plane : 0]; }
	const BinaryBlob *GetPlaneData(uint32_t plane) const { return &planes[plane < kPlaneCount ? plane : 0]; }
	time GetTimestamp() const { return timestamp; }
	void SetTimestamp(const time &value) { timestamp = value; }

	// A producer's GetFrame brackets its writes with these two: the frame is not ready in between,
	// and the end makes it ready only when no request for it is still waiting or running.
	void BeginPicture();
	void EndPicture();

	// Requests queued for this frame on the decoding worker and not yet answered.
	uint32_t GetPendingRequestCount() const { return uint32_t(status.load() >> 32); }
	// The worker's side: a request queued for the frame (not ready from now on), and a request
	// answered (ready again once it was the last).
	void AddRequest();
	void EndRequest();

private:
	// The ready flag and the count of pending requests share one atomic word, so that a request
	// ending on the worker and a new one queued meanwhile cannot leave the frame ready with a
	// request still pending.
	static constexpr uint64_t kReadyBit = 1;
	static constexpr uint64_t kOneRequest = uint64_t(1) << 32;

	std::atomic<uint64_t> status{0};
	time timestamp;
	BinaryBlob planes[kPlaneCount];
};

} // namespace vx

#pragma once

#include "engine/foundation/critical_section.h"
#include "engine/foundation/future.h"
#include "engine/foundation/shared_object.h"
#include "engine/video/video_format.h"
#include "engine/video/video_frame.h"

#include <cstdint>

namespace vx {

// A stream of decoded video pictures. An implementation holds its lock while it decodes, closes
// or is destroyed, so that a picture being made on the decoding worker finishes first, and a
// direct GetFrame and queued requests take turns.
class VideoData : public shared_object {
public:
	VideoData() = default;

	// Prepares decoding of pictures of that size and codec.
	virtual bool Open(uint32_t width, uint32_t height, uint32_t fourcc) = 0;
	// Stops decoding and releases the decoder.
	virtual void Close() = 0;
	virtual bool Seek(int position) = 0;
	// No more pictures.
	virtual bool IsEOF() const = 0;
	// Produces the next picture into the frame on the calling thread; true when it did. The frame is
	// not ready while it runs (VideoFrame::BeginPicture and EndPicture).
	virtual bool GetFrame(VideoFrame *frame) = 0;
	// The most decoding threads the implementation may use; the base ignores it.
	virtual void SetDecodingThreadCount(uint32_t count);

	// {RGB32, 0, 0} until Open has set it.
	VideoFormat GetFormat() const { return format; }

	// Queues GetFrame into the frame on the process's frame-decoding worker, which runs all
	// requests of all video data one at a time in queue order. The request holds this video data
	// and the frame until it is answered, so both must be held by counted references. The future
	// gives GetFrame's result, or false for a null frame and for requests that meet the worker
	// stopped.
	future<bool> GetFrameAsync(VideoFrame *frame);

protected:
	critical_section lock;
	VideoFormat format;
};

} // namespace vx

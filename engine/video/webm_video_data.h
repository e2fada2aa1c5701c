#pragma once

#include "engine/video/video_data.h"

#include <vpx/vpx_decoder.h>

#include <atomic>
#include <cstdint>
#include <memory>

namespace vx {

class WebMMovie;

// The pictures of a movie's VP8 or VP9 track, decoded with libvpx into YV12 frames: plane 0 the
// picture's Y, planes 1 and 2 its U and V of half size, odd sides rounded up.
class WebMVideoData : public VideoData {
public:
	explicit WebMVideoData(WebMMovie *movie);
	~WebMVideoData() override;

	bool Open(uint32_t width, uint32_t height, uint32_t fourcc) override;
	// Drops the movie and the decoder; waits for a picture being decoded.
	void Close() override;
	// A movie's pictures are sought through the movie: false.
	bool Seek(int position) override;
	// Neither was a compressed frame given to the decoder nor a picture had from it last time.
	bool IsEOF() const override;
	// Reads and decodes until a picture comes out, at most 8 compressed frames; at the end of the
	// track the decoder gives the pictures it still holds. False after Close, on a decoding error,
	// for a picture of another layout than 8-bit 4:2:0, and when no picture came.
	bool GetFrame(VideoFrame *frame) override;
	// Only before Open.
	void SetDecodingThreadCount(uint32_t count) override;

	static constexpr int kAttempts = 8;

private:
	bool CopyPicture(const vpx_image_t &image, VideoFrame *frame);

	vpx_codec_ctx_t decoder{};
	std::unique_ptr<uint8_t[]> buffer;
	// Read without the lock by IsEOF.
	std::atomic<bool> fed{false};
	std::atomic<bool> got_picture{false};
	uint64_t bytes = 0;
	uint64_t capacity = 0;
	bool frame_threading = false;
	uint32_t thread_count = 0;
	bool opened = false;
	// Told once per data: a picture layout that cannot be copied.
	bool layout_reported = false;
	WebMMovie *movie = nullptr;
};

} // namespace vx

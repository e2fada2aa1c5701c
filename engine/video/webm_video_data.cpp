/*
 * Pulls compressed frames from the movie, feeds them to libvpx and copies the picture that comes
 * out into the caller's planes. The thread count is set first, then Open, then GetFrame is called
 * until IsEOF. One lock guards the decoder during all of this, and the movie's WebM lock is taken
 * inside it. Close drops the movie pointer for good, so a closed object cannot be opened again.
 */
#include "engine/video/webm_video_data.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/foundation/processor.h"
#include "engine/video/library_movie_codecs.h"
#include "engine/video/vpx_decoder_table.h"
#include "engine/video/webm_movie.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

namespace vx {

WebMVideoData::WebMVideoData(WebMMovie *movie) : movie(movie) {}

WebMVideoData::~WebMVideoData() { Close(); }

bool WebMVideoData::Open(uint32_t width, uint32_t height, uint32_t fourcc) {
	std::lock_guard<critical_section> held(lock);
	if (!movie || !LoadMovieCodecs())
		return false;
	if (opened) {
		Codecs().vpx_codec_destroy(&decoder);
		opened = false;
	}
	format = {VideoFormat::YV12, width, height};
	// A fourcc without an entry falls back to the first decoder of the table.
	const VpxDecoderEntry *entry = FindVpxDecoderByFourcc(fourcc);
	if (!entry)
		entry = GetVpxDecoder(0);
	const vpx_codec_dec_cfg_t config = {thread_count, 0, 0};
	const vpx_codec_flags_t flags = frame_threading ? VPX_CODEC_USE_FRAME_THREADING : 0;
	decoder = vpx_codec_ctx_t{};
	if (Codecs().vpx_codec_dec_init_ver(&decoder, entry->interface(), &config, flags, VPX_DECODER_ABI_VERSION) !=
	    VPX_CODEC_OK) {
		// The message is read from the decoder context, so it is logged before the context is
		// destroyed.
		error(vx::format("Failed to initialize decoder: %1\n").arg(Codecs().vpx_codec_error(&decoder)).c_str());
		Codecs().vpx_codec_destroy(&decoder);
		return false;
	}
	debug(vx::format("Decoder name: %1\n").arg(Codecs().vpx_codec_iface_name(decoder.iface)).c_str());
	// Keeps IsEOF false until the first GetFrame has run.
	fed = true;
	got_picture = false;
	opened = true;
	return true;
}

void WebMVideoData::Close() {
	std::lock_guard<critical_section> held(lock);
	movie = nullptr;
	if (opened)
		Codecs().vpx_codec_destroy(&decoder);
	opened = false;
	fed = false;
	got_picture = false;
}

bool WebMVideoData::Seek(int) { return false; }

bool WebMVideoData::IsEOF() const { return !fed.load() && !got_picture.load(); }

void WebMVideoData::SetDecodingThreadCount(uint32_t count) {
	std::lock_guard<critical_section> held(lock);
	if (opened) {
		warn("WebMVideoData does not support changing the maximum number of decoding thread after initialization");
		return;
	}
	// The decoder makes the state of every thread it is allowed up front, so a count from a script
	// (up to 2^32 - 1) could ask for more memory than exists: no more threads than can run at once.
	thread_count = std::min(count, std::max(get_system_thread_count(), 1u));
	// 16 threads asked for on 8 processors become 8 and turn this on; a count of 0 or 1 leaves it
	// off.
	frame_threading = thread_count > 1;
}

bool WebMVideoData::GetFrame(VideoFrame *frame) {
	if (!frame)
		return false;
	frame->BeginPicture();
	bool result = false;
	{
		std::lock_guard<critical_section> held(lock);
		if (movie && opened) {
			got_picture = false;
			// A compressed frame need not give a picture at once, notably with frame threading, so
			// feeding goes on until one comes; the limit bounds the work of one call.
			for (int attempt = 0; attempt < kAttempts; ++attempt) {
				fed = false;
				// Starts from the frame's present time, which therefore stays when the movie
				// returns without setting one.
				time timestamp = frame->GetTimestamp();
				const int read = movie->ReadVideoFrame(buffer, bytes, capacity, timestamp);
				frame->SetTimestamp(timestamp);
				if (read != 0) {
					// Nothing more to give: the decoder hands out the pictures it still holds.
					Codecs().vpx_codec_decode(&decoder, nullptr, 0, nullptr, 0);
				} else {
					fed = true;
					// libvpx takes the size as an unsigned int, so a larger frame is refused, not
					// cut short. Leaving here keeps fed true: a frame that fails to decode does
					// not read as the end of the movie.
					if (bytes > UINT_MAX ||
					    Codecs().vpx_codec_decode(&decoder, buffer.get(), unsigned(bytes), nullptr, 0) != VPX_CODEC_OK)
						break;
				}
				vpx_codec_iter_t iterator = nullptr;
				const vpx_image_t *image = Codecs().vpx_codec_get_frame(&decoder, &iterator);
				if (!image)
					continue;
				// Set before the copy, so a picture that cannot be copied does not read as the end
				// either.
				got_picture = true;
				result = CopyPicture(*image, frame);
				break;
			}
		}
	}
	// Reached on success and failure alike, to pair with BeginPicture.
	frame->EndPicture();
	return result;
}

bool WebMVideoData::CopyPicture(const vpx_image_t &image, VideoFrame *frame) {
	if (image.fmt != VPX_IMG_FMT_I420 || image.bit_depth != 8) {
		if (!layout_reported)
			error(vx::format("WebMVideoData cannot copy pictures of layout %1: only 8-bit 4:2:0 is played")
			          .arg(int(image.fmt))
			          .c_str());
		layout_reported = true;
		return false;
	}
	const uint32_t width = image.d_w, height = image.d_h;
	const int planes[3] = {VPX_PLANE_Y, VPX_PLANE_U, VPX_PLANE_V};
	for (uint32_t p = 0; p < 3; ++p) {
		// A 5x3 picture has 15 bytes of Y and 3x2 = 6 bytes each of U and V.
		const uint32_t w = p == 0 ? width : (width + 1) / 2;
		const uint32_t h = p == 0 ? height : (height + 1) / 2;
		const uint64_t size = uint64_t(w) * h;
		BinaryBlob *blob = frame->GetPlaneData(p);
		blob->Reset();
		if (!blob->Grow(size))
			return false;
		uint8_t *out = reinterpret_cast<uint8_t *>(blob->GetData());
		const uint8_t *in = image.planes[planes[p]];
		const int stride = image.stride[planes[p]];
		// Rows in the decoder's image lie stride bytes apart, while the blob packs them: with a
		// width of 5 and a stride of 32, row 2 goes from offset 64 to offset 10.
		for (uint32_t y = 0; y < h; ++y)
			std::memcpy(out + uint64_t(y) * w, in + int64_t(y) * stride, w);
		blob->Commit(size);
	}
	return true;
}

} // namespace vx

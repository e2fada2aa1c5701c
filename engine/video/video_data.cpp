/*
 * Hands asynchronous picture requests to the frame decoding worker; the thread count is ignored.
 */
#include "engine/video/video_data.h"

#include "engine/video/frame_decoding_worker.h"

namespace vx {

void VideoData::SetDecodingThreadCount(uint32_t) {}

future<bool> VideoData::GetFrameAsync(VideoFrame *frame) { return GetFrameDecodingWorker().Queue(this, frame); }

} // namespace vx

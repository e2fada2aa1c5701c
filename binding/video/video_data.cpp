// The Lua class VideoData: a movie's stream of pictures, decoded into frames on the script's thread
// or on the frame-decoding worker. Its objects come from the movies that own them.
#include "binding/foundation/future_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/video/video_types.h"

namespace vx::binding {
namespace {

// The frame is taken by reference: decoding into no frame is refused with the argument's type
// error.
bool GetFrame(VideoData &data, VideoFrame &frame) { return data.GetFrame(&frame); }
future<bool> GetFrameAsync(VideoData &data, VideoFrame &frame) { return data.GetFrameAsync(&frame); }

using Frame = Spell<1, "vx::VideoFrame *">;

using VideoDataClass = Class<VideoData,
                             Method<"GetFormat", &VideoData::GetFormat>,
                             Method<"Seek", &VideoData::Seek, Defaults<0>>,
                             Method<"IsEOF", &VideoData::IsEOF>,
                             Method<"GetFrame", &GetFrame, Frame>,
                             Method<"GetFrameAsync", &GetFrameAsync, Frame>>;

} // namespace

ClassRecord &video_data_class = VideoDataClass::record;

} // namespace vx::binding

// The Lua class VideoFormat: the layout of a stream's pictures, a value owned by its box.
#include "binding/runtime/class_declaration.h"
#include "binding/video/video_types.h"

namespace vx::binding {
namespace {

// The frame is taken by reference: clearing no frame is refused with the argument's type error.
void ClearFrame(const VideoFormat &format, VideoFrame &frame) { format.ClearFrame(&frame); }

using Side = Spell<1, "uint32_t">;

using VideoFormatClass = Class<VideoFormat,
                               Constructors<Args<>>,
                               Attribute<"encoding", &VideoFormat::encoding>,
                               Attribute<"width", &VideoFormat::width, Side>,
                               Attribute<"height", &VideoFormat::height, Side>,
                               Method<"ClearFrame", &ClearFrame, Spell<1, "vx::VideoFrame *">>,
                               Constant<"RGB32", VideoFormat::RGB32>,
                               Constant<"YV12", VideoFormat::YV12>>;

} // namespace

ClassRecord &video_format_class = VideoFormatClass::record;

} // namespace vx::binding

// The Lua class VideoFrame: one decoded picture in up to four planes, reused from picture to
// picture, with its plane names as constants.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/userdata_box.h"
#include "binding/video/video_types.h"

namespace vx::binding {
namespace {

// A plane is a view into the frame: its box keeps the frame alive, so that a plane read from a
// frame nobody else holds stays valid.
Pushed PlaneOf(VideoFrame &frame, uint32_t plane, lua_State *L) {
	PushMemberReference(L, frame.GetPlaneData(plane), TypeOf<BinaryBlob>(), 1);
	return Pushed{1};
}

using VideoFrameClass = Class<VideoFrame,
                              Constructors<Args<>>,
                              Method<"IsReady", &VideoFrame::IsReady>,
                              Method<"GetPlaneData", &PlaneOf, Spell<1, "uint">>,
                              Method<"GetTimestamp", &VideoFrame::GetTimestamp>,
                              Constant<"Y", VideoFrame::Y>,
                              Constant<"U", VideoFrame::U>,
                              Constant<"V", VideoFrame::V>,
                              Constant<"R", VideoFrame::R>,
                              Constant<"G", VideoFrame::G>,
                              Constant<"B", VideoFrame::B>,
                              Constant<"A", VideoFrame::A>>;

} // namespace

ClassRecord &video_frame_class = VideoFrameClass::record;

} // namespace vx::binding

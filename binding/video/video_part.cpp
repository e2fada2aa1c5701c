// The video area's classes in the "vx" namespace table.
#include "binding/module_parts.h"
#include "binding/video/video_types.h"

namespace vx::binding {
namespace {

ClassRecord *const classes[] = {&video_data_class, &webm_movie_class, &video_format_class, &video_frame_class};

} // namespace

const NamespaceRecord video_part{.name = "vx", .classes = classes};

} // namespace vx::binding

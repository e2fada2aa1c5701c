/*
 * The template specializations tie four engine types to their C++ spelling and their Lua name.
 * Video data and frames also name shared_object as a base, while the format and the movie name
 * none. The class declarations in the sources build on these bindings.
 */
#pragma once

// The bound types of the video area: video data and its pictures' format, decoded frames, and WebM
// movies.

#include "binding/foundation/foundation_types.h"
#include "binding/io/io_types.h"
#include "binding/mixer/mixer_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "engine/video/video_data.h"
#include "engine/video/video_format.h"
#include "engine/video/video_frame.h"
#include "engine/video/webm_movie.h"

template <>
struct vx::binding::Bound<vx::VideoData> : BoundAs<vx::VideoData, "vx::VideoData", "VideoData", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::VideoFrame> : BoundAs<vx::VideoFrame, "vx::VideoFrame", "VideoFrame", vx::shared_object> {
};
template <> struct vx::binding::Bound<vx::VideoFormat> : BoundAs<vx::VideoFormat, "vx::VideoFormat", "VideoFormat"> {};
template <> struct vx::binding::Bound<vx::WebMMovie> : BoundAs<vx::WebMMovie, "vx::WebMMovie", "WebMMovie"> {};

template <> struct vx::binding::TypeName<vx::VideoFormat::Encoding> : Named<"vx::VideoFormat::Encoding"> {};

namespace vx::binding {

// Each reference is defined in its class's own source, next to the Class that makes the record,
// and video_part.cpp lists the four addresses for the "vx" table.
extern ClassRecord &video_data_class;
extern ClassRecord &video_frame_class;
extern ClassRecord &video_format_class;
extern ClassRecord &webm_movie_class;

} // namespace vx::binding

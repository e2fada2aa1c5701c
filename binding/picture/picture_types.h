/*
 * Ties the engine's picture types to the names the binding uses for them: TypeName gives each enum
 * its text, and Bound gives each class its qualified and its short name. These are template
 * specialisations, so a file that binds one of the types must include this header before the first
 * use that would instantiate the general template. The references at the end let picture_part.cpp
 * list classes that are defined in other source files.
 */
#pragma once

// The bound types of the picture area: pictures, their files and hashes, and the font engine.

#include "binding/foundation/foundation_types.h"
#include "binding/math/math_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "engine/picture/font_engine.h"
#include "engine/picture/picture.h"
#include "engine/picture/picture_avg_hash.h"
#include "engine/picture/picture_io.h"

template <> struct vx::binding::TypeName<vx::Picture::Format> : Named<"vx::Picture::Format"> {};
template <> struct vx::binding::TypeName<vx::Picture::Filter> : Named<"vx::Picture::Filter"> {};
template <> struct vx::binding::TypeName<vx::Picture::BrushMode> : Named<"vx::Picture::BrushMode"> {};
template <> struct vx::binding::TypeName<vx::Picture::PenMode> : Named<"vx::Picture::PenMode"> {};
template <> struct vx::binding::TypeName<vx::Picture::PenCap> : Named<"vx::Picture::PenCap"> {};
template <> struct vx::binding::TypeName<vx::Picture::LineJoin> : Named<"vx::Picture::LineJoin"> {};
template <> struct vx::binding::TypeName<vx::Picture::InnerJoin> : Named<"vx::Picture::InnerJoin"> {};

// Picture and FontEngine also name vx::shared_object, which the other three classes leave out.
template <>
struct vx::binding::Bound<vx::Picture> : BoundAs<vx::Picture, "vx::Picture", "Picture", vx::shared_object> {};
template <> struct vx::binding::Bound<vx::PictureIO> : BoundAs<vx::PictureIO, "vx::PictureIO", "PictureIO"> {};
template <>
struct vx::binding::Bound<vx::PictureAvgHash> : BoundAs<vx::PictureAvgHash, "vx::PictureAvgHash", "PictureAvgHash"> {};
template <>
struct vx::binding::Bound<vx::FontEngine> : BoundAs<vx::FontEngine, "vx::FontEngine", "FontEngine", vx::shared_object> {
};
template <> struct vx::binding::Bound<vx::GlyphInfo> : BoundAs<vx::GlyphInfo, "vx::GlyphInfo", "GlyphInfo"> {};

namespace vx::binding {

// Each reference is defined once, beside its class's method list, as picture_io.cpp does.
extern ClassRecord &picture_class;
extern ClassRecord &picture_io_class;
extern ClassRecord &picture_avg_hash_class;
extern ClassRecord &font_engine_class;
extern ClassRecord &glyph_info_class;

} // namespace vx::binding

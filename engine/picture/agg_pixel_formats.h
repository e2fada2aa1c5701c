/*
 * Maps a picture format, at compile time, to the AGG class that reads, writes and blends its
 * pixels. The aliases fix the row type and channel layout, the macro lines add colour type and
 * channel order, and AGGRenderer picks the result up through AGGPixelFormatOf. The pixel size must
 * equal Picture::GetBytesPerPixel, which AGGRenderer's constructor asserts.
 */
#pragma once

#include "engine/picture/blenders16.h"
#include "engine/picture/picture.h"

#include "engine/picture/agg_colors.h"
#include <agg_pixfmt_gray.h>
#include <agg_pixfmt_rgb.h>
#include <agg_pixfmt_rgb_packed.h>
#include <agg_pixfmt_rgba.h>

namespace vx {

// The AGG pixel format of each picture format, all over the picture's rows.
template <Picture::Format F> struct AGGPixelFormat;

namespace agg_pixel_formats {
using Rows = agg::row_accessor<unsigned char>;
template <class Color> using Gray = agg::pixfmt_alpha_blend_gray<agg::blender_gray<Color>, Rows, 1, 0>;
// The step of 3 counts channels, not bytes: a pixel takes 3 bytes with 8-bit channels and 12 with
// floats.
template <class Color, class Order> using RGB = agg::pixfmt_alpha_blend_rgb<agg::blender_rgb<Color, Order>, Rows, 3, 0>;
// The blitter's kIsStraightRGBA8 matches what this alias yields for 8-bit colours, so a blender
// put in here must still agree with BlendStraightAlphaRow.
template <class Color, class Order> using RGBA = agg::pixfmt_alpha_blend_rgba<agg::blender_rgba<Color, Order>, Rows>;
// 16-bit channels blend through blend16, whose arithmetic does not overflow.
template <class Order> using RGB16 = agg::pixfmt_alpha_blend_rgb<blend16::BlenderRGB<Order>, Rows, 3, 0>;
template <class Order> using RGBA16 = agg::pixfmt_alpha_blend_rgba<blend16::BlenderRGBA<Order>, Rows>;
} // namespace agg_pixel_formats

// Variadic because the preprocessor splits arguments at commas inside angle brackets: a colour
// type and an order arrive as two pieces, and __VA_ARGS__ joins them again.
#define VX_AGG_PIXEL_FORMAT(format, ...)                                                                               \
	template <> struct AGGPixelFormat<Picture::format> { using type = __VA_ARGS__; }

VX_AGG_PIXEL_FORMAT(Gray8, agg_pixel_formats::Gray<agg::gray8T<agg::linear>>);
VX_AGG_PIXEL_FORMAT(Gray16, agg::pixfmt_alpha_blend_gray<blend16::BlenderGray, agg_pixel_formats::Rows, 1, 0>);
VX_AGG_PIXEL_FORMAT(GrayF, agg_pixel_formats::Gray<agg::gray32>);
// The packed formats trade in 8-bit colours but keep fewer bits, so a 555 red of 255 reads back as
// 248.
VX_AGG_PIXEL_FORMAT(RGB555, agg::pixfmt_alpha_blend_rgb_packed<agg::blender_rgb555, agg_pixel_formats::Rows>);
VX_AGG_PIXEL_FORMAT(RGB565, agg::pixfmt_alpha_blend_rgb_packed<agg::blender_rgb565, agg_pixel_formats::Rows>);
VX_AGG_PIXEL_FORMAT(RGB8, agg_pixel_formats::RGB<agg::rgba8T<agg::linear>, agg::order_rgb>);
VX_AGG_PIXEL_FORMAT(BGR8, agg_pixel_formats::RGB<agg::rgba8T<agg::linear>, agg::order_bgr>);
VX_AGG_PIXEL_FORMAT(RGBA8, agg_pixel_formats::RGBA<agg::rgba8T<agg::linear>, agg::order_rgba>);
VX_AGG_PIXEL_FORMAT(BGRA8, agg_pixel_formats::RGBA<agg::rgba8T<agg::linear>, agg::order_bgra>);
// The order gives each channel's index in the pixel: alpha is 0 here and 3 in BGRA8.
// BlitByWholePixels passes that index on.
VX_AGG_PIXEL_FORMAT(ARGB8, agg_pixel_formats::RGBA<agg::rgba8T<agg::linear>, agg::order_argb>);
VX_AGG_PIXEL_FORMAT(ABGR8, agg_pixel_formats::RGBA<agg::rgba8T<agg::linear>, agg::order_abgr>);
VX_AGG_PIXEL_FORMAT(RGB16, agg_pixel_formats::RGB16<agg::order_rgb>);
VX_AGG_PIXEL_FORMAT(BGR16, agg_pixel_formats::RGB16<agg::order_bgr>);
VX_AGG_PIXEL_FORMAT(RGBA16, agg_pixel_formats::RGBA16<agg::order_rgba>);
VX_AGG_PIXEL_FORMAT(BGRA16, agg_pixel_formats::RGBA16<agg::order_bgra>);
VX_AGG_PIXEL_FORMAT(ARGB16, agg_pixel_formats::RGBA16<agg::order_argb>);
VX_AGG_PIXEL_FORMAT(ABGR16, agg_pixel_formats::RGBA16<agg::order_abgr>);
VX_AGG_PIXEL_FORMAT(RGBF, agg_pixel_formats::RGB<agg::rgba32, agg::order_rgb>);
VX_AGG_PIXEL_FORMAT(BGRF, agg_pixel_formats::RGB<agg::rgba32, agg::order_bgr>);
VX_AGG_PIXEL_FORMAT(RGBAF, agg_pixel_formats::RGBA<agg::rgba32, agg::order_rgba>);
VX_AGG_PIXEL_FORMAT(BGRAF, agg_pixel_formats::RGBA<agg::rgba32, agg::order_bgra>);
VX_AGG_PIXEL_FORMAT(ARGBF, agg_pixel_formats::RGBA<agg::rgba32, agg::order_argb>);
VX_AGG_PIXEL_FORMAT(ABGRF, agg_pixel_formats::RGBA<agg::rgba32, agg::order_abgr>);

#undef VX_AGG_PIXEL_FORMAT

template <Picture::Format F> using AGGPixelFormatOf = typename AGGPixelFormat<F>::type;

} // namespace vx

#pragma once

#include "engine/picture/agg_colors.h"
#include <agg_pixfmt_gray.h>
#include <agg_pixfmt_rgb.h>
#include <agg_pixfmt_rgba.h>

#include <cstdint>

// AGG's blenders for 16-bit channels with AGG's own formulas, computed wide enough. AGG's
// rgba16 and gray16 multiply two 16-bit values in int (multiply, lerp, prelerp), which overflows
// (undefined behaviour) once the product passes 2^31: half-transparent white onto black already
// does. Everything else (reading, writing, the opaque and transparent shortcuts) is AGG's.
namespace vx::blend16 {

using value_type = agg::int16u;

inline value_type Multiply(uint32_t a, uint32_t b) {
	const uint32_t t = a * b + 0x8000u;
	return value_type(((t >> 16) + t) >> 16);
}
inline value_type MultCover(value_type a, agg::cover_type cover) { return Multiply(a, (uint32_t(cover) << 8) | cover); }
inline value_type Lerp(value_type p, value_type q, value_type a) {
	const int64_t t = int64_t(int32_t(q) - int32_t(p)) * a + 0x8000 - (p > q);
	return value_type(p + (((t >> 16) + t) >> 16));
}
inline value_type Prelerp(value_type p, value_type q, value_type a) { return value_type(p + q - Multiply(p, a)); }

// Over AGG's blender for the same order (whose reading and writing stay), with alpha stored
// when the pixel has it.
template <class AGGBlender, bool StoresAlpha> struct BlenderRGBOf : AGGBlender {
	using Order = typename AGGBlender::order_type;
	static void blend_pix(value_type *p, value_type cr, value_type cg, value_type cb, value_type alpha,
	                      agg::cover_type cover) {
		blend_pix(p, cr, cg, cb, MultCover(alpha, cover));
	}
	static void blend_pix(value_type *p, value_type cr, value_type cg, value_type cb, value_type alpha) {
		p[Order::R] = Lerp(p[Order::R], cr, alpha);
		p[Order::G] = Lerp(p[Order::G], cg, alpha);
		p[Order::B] = Lerp(p[Order::B], cb, alpha);
		if constexpr (StoresAlpha)
			p[Order::A] = Prelerp(p[Order::A], alpha, alpha);
	}
};
template <class Order> using BlenderRGB = BlenderRGBOf<agg::blender_rgb<agg::rgba16, Order>, false>;
template <class Order> using BlenderRGBA = BlenderRGBOf<agg::blender_rgba<agg::rgba16, Order>, true>;

struct BlenderGray : agg::blender_gray<agg::gray16> {
	static void blend_pix(value_type *p, value_type cv, value_type alpha, agg::cover_type cover) {
		blend_pix(p, cv, MultCover(alpha, cover));
	}
	static void blend_pix(value_type *p, value_type cv, value_type alpha) { *p = Lerp(*p, cv, alpha); }
};

} // namespace vx::blend16

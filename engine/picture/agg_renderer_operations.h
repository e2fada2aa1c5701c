#pragma once

// The bodies of AGGRenderer, included only by the files that instantiate it.

#include "engine/picture/agg_renderer.h"
#include "engine/picture/color_channels.h"

#include <algorithm>
#include <cstring>

namespace vx {

template <Picture::Format F>
AGGRenderer<F>::AGGRenderer(Picture &picture)
    : IAGGRenderer(picture), pixel_format(rows), base_renderer(pixel_format), solid_renderer(base_renderer) {
	static_assert(unsigned(PixelFormat::pix_width) == Picture::GetBytesPerPixel(F));
}

template <Picture::Format F> void AGGRenderer<F>::ClearClipping() { base_renderer.reset_clipping(true); }

template <Picture::Format F> bool AGGRenderer<F>::SetClipping(int x1, int y1, int x2, int y2) {
	return base_renderer.clip_box(x1, y1, x2, y2);
}

template <Picture::Format F> void AGGRenderer<F>::Clear(float r, float g, float b, float a) {
	if (pixel_format.width() == 0 || pixel_format.height() == 0)
		return;
	base_renderer.clear(color_channels::FromComponents<ColorType>(r, g, b, a));
}

namespace agg_renderer_detail {
template <Picture::Format F>
constexpr bool kStoresAlpha = (F >= Picture::RGBA8 && F <= Picture::ABGR8) ||
                              (F >= Picture::RGBA16 && F <= Picture::ABGR16) ||
                              (F >= Picture::RGBAF && F <= Picture::ABGRF);

// The stored colours are floats widened to double, so narrowing them back is exact.
template <class ColorType> ColorType Converted(const agg::rgba &c) {
	return color_channels::FromComponents<ColorType>(float(c.r), float(c.g), float(c.b), float(c.a));
}
} // namespace agg_renderer_detail

template <Picture::Format F> Vector4 AGGRenderer<F>::GetPixel(int x, int y) const {
	if (!base_renderer.inbox(x, y))
		return {0, 0, 0, 0};
	Vector4 c = color_channels::ToComponents(pixel_format.pixel(x, y));
	if constexpr (!agg_renderer_detail::kStoresAlpha<F>)
		c.w = 1;
	return c;
}

template <Picture::Format F> void AGGRenderer<F>::PutPixel(int x, int y, float r, float g, float b, float a) {
	base_renderer.copy_pixel(x, y, color_channels::FromComponents<ColorType>(r, g, b, a));
}

template <Picture::Format F> void AGGRenderer<F>::BlendPixel(int x, int y, float r, float g, float b, float a) {
	base_renderer.blend_pixel(x, y, color_channels::FromComponents<ColorType>(r, g, b, a), agg::cover_full);
}

// Swapping the stored bytes of two pixels gives exactly what reading each through the pixel
// format and writing it back gives, except that the packed 555 write sets the alpha bit: that
// format sets it on every moved pixel afterwards. Rows are swapped whole, which moves the same
// pairs as the column walk.
template <Picture::Format F> void AGGRenderer<F>::Flip(bool horizontal, bool vertical) {
	constexpr unsigned size = PixelFormat::pix_width;
	const unsigned width = pixel_format.width(), height = pixel_format.height();
	if (width == 0 || height == 0)
		return;
	const auto set_alpha_bits = [](uint8_t *pixel, unsigned count) {
		for (unsigned i = 0; i < count; ++i, pixel += 2) {
			uint16_t word;
			std::memcpy(&word, pixel, 2);
			word |= 0x8000;
			std::memcpy(pixel, &word, 2);
		}
	};

	if (horizontal && width > 1) {
		for (unsigned y = 0; y < height; ++y) {
			uint8_t *left = pixel_format.row_ptr(int(y));
			uint8_t *right = left + size_t(width - 1) * size;
			for (unsigned x = 0; x < width / 2; ++x, left += size, right -= size) {
				uint8_t held[size];
				std::memcpy(held, left, size);
				std::memcpy(left, right, size);
				std::memcpy(right, held, size);
				if constexpr (F == Picture::RGB555) {
					set_alpha_bits(left, 1);
					set_alpha_bits(right, 1);
				}
			}
		}
	}
	if (vertical) {
		const size_t row_bytes = size_t(width) * size;
		for (unsigned y = 0; y < height / 2; ++y) {
			uint8_t *top = pixel_format.row_ptr(int(y));
			uint8_t *bottom = pixel_format.row_ptr(int(height - 1 - y));
			std::swap_ranges(top, top + row_bytes, bottom);
			if constexpr (F == Picture::RGB555) {
				set_alpha_bits(top, width);
				set_alpha_bits(bottom, width);
			}
		}
	}
}

} // namespace vx

#include "engine/picture/agg_renderer_blitting.h"
#include "engine/picture/agg_renderer_comparison.h"
#include "engine/picture/agg_renderer_drawing.h"

#define VX_INSTANTIATE_AGG_RENDERER(format) template class vx::AGGRenderer<vx::Picture::format>

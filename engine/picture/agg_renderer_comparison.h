#pragma once

// The comparison body of AGGRenderer, included only by agg_renderer_operations.h.

#include "engine/picture/agg_renderer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vx {

namespace agg_renderer_detail {

// Colour distance of two pixels, squared: integer channels in their own units (exact in 64
// bits), float channels as stored.
template <class Color> auto SquaredDistance(const Color &p, const Color &q) {
	using V = typename Color::value_type;
	using Wide = std::conditional_t<std::is_floating_point_v<V>, double, int64_t>;
	const auto square = [](Wide d) { return d * d; };
	if constexpr (requires { p.v; })
		return square(Wide(p.v) - Wide(q.v)) + square(Wide(p.a) - Wide(q.a));
	else
		return square(Wide(p.r) - Wide(q.r)) + square(Wide(p.g) - Wide(q.g)) + square(Wide(p.b) - Wide(q.b)) +
		       square(Wide(p.a) - Wide(q.a));
}

// The threshold in channel units, truncated toward zero and kept where its square stays exact
// (no distance comes near 2^20 units), then squared.
inline int64_t SquaredIntegerThreshold(float threshold, float scale) {
	const float t = threshold * scale;
	constexpr float kMax = 1048576.0f;
	const int64_t units = std::isnan(t) ? 0 : int64_t(std::fmin(std::fabs(t), kMax));
	return units * units;
}

} // namespace agg_renderer_detail

template <Picture::Format F> bool AGGRenderer<F>::Compare(const IAGGRenderer &other_renderer, float threshold) const {
	const auto *other = dynamic_cast<const AGGRenderer<F> *>(&other_renderer);
	if (!other)
		return false;
	const unsigned width = pixel_format.width(), height = pixel_format.height();
	if (other->pixel_format.width() != width || other->pixel_format.height() != height)
		return false;
	using V = typename ColorType::value_type;
	constexpr unsigned size = PixelFormat::pix_width;
	const size_t row_bytes = size_t(width) * size;
	// Identical bytes are at distance 0 (and agree even when they hold a NaN), so equal rows
	// need no per-pixel work.
	const auto same_bytes = [&](int x, int y, size_t count) {
		return std::memcmp(pixel_format.pix_ptr(x, y), other->pixel_format.pix_ptr(x, y), count) == 0;
	};
	if constexpr (std::is_floating_point_v<V>) {
		const double limit = double(threshold) * double(threshold);
		for (unsigned y = 0; y < height; ++y) {
			if (same_bytes(0, int(y), row_bytes))
				continue;
			for (unsigned x = 0; x < width; ++x)
				if (!same_bytes(int(x), int(y), size) &&
				    !(agg_renderer_detail::SquaredDistance(pixel_format.pixel(int(x), int(y)),
				                                           other->pixel_format.pixel(int(x), int(y))) <= limit))
					return false;
		}
	} else {
		const int64_t limit =
		    agg_renderer_detail::SquaredIntegerThreshold(threshold, sizeof(V) == 1 ? 256.0f : 65536.0f);
		for (unsigned y = 0; y < height; ++y) {
			if (same_bytes(0, int(y), row_bytes))
				continue;
			for (unsigned x = 0; x < width; ++x)
				if (agg_renderer_detail::SquaredDistance(pixel_format.pixel(int(x), int(y)),
				                                         other->pixel_format.pixel(int(x), int(y))) > limit)
					return false;
		}
	}
	return true;
}

} // namespace vx

#pragma once

// One row of 8-bit four-channel pixels blended with straight alpha over another, byte for byte as
// AGG's non-premultiplied RGBA blender at full cover: each colour channel moves from the
// destination towards the source by the source alpha (AGG's lerp), the alpha becomes
// a + d - a * d. Without branches: a lerp by 0 keeps the destination and a lerp by 255 gives the
// source, so transparent and opaque pixels come out as AGG's skip and copy leave them.
//
// AGG's lerp(p, q, a), with t = (q - p) * a + 128 - (p > q), is p + (((t >> 8) + t) >> 8). With
// x = |q - p| * a + 128 and r = (x + (x >> 8)) >> 8 it equals p + r when q >= p and p - r when
// q < p, and the alpha's product ((t >> 8) + t) >> 8 is the same r with |q - p| replaced by d:
// every step fits 16 unsigned bits, so eight channels go through one SSE2 register.

#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vx {

namespace straight_alpha_detail {

inline uint8_t Scaled(uint32_t x, uint32_t a) {
	const uint32_t t = x * a + 128;
	return uint8_t((t + (t >> 8)) >> 8);
}

} // namespace straight_alpha_detail

// alpha is the byte index of the alpha channel inside a pixel (0 to 3).
template <unsigned alpha> void BlendStraightAlphaRow(uint8_t *d, const uint8_t *s, size_t pixels) {
	static_assert(alpha < 4);
	size_t i = 0;
#ifdef __SSE2__
	const __m128i alpha_bytes = _mm_set1_epi32(int32_t(0xFFu << (8 * alpha)));
	const __m128i low_bytes = _mm_set1_epi16(0x00FF);
	const __m128i round = _mm_set1_epi16(128);
	const __m128i zero = _mm_setzero_si128();
	// x * a + 128, then (t + (t >> 8)) >> 8, on the even and the odd bytes of the register.
	auto scaled = [&](__m128i x, __m128i a) {
		const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, a), round);
		return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
	};
	for (; i + 4 <= pixels; i += 4) {
		const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 4 * i));
		const __m128i p = _mm_loadu_si128(reinterpret_cast<__m128i *>(d + 4 * i));
		// The source alpha in every byte of its pixel.
		__m128i a = _mm_srli_epi32(_mm_and_si128(q, alpha_bytes), 8 * alpha);
		a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
		a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
		const __m128i rising = _mm_subs_epu8(q, p), falling = _mm_subs_epu8(p, q);
		// |q - p| for the colours, the destination's own alpha for the alpha.
		const __m128i x =
		    _mm_or_si128(_mm_andnot_si128(alpha_bytes, _mm_or_si128(rising, falling)), _mm_and_si128(alpha_bytes, p));
		const __m128i r_even = scaled(_mm_and_si128(x, low_bytes), _mm_and_si128(a, low_bytes));
		const __m128i r_odd = scaled(_mm_srli_epi16(x, 8), _mm_srli_epi16(a, 8));
		const __m128i r = _mm_or_si128(r_even, _mm_slli_epi16(r_odd, 8));
		// Subtract r where the colour falls and from the alpha, add it elsewhere: p + (r ^ s) - s
		// with s all ones subtracts. The alpha gets a added back.
		const __m128i down =
		    _mm_or_si128(_mm_andnot_si128(_mm_cmpeq_epi8(falling, zero), _mm_set1_epi8(-1)), alpha_bytes);
		__m128i out = _mm_sub_epi8(_mm_add_epi8(p, _mm_xor_si128(r, down)), down);
		out = _mm_add_epi8(out, _mm_and_si128(a, alpha_bytes));
		_mm_storeu_si128(reinterpret_cast<__m128i *>(d + 4 * i), out);
	}
#endif
	using straight_alpha_detail::Scaled;
	for (; i < pixels; ++i) {
		uint8_t *pd = d + 4 * i;
		const uint8_t *ps = s + 4 * i;
		const uint32_t a = ps[alpha];
		for (unsigned c = 0; c < 4; ++c) {
			const uint32_t p = pd[c], q = ps[c];
			if (c == alpha)
				pd[c] = uint8_t(p + a - Scaled(p, a));
			else
				pd[c] = uint8_t(q >= p ? p + Scaled(q - p, a) : p - Scaled(p - q, a));
		}
	}
}

} // namespace vx

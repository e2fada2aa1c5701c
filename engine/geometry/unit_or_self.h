#pragma once

#include "engine/math/vector3.h"

#include <cstdint>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace vx::core {

// v divided by its length; a zero vector stays as it is.
inline Vector3 UnitOrSelf(const Vector3 &v) {
	float length = v.Len();
	return length != 0.f ? v / length : v;
}

#if defined(__SSE2__)
// What UnitOrSelf multiplies each coordinate by, for four lengths: 1 / length, or 1 for a zero
// length (x * 1 is x). The square roots, divisions and products are correctly rounded lane by
// lane, so each result is that of the scalar call to the bit.
inline __m128 InverseOrOne(__m128 length) {
	const __m128 one = _mm_set1_ps(1.f), zero = _mm_cmpeq_ps(length, _mm_setzero_ps());
	return _mm_or_ps(_mm_and_ps(zero, one), _mm_andnot_ps(zero, _mm_div_ps(one, length)));
}
#endif

// UnitOrSelf on each of n vectors in place, four at a time where the processor allows.
inline void UnitOrSelfEach(Vector3 *v, uint32_t n) {
	static_assert(sizeof(Vector3) == 12, "Vector3s are packed coordinates");
	uint32_t i = 0;
#if defined(__SSE2__)
	// Four vectors are three registers: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3. Their squares are
	// gathered per coordinate for the lengths (sums in the scalar order), and each inverse is
	// spread back over its vector's coordinates where they lie.
	for (; i + 4 <= n; i += 4) {
		float *p = &v[i].x;
		const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4), c = _mm_loadu_ps(p + 8);
		const __m128 a2 = _mm_mul_ps(a, a), b2 = _mm_mul_ps(b, b), c2 = _mm_mul_ps(c, c);
		const __m128 x = _mm_shuffle_ps(a2, _mm_shuffle_ps(b2, c2, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 3, 0));
		const __m128 y = _mm_shuffle_ps(_mm_shuffle_ps(a2, b2, _MM_SHUFFLE(0, 0, 1, 1)),
		                                _mm_shuffle_ps(b2, c2, _MM_SHUFFLE(2, 2, 3, 3)), _MM_SHUFFLE(2, 0, 2, 0));
		const __m128 z = _mm_shuffle_ps(_mm_shuffle_ps(a2, b2, _MM_SHUFFLE(1, 1, 2, 2)),
		                                _mm_shuffle_ps(c2, c2, _MM_SHUFFLE(3, 0, 3, 0)), _MM_SHUFFLE(1, 0, 2, 0));
		const __m128 inverse = InverseOrOne(_mm_sqrt_ps(_mm_add_ps(_mm_add_ps(x, y), z)));
		_mm_storeu_ps(p, _mm_mul_ps(a, _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(1, 0, 0, 0))));
		_mm_storeu_ps(p + 4, _mm_mul_ps(b, _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(2, 2, 1, 1))));
		_mm_storeu_ps(p + 8, _mm_mul_ps(c, _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(3, 3, 3, 2))));
	}
#endif
	for (; i < n; ++i)
		v[i] = UnitOrSelf(v[i]);
}

} // namespace vx::core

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
// Four packed vectors (48 bytes: x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3) as one register per
// coordinate, and back.
struct FourVectors {
	__m128 x, y, z;

	static FourVectors Load(const float *p) {
		return Gather(_mm_loadu_ps(p), _mm_loadu_ps(p + 4), _mm_loadu_ps(p + 8));
	}

	static FourVectors Gather(__m128 a, __m128 b, __m128 c) {
		const __m128 b2c1 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2));
		const __m128 a1b0 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1));
		const __m128 b3c2 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3));
		const __m128 a2b1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2));
		const __m128 c0c3 = _mm_shuffle_ps(c, c, _MM_SHUFFLE(3, 0, 3, 0));
		return {_mm_shuffle_ps(a, b2c1, _MM_SHUFFLE(2, 0, 3, 0)), _mm_shuffle_ps(a1b0, b3c2, _MM_SHUFFLE(2, 0, 2, 0)),
		        _mm_shuffle_ps(a2b1, c0c3, _MM_SHUFFLE(1, 0, 2, 0))};
	}

	void Store(float *p) const {
		const __m128 x0y0 = _mm_shuffle_ps(x, y, _MM_SHUFFLE(0, 0, 0, 0));
		const __m128 z0x1 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(1, 1, 0, 0));
		const __m128 y1z1 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(1, 1, 1, 1));
		const __m128 x2y2 = _mm_shuffle_ps(x, y, _MM_SHUFFLE(2, 2, 2, 2));
		const __m128 z2x3 = _mm_shuffle_ps(z, x, _MM_SHUFFLE(3, 3, 2, 2));
		const __m128 y3z3 = _mm_shuffle_ps(y, z, _MM_SHUFFLE(3, 3, 3, 3));
		_mm_storeu_ps(p, _mm_shuffle_ps(x0y0, z0x1, _MM_SHUFFLE(2, 0, 2, 0)));
		_mm_storeu_ps(p + 4, _mm_shuffle_ps(y1z1, x2y2, _MM_SHUFFLE(2, 0, 2, 0)));
		_mm_storeu_ps(p + 8, _mm_shuffle_ps(z2x3, y3z3, _MM_SHUFFLE(2, 0, 2, 0)));
	}

	// UnitOrSelf on each vector, lane by lane: the same correctly rounded square root, division
	// and products in the same order, so each result is that of the scalar call to the bit. Gives
	// the lengths.
	__m128 UnitOrSelf() {
		const __m128 length = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
		// NaN lengths compare unequal to zero, as in the scalar test.
		const __m128 nonzero = _mm_cmpneq_ps(length, _mm_setzero_ps());
		const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.f), length);
		x = Select(nonzero, _mm_mul_ps(x, inverse), x);
		y = Select(nonzero, _mm_mul_ps(y, inverse), y);
		z = Select(nonzero, _mm_mul_ps(z, inverse), z);
		return length;
	}

	static __m128 Select(__m128 mask, __m128 yes, __m128 no) {
		return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
	}
};
static_assert(sizeof(Vector3) == 12, "Vector3s are packed coordinates");
#endif

// UnitOrSelf on each of n vectors in place, four at a time where the processor allows.
inline void UnitOrSelfEach(Vector3 *v, uint32_t n) {
	uint32_t i = 0;
#if defined(__SSE2__)
	// The squares are gathered per coordinate for the lengths; each inverse is spread back over
	// its vector's coordinates where they lie, and is 1 for a zero length (x * 1 is x).
	const __m128 one = _mm_set1_ps(1.f);
	for (; i + 4 <= n; i += 4) {
		float *p = &v[i].x;
		const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4), c = _mm_loadu_ps(p + 8);
		const FourVectors squares = FourVectors::Gather(_mm_mul_ps(a, a), _mm_mul_ps(b, b), _mm_mul_ps(c, c));
		const __m128 length = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(squares.x, squares.y), squares.z));
		const __m128 zero = _mm_cmpeq_ps(length, _mm_setzero_ps());
		const __m128 inverse = FourVectors::Select(zero, one, _mm_div_ps(one, length));
		_mm_storeu_ps(p, _mm_mul_ps(a, _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(1, 0, 0, 0))));
		_mm_storeu_ps(p + 4, _mm_mul_ps(b, _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(2, 2, 1, 1))));
		_mm_storeu_ps(p + 8, _mm_mul_ps(c, _mm_shuffle_ps(inverse, inverse, _MM_SHUFFLE(3, 3, 3, 2))));
	}
#endif
	for (; i < n; ++i)
		v[i] = UnitOrSelf(v[i]);
}

} // namespace vx::core

/*
 * Helpers that compare vectors, quaternions and matrices bit for bit, exactly or within a
 * tolerance. The EXPECT macros carry on after a failure, so one call reports each differing
 * component; the reported location is in this header, so a SCOPED_TRACE in the caller helps to
 * tell which case failed.
 */
#pragma once

// Shared checks for the math value-type tests.

#include "engine/foundation/array.h"
#include "engine/math/matrix3.h"
#include "engine/math/matrix4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vx::test {

// values must hold at least n floats. A smaller n than the source has gives arrays of a
// deliberately wrong length.
inline array<float> Floats(const float *values, uint32_t n) {
	array<float> a;
	a.resize(n);
	for (uint32_t i = 0; i < n; ++i)
		a[i] = values[i];
	return a;
}

// Bit-for-bit equality, for results that must match another computation exactly.
template <typename T> bool SameBits(const T &a, const T &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Exact comparison of each component, reported one by one.
inline void ExpectSame(const Vector3 &actual, const Vector3 &expected) {
	// Comparing floats directly makes a NaN fail, whereas Vector3's own == lets it match.
	EXPECT_EQ(actual.x, expected.x);
	EXPECT_EQ(actual.y, expected.y);
	EXPECT_EQ(actual.z, expected.z);
}

inline void ExpectNear(const Vector3 &a, const Vector3 &b, float tolerance = 1e-6f) {
	EXPECT_NEAR(a.x, b.x, tolerance);
	EXPECT_NEAR(a.y, b.y, tolerance);
	EXPECT_NEAR(a.z, b.z, tolerance);
}

// Includes w, which Vector4's == leaves out.
inline void ExpectNear(const Vector4 &a, const Vector4 &b, float tolerance = 1e-6f) {
	EXPECT_NEAR(a.x, b.x, tolerance);
	EXPECT_NEAR(a.y, b.y, tolerance);
	EXPECT_NEAR(a.z, b.z, tolerance);
	EXPECT_NEAR(a.w, b.w, tolerance);
}

// Signs matter: q and -q are the same rotation but fail this check.
inline void ExpectNear(const Quaternion &a, const Quaternion &b, float tolerance = 1e-6f) {
	EXPECT_NEAR(a.x, b.x, tolerance);
	EXPECT_NEAR(a.y, b.y, tolerance);
	EXPECT_NEAR(a.z, b.z, tolerance);
	EXPECT_NEAR(a.w, b.w, tolerance);
}

// Accepts types with an indexable member e. It must be a real array, not a pointer, for sizeof to
// give the element count.
template <typename Matrix>
requires requires(const Matrix &m) { m.e[0]; }
void ExpectNear(const Matrix &a, const Matrix &b, float tolerance = 1e-6f) {
	for (size_t i = 0; i < sizeof a.e / sizeof a.e[0]; ++i)
		EXPECT_NEAR(a.e[i], b.e[i], tolerance) << "element " << i;
}

} // namespace vx::test

#pragma once

#include "engine/math/vector3.h"

#include <gtest/gtest.h>

// Exact comparison of each component, reported one by one.
inline void ExpectVector(const vx::Vector3 &v, const vx::Vector3 &expected) {
	EXPECT_EQ(v.x, expected.x);
	EXPECT_EQ(v.y, expected.y);
	EXPECT_EQ(v.z, expected.z);
}

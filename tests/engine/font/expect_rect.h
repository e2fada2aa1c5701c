/*
 * Compares the four edges of an integer rectangle separately, so a failure names the edge.
 */
#pragma once

#include "engine/math/rect.h"

#include <gtest/gtest.h>

namespace vx::test {

inline void ExpectRect(const iRect &r, int sx, int sy, int ex, int ey) {
	EXPECT_EQ(r.sx, sx);
	EXPECT_EQ(r.sy, sy);
	EXPECT_EQ(r.ex, ex);
	EXPECT_EQ(r.ey, ey);
}

} // namespace vx::test

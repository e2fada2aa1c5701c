/*
 * Checks how the two makers fill a Frustum and where its eight corners land in world space.
 * Corners are worked out in the camera's own space, with +Z pointing forward, and then carried
 * through the world matrix. The type decides whether the sides spread with depth, and an unknown
 * type leaves the output array alone.
 */
#include "engine/math/frustum.h"

#include <gtest/gtest.h>

namespace {

using vx::Frustum;
using vx::Matrix4;
using vx::Vector2;
using vx::Vector3;

const float half_pi = 1.5707964f;

TEST(Frustum, MakersStoreTheirParameters) {
	// A default frustum counts as perspective but has a zero aspect, so the type alone does not
	// show that it was set up.
	const Frustum plain;
	EXPECT_EQ(plain.type, 0);
	EXPECT_EQ(plain.aspect.x, 0.f);
	EXPECT_EQ(plain.aspect.y, 0.f);

	const Matrix4 world = Matrix4::TranslationMatrix({1, 2, 3});
	const Frustum p = vx::MakePerspectiveFrustum(0.5f, 50, 1.2f, {2, 1}, world);
	EXPECT_EQ(p.type, 0);
	EXPECT_EQ(p.znear, 0.5f);
	EXPECT_EQ(p.zfar, 50.f);
	EXPECT_EQ(p.fov, 1.2f);
	EXPECT_EQ(p.aspect, Vector2(2, 1));
	EXPECT_EQ(p.world, world);

	const Frustum o = vx::MakeOrthographicFrustum(0, 10, 4, {1, 0.5f}, world);
	EXPECT_EQ(o.type, 1);
	EXPECT_EQ(o.znear, 0.f);
	EXPECT_EQ(o.zfar, 10.f);
	EXPECT_EQ(o.fov, 4.f); // the size
	EXPECT_EQ(o.aspect, Vector2(1, 0.5f));
	EXPECT_EQ(o.world, world);
}

// Corner order is part of the contract: near face first, then far, each running top left, top
// right, bottom right, bottom left as the camera sees it.
void ExpectCorners(const Vector3 (&corners)[8], const Vector3 (&expected)[8], float tolerance) {
	for (int i = 0; i < 8; ++i) {
		EXPECT_NEAR(corners[i].x, expected[i].x, tolerance) << "corner " << i;
		EXPECT_NEAR(corners[i].y, expected[i].y, tolerance) << "corner " << i;
		EXPECT_NEAR(corners[i].z, expected[i].z, tolerance) << "corner " << i;
	}
}

TEST(Frustum, OrthographicCorners) {
	Vector3 corners[8];
	vx::GetFrustumCorners(vx::MakeOrthographicFrustum(0, 10, 2, {1, 1}, Matrix4::Identity), corners);
	const Vector3 expected[8] = {{-1, 1, 0},  {1, 1, 0},  {1, -1, 0},  {-1, -1, 0},
	                             {-1, 1, 10}, {1, 1, 10}, {1, -1, 10}, {-1, -1, 10}};
	ExpectCorners(corners, expected, 0);

	// Size 4 with aspect (1, 0.5), seen by a camera turned a quarter about Y (+Z onto +X) and
	// moved to (5, 0, 0): local (x, y, z) lands at (5 + z, y, -x).
	const Matrix4 world(0, 0, -1, 0, 1, 0, 1, 0, 0, 5, 0, 0);
	// Half extents are 2 and 1, so the first corner is (-2, 1, 1) in camera space and lands at (5
	// + 1, 1, 2).
	vx::GetFrustumCorners(vx::MakeOrthographicFrustum(1, 3, 4, {1, 0.5f}, world), corners);
	const Vector3 turned[8] = {{6, 1, 2}, {6, 1, -2}, {6, -1, -2}, {6, -1, 2},
	                           {8, 1, 2}, {8, 1, -2}, {8, -1, -2}, {8, -1, 2}};
	ExpectCorners(corners, turned, 0);
}

TEST(Frustum, PerspectiveCorners) {
	// A quarter turn of field of view: half extents equal the depth times the aspect.
	Vector3 corners[8];
	vx::GetFrustumCorners(vx::MakePerspectiveFrustum(1, 100, half_pi, {2, 1}, Matrix4::Identity), corners);
	const Vector3 expected[8] = {{-2, 1, 1},       {2, 1, 1},       {2, -1, 1},       {-2, -1, 1},
	                             {-200, 100, 100}, {200, 100, 100}, {200, -100, 100}, {-200, -100, 100}};
	// The tolerance leaves room for float rounding at the far corners, where coordinates reach
	// 200.
	ExpectCorners(corners, expected, 2e-4f);

	const Matrix4 moved = Matrix4::TranslationMatrix({0, 0, 10});
	vx::GetFrustumCorners(vx::MakePerspectiveFrustum(1, 100, half_pi, {2, 1}, moved), corners);
	const Vector3 expected_moved[8] = {{-2, 1, 11},      {2, 1, 11},      {2, -1, 11},      {-2, -1, 11},
	                                   {-200, 100, 110}, {200, 100, 110}, {200, -100, 110}, {-200, -100, 110}};
	ExpectCorners(corners, expected_moved, 2e-4f);
}

TEST(Frustum, UnknownTypeWritesNoCorners) {
	Frustum f = vx::MakePerspectiveFrustum(1, 100, half_pi, {1, 1}, Matrix4::Identity);
	f.type = 2;
	Vector3 corners[8];
	// The sevens are a marker: a corner written by the call would no longer match.
	for (Vector3 &c : corners)
		c = {7, 7, 7};
	vx::GetFrustumCorners(f, corners);
	for (const Vector3 &c : corners)
		EXPECT_EQ(c, Vector3(7, 7, 7));
}

} // namespace

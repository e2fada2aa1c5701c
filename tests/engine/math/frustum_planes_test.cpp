/*
 * Checks the six planes that bound a view volume and the tests that sort points, boxes and spheres
 * into Inside, Clipped and Outside. Planes come from two sources, a Frustum or a projection
 * matrix, and the expected values pin down the order and sign of both. A plane (x, y, z, w) has
 * its normal pointing out of the volume, so a point is within it when normal·point + w is zero or
 * less. The box tables are written in camera space; a shared helper moves them into the world and
 * runs them against the planes of both sources.
 */
#include "engine/math/frustum_planes.h"
#include "engine/math/projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using vx::ClassifyResult;
using vx::Frustum;
using vx::FrustumPlanes;
using vx::Matrix4;
using vx::MinMax;
using vx::Vector2;
using vx::Vector3;
using vx::Vector4;

// With this field of view the sides lean at 45 degrees, because the tangent of half the angle is
// 1. For aspect (1, 1) the side planes are then simply x = ±z and y = ±z.
const float half_pi = 1.5707964f;
// Both non-zero components of a unit normal on a 45-degree side, about 0.7071.
const float h = std::sqrt(2.f) / 2;

// The offset gets a tolerance that grows with its size: for w = -100 and tolerance 1e-6 the
// allowed error is 1.01e-4. A tolerance of 0 still demands equality in all four components.
void ExpectPlane(const Vector4 &plane, const Vector4 &expected, float tolerance, const std::string &what) {
	EXPECT_NEAR(plane.x, expected.x, tolerance) << what;
	EXPECT_NEAR(plane.y, expected.y, tolerance) << what;
	EXPECT_NEAR(plane.z, expected.z, tolerance) << what;
	// The offset carries the rounding of the plane's distance from the origin.
	EXPECT_NEAR(plane.w, expected.w, tolerance * (1 + std::fabs(expected.w))) << what;
}

// Planes are compared index by index, so the order of the expected array is part of the check. The
// reference to an array of six makes the compiler reject a table of another length.
void ExpectPlanes(const FrustumPlanes &planes, const Vector4 (&expected)[6], float tolerance) {
	for (int i = 0; i < 6; ++i)
		ExpectPlane(planes.plane[i], expected[i], tolerance, "plane " + std::to_string(i));
}

TEST(FrustumPlanes, DefaultIsAllZero) {
	// The same all-zero state is expected below from BuildFrustumPlanes when the frustum type is
	// unknown.
	const FrustumPlanes planes;
	for (const Vector4 &p : planes.plane) {
		EXPECT_EQ(p.x, 0.f);
		EXPECT_EQ(p.y, 0.f);
		EXPECT_EQ(p.z, 0.f);
		EXPECT_EQ(p.w, 0.f);
	}
}

TEST(FrustumPlanes, BuiltFromAFrustumInTheOrderTopBottomLeftRightNearFar) {
	const Frustum perspective = vx::MakePerspectiveFrustum(1, 100, half_pi, {1, 1}, Matrix4::Identity);
	// The sides pass through the camera at the origin, which makes their offset 0: on the top side
	// y = z, so h·z - h·z = 0. The near plane gives 1 - z, which turns positive, and so outside,
	// for z below 1.
	const Vector4 perspective_planes[6] = {{0, h, -h, 0}, {0, -h, -h, 0}, {-h, 0, -h, 0},
	                                       {h, 0, -h, 0}, {0, 0, -1, 1},  {0, 0, 1, -100}};
	ExpectPlanes(vx::BuildFrustumPlanes(perspective), perspective_planes, 1e-6f);

	// The size is the full extent: 2 with aspect (1, 1) reaches from -1 to 1, so the four side
	// offsets are -1. These values are exact in float, which is why the comparison below can use
	// tolerance 0.
	const Frustum orthographic = vx::MakeOrthographicFrustum(0, 10, 2, {1, 1}, Matrix4::Identity);
	const Vector4 orthographic_planes[6] = {{0, 1, 0, -1}, {0, -1, 0, -1}, {-1, 0, 0, -1},
	                                        {1, 0, 0, -1}, {0, 0, -1, 0},  {0, 0, 1, -10}};
	ExpectPlanes(vx::BuildFrustumPlanes(orthographic), orthographic_planes, 0);

	// The world transform moves the planes: a camera at z = 10 has its near plane at z = 11.
	const Frustum moved = vx::MakePerspectiveFrustum(1, 100, half_pi, {1, 1}, Matrix4::TranslationMatrix({0, 0, 10}));
	// The sides must now pass through (0, 0, 10). For the top plane that means -h·10 + w = 0,
	// hence w = 10h, about 7.07. Normals stay as they were, since a translation does not turn
	// them.
	const Vector4 moved_planes[6] = {{0, h, -h, 10 * h}, {0, -h, -h, 10 * h}, {-h, 0, -h, 10 * h},
	                                 {h, 0, -h, 10 * h}, {0, 0, -1, 11},      {0, 0, 1, -110}};
	ExpectPlanes(vx::BuildFrustumPlanes(moved), moved_planes, 1e-5f);

	Frustum unknown = perspective;
	// Types 0 and 1 are the perspective and orthographic ones. Another value yields six zero
	// planes rather than stale or partly filled ones.
	unknown.type = 2;
	const Vector4 zero_planes[6] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
	ExpectPlanes(vx::BuildFrustumPlanes(unknown), zero_planes, 0);
}

TEST(FrustumPlanes, FromMatrixInTheOrderBottomTopLeftRightNearFar) {
	// The near plane lies at znear itself: depth runs from 0 there to 1 at zfar.
	const Vector4 perspective_planes[6] = {{0, -h, -h, 0}, {0, h, -h, 0}, {-h, 0, -h, 0},
	                                       {h, 0, -h, 0},  {0, 0, -1, 1}, {0, 0, 1, -100}};
	// The third argument is a zoom factor, not an angle: 1 gives the same 45-degree sides as a
	// field of view of half_pi. Compared with BuildFrustumPlanes, the first two planes are
	// exchanged, so code that indexes planes must know which function filled them.
	ExpectPlanes(vx::BuildFrustumPlanesFromMatrix(vx::ComputePerspectiveProjectionMatrix(1, 100, 1, {1, 1})),
	             perspective_planes, 1e-5f);

	const Vector4 orthographic_planes[6] = {{0, -1, 0, -1}, {0, 1, 0, -1}, {-1, 0, 0, -1},
	                                        {1, 0, 0, -1},  {0, 0, -1, 0}, {0, 0, 1, -10}};
	ExpectPlanes(vx::BuildFrustumPlanesFromMatrix(vx::ComputeOrthographicProjectionMatrix(0, 10, 2, {1, 1})),
	             orthographic_planes, 1e-6f);

	// A clip condition without x, y and z terms has no normal: its plane is not finite.
	vx::Matrix44 flat = vx::ComputePerspectiveProjectionMatrix(1, 100, 1, {1, 1});
	// The left plane is formed from the clip x and clip w rows, so the x, y and z terms of both
	// have to vanish. Their constant terms stay, but a normal of length zero cannot be scaled to
	// unit length.
	flat.e[0] = flat.e[1] = flat.e[2] = 0;
	flat.e[12] = flat.e[13] = flat.e[14] = 0;
	const FrustumPlanes degenerate = vx::BuildFrustumPlanesFromMatrix(flat);
	// Index 2 is the left plane. Unlike an unknown frustum type, this case gives no zero plane to
	// fall back on.
	EXPECT_FALSE(std::isfinite(degenerate.plane[2].x));
}

// A camera turned a quarter about Y (+Z onto +X) and moved: local (x, y, z) lands at
// (5 + z, y - 3, 20 - x). Written with exact zeros so that boxes stay exact.
const Matrix4 turned_world(0, 0, -1, 0, 1, 0, 1, 0, 0, 5, -3, 20);

// Builds the matrix from world space to clip space for a frustum. The inverse world matrix stands
// on the right because it has to act first, bringing a point into camera space before it is
// projected. For the orthographic type the fov field holds the size and is passed on unchanged.
// Types other than 0 take the orthographic branch here.
vx::Matrix44 ProjectionOf(const Frustum &f) {
	const vx::Matrix44 projection =
	    f.type == 0 ? vx::ComputePerspectiveProjectionMatrix(f.znear, f.zfar, vx::FovToZoomFactor(f.fov), f.aspect)
	                : vx::ComputeOrthographicProjectionMatrix(f.znear, f.zfar, f.fov, f.aspect);
	return projection * f.world.InversedFast();
}

TEST(FrustumPlanes, MatrixAndFrustumGiveTheSamePlanes) {
	// Both types appear with an identity world and with a turned and moved one. The aspects are
	// not square, so an exchange of width and height would show up as a difference.
	const Frustum frusta[] = {
	    vx::MakePerspectiveFrustum(1, 100, half_pi, {2, 1}, Matrix4::Identity),
	    vx::MakePerspectiveFrustum(0.5f, 40, 1.1f, {1.5f, 1}, turned_world),
	    vx::MakeOrthographicFrustum(0, 10, 4, {1, 0.5f}, Matrix4::Identity),
	    vx::MakeOrthographicFrustum(2, 30, 6, {1.5f, 1}, turned_world),
	};
	for (const Frustum &f : frusta) {
		const FrustumPlanes built = vx::BuildFrustumPlanes(f),
		                    extracted = vx::BuildFrustumPlanesFromMatrix(ProjectionOf(f));
		// Maps an index of the frustum order to the matrix order: built plane 0 is the top one,
		// which the matrix version stores at 1. Entries 2 to 5 are left, right, near and far in
		// both.
		const int extracted_index[6] = {1, 0, 2, 3, 4, 5}; // top and bottom swap places
		for (int i = 0; i < 6; ++i) {
			// Build planes are only unit length for unscaled worlds, which these are.
			ExpectPlane(extracted.plane[extracted_index[i]], built.plane[i], 1e-4f,
			            "type " + std::to_string(f.type) + ", plane " + std::to_string(i));
		}
	}
}

// One row of the box tables. Inside means the box lies within all six planes, Outside that it lies
// wholly beyond at least one, and Clipped is the rest. For the right side x = 2z, a box with x
// from 94 to 97 and z from 49 to 51 is inside, since its worst corner has 97 < 98. One starting at
// x = 103 is outside, since 103 > 102 even at z = 51.
struct BoxCase {
	const char *name;
	// Keeping camera space here lets one table serve frusta with different world transforms.
	MinMax box; // in the camera's own space
	ClassifyResult expected;
};

// Boxes just inside, across and just outside each plane, away from the volume's edges.
// Perspective: near 1, far 100, sides x = ±2z and y = ±z.
const BoxCase perspective_boxes[] = {
    {"middle", {{-1, -1, 40}, {1, 1, 60}}, vx::Inside},
    {"near, inside", {{-0.1f, -0.1f, 1.05f}, {0.1f, 0.1f, 1.2f}}, vx::Inside},
    {"near, across", {{-0.1f, -0.1f, 0.9f}, {0.1f, 0.1f, 1.1f}}, vx::Clipped},
    {"near, outside", {{-0.1f, -0.1f, 0.8f}, {0.1f, 0.1f, 0.95f}}, vx::Outside},
    {"far, inside", {{-1, -1, 98}, {1, 1, 99.5f}}, vx::Inside},
    {"far, across", {{-1, -1, 99}, {1, 1, 101}}, vx::Clipped},
    {"far, outside", {{-1, -1, 100.5f}, {1, 1, 102}}, vx::Outside},
    {"right, inside", {{94, -1, 49}, {97, 1, 51}}, vx::Inside},
    {"right, across", {{96, -1, 49}, {104, 1, 51}}, vx::Clipped},
    {"right, outside", {{103, -1, 49}, {106, 1, 51}}, vx::Outside},
    {"left, inside", {{-97, -1, 49}, {-94, 1, 51}}, vx::Inside},
    {"left, across", {{-104, -1, 49}, {-96, 1, 51}}, vx::Clipped},
    {"left, outside", {{-106, -1, 49}, {-103, 1, 51}}, vx::Outside},
    {"top, inside", {{-1, 46, 49}, {1, 48.5f, 51}}, vx::Inside},
    {"top, across", {{-1, 47, 49}, {1, 53, 51}}, vx::Clipped},
    {"top, outside", {{-1, 51.5f, 49}, {1, 54, 51}}, vx::Outside},
    {"bottom, inside", {{-1, -48.5f, 49}, {1, -46, 51}}, vx::Inside},
    {"bottom, across", {{-1, -53, 49}, {1, -47, 51}}, vx::Clipped},
    {"bottom, outside", {{-1, -54, 49}, {1, -51.5f, 51}}, vx::Outside},
    {"containing the volume", {{-300, -300, -1}, {300, 300, 200}}, vx::Clipped},
};

// Orthographic: near 0, far 10, sides x = ±2 and y = ±1.
const BoxCase orthographic_boxes[] = {
    {"middle", {{-0.5f, -0.5f, 4}, {0.5f, 0.5f, 6}}, vx::Inside},
    {"near, inside", {{-0.5f, -0.5f, 0.05f}, {0.5f, 0.5f, 0.2f}}, vx::Inside},
    {"near, across", {{-0.5f, -0.5f, -0.1f}, {0.5f, 0.5f, 0.1f}}, vx::Clipped},
    {"near, outside", {{-0.5f, -0.5f, -0.2f}, {0.5f, 0.5f, -0.05f}}, vx::Outside},
    {"far, inside", {{-0.5f, -0.5f, 9.5f}, {0.5f, 0.5f, 9.95f}}, vx::Inside},
    {"far, across", {{-0.5f, -0.5f, 9.9f}, {0.5f, 0.5f, 10.1f}}, vx::Clipped},
    {"far, outside", {{-0.5f, -0.5f, 10.05f}, {0.5f, 0.5f, 10.5f}}, vx::Outside},
    {"right, inside", {{1.5f, -0.5f, 4}, {1.95f, 0.5f, 6}}, vx::Inside},
    {"right, across", {{1.9f, -0.5f, 4}, {2.1f, 0.5f, 6}}, vx::Clipped},
    {"right, outside", {{2.05f, -0.5f, 4}, {2.5f, 0.5f, 6}}, vx::Outside},
    {"left, inside", {{-1.95f, -0.5f, 4}, {-1.5f, 0.5f, 6}}, vx::Inside},
    {"left, across", {{-2.1f, -0.5f, 4}, {-1.9f, 0.5f, 6}}, vx::Clipped},
    {"left, outside", {{-2.5f, -0.5f, 4}, {-2.05f, 0.5f, 6}}, vx::Outside},
    {"top, inside", {{-0.5f, 0.5f, 4}, {0.5f, 0.95f, 6}}, vx::Inside},
    {"top, across", {{-0.5f, 0.9f, 4}, {0.5f, 1.1f, 6}}, vx::Clipped},
    {"top, outside", {{-0.5f, 1.05f, 4}, {0.5f, 1.5f, 6}}, vx::Outside},
    {"bottom, inside", {{-0.5f, -0.95f, 4}, {0.5f, -0.5f, 6}}, vx::Inside},
    {"bottom, across", {{-0.5f, -1.1f, 4}, {0.5f, -0.9f, 6}}, vx::Clipped},
    {"bottom, outside", {{-0.5f, -1.5f, 4}, {0.5f, -1.05f, 6}}, vx::Outside},
    {"containing the volume", {{-3, -3, -1}, {3, 3, 11}}, vx::Clipped},
};

// Runs a table against the planes of both sources, once as boxes and once as their eight corners.
// The table must match the shape of f, because the expected results were worked out for that
// volume alone.
template <size_t N> void CheckBoxes(const Frustum &f, const BoxCase (&cases)[N]) {
	const FrustumPlanes sources[2] = {vx::BuildFrustumPlanes(f), vx::BuildFrustumPlanesFromMatrix(ProjectionOf(f))};
	const char *source_names[2] = {"from the frustum", "from the matrix"};
	for (int s = 0; s < 2; ++s) {
		for (const BoxCase &c : cases) {
			// The worlds used are the identity and a quarter turn, which keep a box aligned with
			// the axes. A slanted turn would enlarge its bounds and could push a narrow case over
			// a plane. In the turned world the "near, inside" box covers x from 6.05 to 6.2, just
			// past the near plane at x = 6.
			const MinMax box = c.box.Transformed(f.world);
			EXPECT_EQ(vx::ClassifyMinMax(sources[s], box), c.expected) << c.name << ", " << source_names[s];
			// Away from the edges the corners of the box classify alike.
			Vector3 corners[8];
			box.GetCorners(corners);
			// For "containing the volume" the eight corners are outside, yet no single plane
			// excludes them together, so the answer is still Clipped.
			EXPECT_EQ(vx::ClassifyPoint(sources[s], 8, corners), c.expected)
			    << c.name << ", corners, " << source_names[s];
		}
	}
}

TEST(FrustumPlanes, BoxesAtEachPlaneOfAPerspectiveFrustum) {
	// Aspect (2, 1) widens x only, giving the sides x = ±2z and y = ±z that the table assumes.
	CheckBoxes(vx::MakePerspectiveFrustum(1, 100, half_pi, {2, 1}, Matrix4::Identity), perspective_boxes);
	CheckBoxes(vx::MakePerspectiveFrustum(1, 100, half_pi, {2, 1}, turned_world), perspective_boxes);
}

TEST(FrustumPlanes, BoxesAtEachPlaneOfAnOrthographicFrustum) {
	// Half extents are size / 2 times the aspect: 4 / 2 · 1 = 2 in x and 4 / 2 · 0.5 = 1 in y.
	CheckBoxes(vx::MakeOrthographicFrustum(0, 10, 4, {1, 0.5f}, Matrix4::Identity), orthographic_boxes);
	CheckBoxes(vx::MakeOrthographicFrustum(0, 10, 4, {1, 0.5f}, turned_world), orthographic_boxes);
}

TEST(FrustumPlanes, BoxesNearAnEdgeMayBeReportedClipped) {
	// Beyond the edge where the right plane (x = z) meets the far plane (z = 100): no point of
	// the box is inside, yet no single plane has the whole box outside.
	const FrustumPlanes planes =
	    vx::BuildFrustumPlanes(vx::MakePerspectiveFrustum(1, 100, half_pi, {1, 1}, Matrix4::Identity));
	// Against the right plane, corner (100.5, z = 102) is within and (101, z = 99) is beyond;
	// against the far plane, z = 99 is within and z = 102 beyond. Clipped therefore means "perhaps
	// visible", while Outside is a definite answer.
	EXPECT_EQ(vx::ClassifyMinMax(planes, MinMax({100.5f, -1, 99}, {101, 1, 102})), vx::Clipped);
}

TEST(ClassifyPoint, SinglePointsInFrusta) {
	const FrustumPlanes perspective =
	    vx::BuildFrustumPlanes(vx::MakePerspectiveFrustum(1, 100, half_pi, {1, 1}, Matrix4::Identity));
	const FrustumPlanes moved = vx::BuildFrustumPlanes(
	    vx::MakePerspectiveFrustum(1, 100, half_pi, {1, 1}, Matrix4::TranslationMatrix({0, 0, 10})));
	const FrustumPlanes orthographic =
	    vx::BuildFrustumPlanes(vx::MakeOrthographicFrustum(0, 10, 2, {1, 1}, Matrix4::Identity));
	struct Case {
		const char *name;
		// A reference, so the plane sets above must outlive the table.
		const FrustumPlanes &planes;
		Vector3 p;
		ClassifyResult expected;
	} cases[] = {
	    {"perspective, middle", perspective, {0, 0, 50}, vx::Inside},
	    {"perspective, before the near plane", perspective, {0, 0, 0.5f}, vx::Outside},
	    {"perspective, right of it", perspective, {60, 0, 50}, vx::Outside},
	    {"perspective, beyond far", perspective, {0, 0, 101}, vx::Outside},
	    {"moved, middle", moved, {0, 0, 50}, vx::Inside},
	    {"moved, before the near plane", moved, {0, 0, 5}, vx::Outside},
	    {"orthographic, inside", orthographic, {0.9f, -0.9f, 5}, vx::Inside},
	    {"orthographic, right of it", orthographic, {1.1f, 0, 5}, vx::Outside},
	    {"orthographic, on the near plane", orthographic, {0, 0, 0}, vx::Inside},
	};
	// A single point is expected to be either Inside or Outside. The origin gives exactly 0
	// against the orthographic near plane and counts as Inside.
	for (const Case &c : cases)
		EXPECT_EQ(vx::ClassifyPoint(c.planes, 1, &c.p), c.expected) << c.name;
}

TEST(ClassifyPoint, PointSets) {
	// Orthographic volume x, y in [-1, 1], z in [0, 10].
	const FrustumPlanes planes =
	    vx::BuildFrustumPlanes(vx::MakeOrthographicFrustum(0, 10, 2, {1, 1}, Matrix4::Identity));
	// The point right lies 2 beyond the right plane. The point far_right shares that plane and is
	// also beyond the far one, so the two together have a common plane that excludes them.
	const Vector3 in(0, 0, 5), right(3, 0, 5), left(-3, 0, 5), far_right(3, 0, 20);

	struct Case {
		const char *name;
		std::vector<Vector3> points;
		// Limit for the signed distance to a plane: a point passes when normal·point + w does not
		// exceed it. At x = 1.5 the right plane gives 0.5, which passes with 1; at x = 0.5 it
		// gives -0.5, which fails with -1. Positive values thus widen the volume and negative ones
		// shrink it.
		float distance;
		ClassifyResult expected;
	} cases[] = {
	    {"none", {}, 0, vx::Outside},
	    {"one in, one out", {in, right}, 0, vx::Clipped},
	    {"both beyond the same plane", {right, far_right}, 0, vx::Outside},
	    {"beyond different planes", {left, right}, 0, vx::Clipped},
	    {"0.5 beyond, allowed 1", {{1.5f, 0, 5}}, 1, vx::Inside},
	    {"1.5 beyond, allowed 1", {{2.5f, 0, 5}}, 1, vx::Outside},
	    {"0.5 inside, required 1 inside", {{0.5f, 0, 5}}, -1, vx::Outside},
	    // Sets of four and more, with the odd point at the start, in the middle or at the end.
	    {"five, all in", {in, in, in, in, in}, 0, vx::Inside},
	    {"five, last out", {in, in, in, in, right}, 0, vx::Clipped},
	    {"five, all beyond one plane", {right, right, far_right, right, right}, 0, vx::Outside},
	    {"nine, first out", {right, in, in, in, in, in, in, in, in}, 0, vx::Clipped},
	    {"nine, one in the middle", {right, right, right, right, right, in, right, right, right}, 0, vx::Clipped},
	    {"nine, all beyond one plane",
	     {right, right, right, right, right, right, right, right, far_right},
	     0,
	     vx::Outside},
	    {"eight, one beyond each", {right, left, in, in, in, in, in, in}, 0, vx::Clipped},
	};
	// The empty set is Outside. Its data pointer may be null, so a count of 0 must not lead to a
	// read.
	for (const Case &c : cases)
		EXPECT_EQ(vx::ClassifyPoint(planes, uint32_t(c.points.size()), c.points.data(), c.distance), c.expected)
		    << c.name;
}

TEST(ClassifySphere, AgainstEachSideOfAPlane) {
	// Orthographic volume x, y in [-1, 1], z in [0, 10]: the planes are exact.
	const FrustumPlanes planes =
	    vx::BuildFrustumPlanes(vx::MakeOrthographicFrustum(0, 10, 2, {1, 1}, Matrix4::Identity));
	struct Case {
		const char *name;
		Vector3 center;
		// The radius is compared with the distance from the centre to a plane. Above the radius
		// for one plane is Outside, at or below minus the radius for all planes is Inside, and the
		// rest is Clipped. At centre z = -1 with radius 1 the near distance is exactly 1, so a
		// sphere that merely touches from outside is Clipped.
		float radius;
		ClassifyResult expected;
	} cases[] = {
	    {"middle", {0, 0, 5}, 0.5f, vx::Inside},
	    {"touching the sides from inside", {0, 0, 5}, 1, vx::Inside},
	    {"across the near plane", {0, 0, 0.5f}, 1, vx::Clipped},
	    {"touching the near plane from outside", {0, 0, -1}, 1, vx::Clipped},
	    {"before the near plane", {0, 0, -1.5f}, 1, vx::Outside},
	    {"across the right plane", {1.5f, 0, 5}, 1, vx::Clipped},
	    {"right of it", {2.5f, 0, 5}, 1, vx::Outside},
	    {"beyond far", {0, 0, 12}, 1, vx::Outside},
	    {"containing the volume", {0, 0, 5}, 20, vx::Clipped},
	};
	for (const Case &c : cases)
		EXPECT_EQ(vx::ClassifySphere(planes, c.center, c.radius), c.expected) << c.name;

	const FrustumPlanes perspective =
	    vx::BuildFrustumPlanes(vx::MakePerspectiveFrustum(1, 100, half_pi, {1, 1}, Matrix4::Identity));
	EXPECT_EQ(vx::ClassifySphere(perspective, {0, 0, 1}, 0.5f), vx::Clipped);
	// Slanted planes need unit normals for the radius test. The nearest side is 50h away, about
	// 35.4, more than the radius of 10. The next centre lies (80 - 50)·h, about 21.2, beyond the
	// right side and is therefore Outside.
	EXPECT_EQ(vx::ClassifySphere(perspective, {0, 0, 50}, 10), vx::Inside);
	EXPECT_EQ(vx::ClassifySphere(perspective, {80, 0, 50}, 10), vx::Outside);
}

} // namespace

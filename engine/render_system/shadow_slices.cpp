/*
 * Computes the cameras that render a light's shadow map and the matrices that look it up: one
 * slice for a spot light, six faces for a point light, four cascades for a linear one. Each
 * builder gives a slice its viewport in the map, its view and projection, and a shadow matrix that
 * takes the slice camera's space to the slice's own cell. ShadowSliceCount tells how many slices
 * the caller's array must hold before a builder runs.
 */
#include "engine/render_system/shadow_slices.h"

#include "engine/math/frustum.h"
#include "engine/math/matrix3.h"
#include "engine/math/projection.h"

#include <cmath>

namespace vx::render {
namespace {

// The field of view of a point light's faces: 95 degrees, so that neighbouring faces overlap.
constexpr float kPointFaceFov = 1.6580628f;

// a times b, b applied first, with the affine a as a 4 x 4 whose last row is (0, 0, 0, 1).
Matrix44 Times(const Matrix4 &a, const Matrix44 &b) {
	// The last row of the result is that of b, so w passes through and the divide by w can still
	// come afterwards. With ClipToTexture as a, x becomes 0.5 x + 0.5 w, which after the divide is
	// 0.5 (x / w + 1).
	Matrix44 d;
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c) {
			if (r == 3) {
				d.e[12 + c] = b.e[12 + c];
				continue;
			}
			d.e[4 * r + c] = a.e[4 * r] * b.e[c] + a.e[4 * r + 1] * b.e[4 + c] + a.e[4 * r + 2] * b.e[8 + c] +
			                 a.e[4 * r + 3] * b.e[12 + c];
		}
	return d;
}

// Clip coordinates c to 0.5 (c + 1).
const Matrix4 &ClipToTexture() {
	// The right-hand matrix applies first: -1 moves to 0 and then stays 0, and 1 moves to 2 and
	// then halves to 1.
	static const Matrix4 b =
	    Matrix4::ScaleMatrix(Vector3(0.5f, 0.5f, 0.5f)) * Matrix4::TranslationMatrix(Vector3(1, 1, 1));
	return b;
}

// Scales a cell from fractions of the map to pixels. With a size of 1200, the point light cell at
// (1/3, 0.5) becomes (400, 600, 800, 1200).
fRect Cell(const Vector2 &origin, float width, float height, float size) {
	return fRect(size * origin.x, size * origin.y, size * (origin.x + width), size * (origin.y + height));
}

} // namespace

Vector2 PointShadowCellOrigin(uint32_t face) {
	// Faces fill the grid row by row: face 4 has column 4 % 3 = 1 and row 4 / 3 = 1, so its origin
	// is (1/3, 0.5).
	return Vector2(float(face % 3) * kPointShadowCellWidth, float((face / 3) % 2) * kPointShadowCellHeight);
}

Vector2 CascadeShadowCellOrigin(uint32_t cascade) {
	// Cascade 1 starts at (0.5, 0), cascade 2 at (0, 0.5) and cascade 3 at (0.5, 0.5).
	return Vector2(float(cascade % 2) * 0.5f, float((cascade / 2) % 2) * 0.5f);
}

const Matrix4 &PointShadowFaceRotation(uint32_t face) {
	constexpr float pi = 3.14159265f;
	// Built once, on the first call. Faces 0 to 3 step the second angle by quarter turns; faces 4
	// and 5 set the first angle to one and three quarter turns.
	static const Matrix4 rotations[6] = {Matrix4(Matrix3::FromEuler(0, 0, 0, math::RotationOrderYXZ)),
	                                     Matrix4(Matrix3::FromEuler(0, pi / 2, 0, math::RotationOrderYXZ)),
	                                     Matrix4(Matrix3::FromEuler(0, pi, 0, math::RotationOrderYXZ)),
	                                     Matrix4(Matrix3::FromEuler(0, 3 * pi / 2, 0, math::RotationOrderYXZ)),
	                                     Matrix4(Matrix3::FromEuler(pi / 2, 0, 0, math::RotationOrderYXZ)),
	                                     Matrix4(Matrix3::FromEuler(3 * pi / 2, 0, 0, math::RotationOrderYXZ))};
	return rotations[face % 6];
}

uint32_t ShadowSliceCount(const LightValues &light) {
	switch (light.model) {
	case LightValues::ModelSpot: return 1;
	case LightValues::ModelPoint: return 6;
	case LightValues::ModelLinear: return light.shadow_range > 0 ? 4 : 0;
	}
	return 0;
}

void BuildSpotLightShadowSlices(const LightValues &light, const Matrix4 &world, float map_size, bool gather,
                                ShadowSlice *slices) {
	ShadowSlice &s = slices[0];
	// Both angles count from the light's axis, so their sum is doubled for the full field of view:
	// 0.5 and 0.1 give 1.2 radians.
	const float fov = 2 * (light.cone_angle + light.edge_angle);
	const float range = light.GetEffectiveRange();
	s.viewport = fRect(0, 0, map_size, map_size);
	s.view = world;
	if (gather)
		s.frustum_planes = BuildFrustumPlanes(MakePerspectiveFrustum(light.z_near, range, fov, Vector2(1, 1), world));
	s.projection = ComputePerspectiveProjectionMatrix(light.z_near, range, FovToZoomFactor(fov), Vector2(1, 1));
	s.shadow_matrix = Times(ClipToTexture(), s.projection);
	s.split_distance = 0;
}

void BuildPointLightShadowSlices(const LightValues &light, const Matrix4 &world, float map_size, bool gather,
                                 ShadowSlice *slices) {
	const float range = light.GetEffectiveRange();
	// The six faces differ only in view and cell, so one projection serves them all.
	const Matrix44 projection =
	    ComputePerspectiveProjectionMatrix(light.z_near, range, FovToZoomFactor(kPointFaceFov), Vector2(1, 1));
	for (uint32_t k = 0; k < 6; ++k) {
		ShadowSlice &s = slices[k];
		const Vector2 origin = PointShadowCellOrigin(k);
		s.view = world * PointShadowFaceRotation(k);
		s.viewport = Cell(origin, kPointShadowCellWidth, kPointShadowCellHeight, map_size);
		if (gather)
			s.frustum_planes =
			    BuildFrustumPlanes(MakePerspectiveFrustum(light.z_near, range, kPointFaceFov, Vector2(1, 1), s.view));
		s.projection = projection;
		// Scale first, then move: for face 4 the middle (0.5, 0.5) of the unit square becomes (1/6
		// + 1/3, 0.25 + 0.5) = (0.5, 0.75).
		const Matrix4 cell = Matrix4::TranslationMatrix(Vector3(origin.x, origin.y, 0)) *
		                     Matrix4::ScaleMatrix(Vector3(kPointShadowCellWidth, kPointShadowCellHeight, 1));
		s.shadow_matrix = Times(cell * ClipToTexture(), projection);
		s.split_distance = 0;
	}
}

void ComputeCascadeSliceView(const Matrix4 &light, const Vector3 &centre, float size, float range,
                             const Vector2 &viewport_size, ShadowSlice &slice) {
	// The slice camera stands back from the centre by range, against the direction in which the
	// light shines.
	const Vector3 p = centre - light.GetZ() * range;
	// Snapping is done along the light's own axes, because the texel grid of the map lies along
	// them and not along the world's.
	Vector3 local = p * light.InversedFast();
	// Whole texels: the shadow of a still object does not crawl as the camera moves. A cascade
	// without extent has no texels to snap to.
	const float texel_x = size / viewport_size.x, texel_y = size / viewport_size.y;
	if (texel_x > 0 && texel_y > 0 && std::isfinite(texel_x) && std::isfinite(texel_y)) {
		// Drops the part of a texel: a size of 8 over 512 pixels gives texels of 0.015625, and
		// 1.02 becomes 1.015625, which is 65 texels.
		local.x -= std::fmod(local.x, texel_x);
		local.y -= std::fmod(local.y, texel_y);
	}
	slice.view = light;
	slice.view.SetTranslation(local * light);
	// The centre lies at depth range, so the extra size leaves room for the part of the cascade
	// behind it.
	slice.projection = ComputeOrthographicProjectionMatrix(0, range + size, size, Vector2(1, 1));
	slice.frustum_planes = BuildFrustumPlanesFromMatrix(slice.projection * slice.view.InversedFast());
}

void BuildLinearLightShadowSlices(const LightValues &light, const Matrix4 &world, const ShadowCamera &camera,
                                  float map_size, ShadowSlice *slices) {
	const Vector4 &split = light.shadow_split;
	float sum = split.x + split.y + split.z + split.w;
	// Splits that sum to zero would divide by zero; with 1 in its place, splits that are all zero
	// give fractions of zero.
	if (sum == 0)
		sum = 1;
	const float fractions[4] = {split.x / sum, split.y / sum, split.z / sum, split.w / sum};

	// The camera's view volume: the near corners, then the far ones, from clip space.
	const float vw = camera.viewport.ex - camera.viewport.sx, vh = camera.viewport.ey - camera.viewport.sy;
	const float a = vh != 0 ? vw / vh : 1;
	const float xs[4] = {-a, a, a, -a}, ys[4] = {1, 1, -1, -1};
	Matrix44 inverse = Matrix44::Identity;
	camera.projection.Inverse(inverse);
	Vector3 corners[8];
	for (int i = 0; i < 8; ++i) {
		Vector4 c;
		const Vector4 clip(xs[i % 4], ys[i % 4], i < 4 ? 0.0f : 1.0f, 1);
		inverse.Transform(&c, &clip, 1);
		// A point with no w cannot be divided and falls back to the camera's origin.
		corners[i] = c.w != 0 ? Vector3(c.x / c.w, c.y / c.w, c.z / c.w) : Vector3(0, 0, 0);
	}
	// The far corners on the same rays at the depth of the shadow range.
	const float d = corners[4].z - corners[0].z;
	// In a perspective view the difference of two points on a ray runs along that ray from the
	// eye. With depths 1 and 101 and a shadow range of 50, d is 100 and the difference is halved,
	// which puts the point at depth 50.
	for (int i = 0; i < 4; ++i)
		corners[i + 4] = d != 0 ? (corners[i + 4] - corners[i]) * (light.shadow_range / d) : corners[i];
	// From camera space to world space, where the light's matrix also lives.
	for (Vector3 &c : corners)
		c = c * camera.view;

	// The cascade cameras stand eight shadow ranges back, so casters well outside the cascade on
	// the light's side still fall within its depth.
	const float range = light.shadow_range * 8;
	float lower = 0;
	for (uint32_t k = 0; k < 4; ++k) {
		ShadowSlice &s = slices[k];
		// Each cascade starts where the one before ended. Splits of 1, 2, 3 and 4 with a shadow
		// range of 100 give fractions of 0.1 to 0.4 and split distances of 10, 30, 60 and 100.
		const float upper = lower + fractions[k];
		const Vector2 origin = CascadeShadowCellOrigin(k);
		s.viewport = Cell(origin, 0.5f, 0.5f, map_size);
		Vector3 cascade[8];
		for (int i = 0; i < 4; ++i) {
			cascade[i] = corners[i] + (corners[i + 4] - corners[i]) * lower;
			cascade[i + 4] = corners[i] + (corners[i + 4] - corners[i]) * upper;
		}
		Vector3 centre(0, 0, 0);
		for (const Vector3 &c : cascade)
			centre = centre + c;
		// The mean of the eight corners.
		centre = centre * 0.125f;
		float largest = 0;
		for (const Vector3 &c : cascade)
			largest = std::max(largest, (c - centre).Len());
		const float size = 1.5f * largest;
		ComputeCascadeSliceView(world, centre, size, range,
		                        Vector2(s.viewport.ex - s.viewport.sx, s.viewport.ey - s.viewport.sy), s);
		const Matrix4 cell =
		    Matrix4::TranslationMatrix(Vector3(origin.x, origin.y, 0)) * Matrix4::ScaleMatrix(Vector3(0.5f, 0.5f, 1));
		s.shadow_matrix = Times(cell * ClipToTexture(), s.projection);
		s.split_distance = upper * light.shadow_range;
		lower = upper;
	}
}

} // namespace vx::render

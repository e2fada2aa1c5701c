#pragma once

#include "engine/math/frustum_planes.h"
#include "engine/math/matrix4.h"
#include "engine/math/matrix44.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/render_system/light_source.h"
#include "engine/render_system/render_primitive.h"

#include <cstdint>

namespace vx::render {

// One frustum of a shadowed light: where it lies in the shadow map, how it looks at the scene,
// and the shadow casters it gathered.
struct ShadowSlice {
	PrimitiveLists lists;
	// In shadow-map pixels (sx, sy, ex, ey).
	fRect viewport{0, 0, 0, 0};
	// World space; set only when the slice gathers casters.
	FrustumPlanes frustum_planes;
	// The slice camera's world transform.
	Matrix4 view;
	Matrix44 projection = Matrix44::Identity;
	// From the slice camera's space to shadow-map coordinates (x, y) and compare depth (z).
	Matrix44 shadow_matrix = Matrix44::Identity;
	// The far end of a cascade; 0 for the other models.
	float split_distance = 0;
};

// The camera a frame is drawn from, which a linear light's cascades split.
struct ShadowCamera {
	// The camera's world transform.
	Matrix4 view;
	Matrix44 projection = Matrix44::Identity;
	// In pixels.
	fRect viewport{0, 0, 1, 1};
};

// The shadow map's layouts in fractions of its side: a point light's six faces in a 3 x 2 grid
// of cells a third wide, a linear light's four cascades in a 2 x 2 grid. The shaders' slice
// lookup holds the same tables.
inline constexpr float kPointShadowCellWidth = 1.0f / 3.0f;
inline constexpr float kPointShadowCellHeight = 0.5f;
Vector2 PointShadowCellOrigin(uint32_t face);
Vector2 CascadeShadowCellOrigin(uint32_t cascade);

// The face rotations of a point light, applied before its world matrix.
const Matrix4 &PointShadowFaceRotation(uint32_t face);

// Each fills the light's slices (1 for a spot light, 6 for a point light, 4 for a linear light)
// but their lists; the frustum planes only when gather. map_size is the shadow map's side.
void BuildSpotLightShadowSlices(const LightValues &light, const Matrix4 &world, float map_size, bool gather,
                                ShadowSlice *slices);
void BuildPointLightShadowSlices(const LightValues &light, const Matrix4 &world, float map_size, bool gather,
                                 ShadowSlice *slices);
void BuildLinearLightShadowSlices(const LightValues &light, const Matrix4 &world, const ShadowCamera &camera,
                                  float map_size, ShadowSlice *slices);

// The slice camera of a cascade around centre of width size, moved in whole shadow-map texels of
// a viewport of that many pixels, shining along the light's Z axis from range beyond.
void ComputeCascadeSliceView(const Matrix4 &light, const Vector3 &centre, float size, float range,
                             const Vector2 &viewport_size, ShadowSlice &slice);

// How many slices the light's shadow takes: 0 for a light that can have none (a linear light
// without a shadow range: its cascades would have no extent).
uint32_t ShadowSliceCount(const LightValues &light);

} // namespace vx::render

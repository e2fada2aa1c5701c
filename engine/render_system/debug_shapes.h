#pragma once

#include "engine/math/color.h"
#include "engine/math/frustum.h"
#include "engine/math/min_max.h"
#include "engine/math/oriented_box.h"
#include "engine/math/vector3.h"

#include <cstdint>

namespace vx::core {
class Geometry;
}

namespace vx::render {

class RenderSystem;

// Debug shapes drawn at once through the render system's automatic line and triangle drawing
// (single_color), on the renderer's worker. Crosses, frusta and boxes keep the world matrix;
// cubes and squares leave the identity behind, filled boxes their own transform.

// Three axis-aligned segments of half length size through each point.
void DrawCross(RenderSystem &system, uint32_t count, const Vector3 *positions, float size, const Color &color);
// The 12 edges of a perspective frustum; nothing for an orthographic one.
void DrawFrustum(RenderSystem &system, const Frustum &frustum, const Color &color);
void DrawMinMax(RenderSystem &system, uint32_t count, const MinMax *boxes, const Color &color);
// An axis-aligned cube of half side half_size, in (0, 0.5, 1) without a colour, one draw per edge.
void DrawCube(RenderSystem &system, const Vector3 &center, float half_size, const Color *color = nullptr);
// A solid box, in (1, 0.5, 0) without a colour, one draw per triangle.
void DrawFilledOBB(RenderSystem &system, const OBB &box, const Color *color = nullptr);
// A white square outline in the plane z = center.z, one draw per side.
void DrawSquare(RenderSystem &system, const Vector3 &center, float half_size);

} // namespace vx::render

namespace vx::core {

// One line per polygon corner from its vertex along its normal; nothing unless the geometry has
// one normal per corner.
void DrawGeometryNormals(render::RenderSystem &system, const Geometry &geometry, const Color &color,
                         float length = 0.1f);
// The same along the tangent (first colour), then the bitangent (second colour) of each corner.
void DrawGeometryTangents(render::RenderSystem &system, const Geometry &geometry, const Color &t_color,
                          const Color &b_color, float length = 0.1f);

} // namespace vx::core

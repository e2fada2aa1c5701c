/*
 * Queues world-space shapes into engine_3d for Commit3D to flush. The camera is read at that
 * flush, not when a shape is queued, so shapes waiting together are all drawn with the camera set
 * last.
 */
#include "engine/plus/plus.h"
#include "engine/render_system/render_geometry.h"
#include "engine/renderer/texture.h"

namespace vx {

void Plus::Line3D(float x1, float y1, float z1, float x2, float y2, float z2, const Color &c1, const Color &c2) {
	engine_3d.Line(x1, y1, z1, x2, y2, z2, c1, c2);
}

void Plus::Triangle3D(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3,
                      const Color &c1, const Color &c2, const Color &c3) {
	engine_3d.Triangle(x1, y1, z1, x2, y2, z2, x3, y3, z3, c1, c2, c3);
}

void Plus::Quad3D(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3, float z3, float x4,
                  float y4, float z4, const Color &c1, const Color &c2, const Color &c3, const Color &c4,
                  gpu::Texture *texture, float u0, float v0, float u1, float v1) {
	// Held until Commit3D has queued its draw, since the quad refers to the texture by pointer.
	held_3d.Hold(texture);
	engine_3d.Quad(x1, y1, z1, x2, y2, z2, x3, y3, z3, x4, y4, z4, u0, v0, u1, v1, texture, c1, c2, c3, c4);
}

void Plus::Geometry3D(float x, float y, float z, render::Geometry *geometry, float rx, float ry, float rz,
                      float scale) {
	if (!geometry)
		return;
	// The hold comes after the null test and lasts, like a texture's, until Commit3D releases it.
	held_3d.Hold(geometry);
	engine_3d.Geometry(x, y, z, rx, ry, rz, scale, scale, scale, geometry);
}

} // namespace vx

#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/string.h"
#include "engine/render_system/simple_graphic_engine.h"

namespace vx {

namespace core {
class Geometry;
}

// The high-level helper object most scripts use. Made without a renderer; the first one made
// becomes the process's helper object; it is never deleted.
class Plus {
public:
	// The 2D engine draws without depth test or depth writes; the 3D engine keeps the defaults.
	Plus();
	Plus(const Plus &) = delete;
	Plus &operator=(const Plus &) = delete;

	// Generated meshes (generated_meshes.cpp). Each call makes a new core geometry (no reference
	// taken) with one material (the default material path when material is null), named after
	// its kind and arguments unless a name is given, with smooth normals and, where it has UVs,
	// tangent frames. Null, with an error line, for counts the kind cannot be built with (fewer
	// than 3 or more than 65535 slices, negative rings, fewer than 1 subdivision, a grid below 1 x 1, more elements
	// than a geometry holds) or when the storage cannot be had. Caps of more than 128 slices,
	// more corners than a display list takes in one polygon, are built as triangle fans.
	core::Geometry *CreateCapsule(float radius = 0.5f, float height = 2.f, int rings = 6, int slices = 16,
	                              const char *material = nullptr, const char *name = nullptr);
	core::Geometry *CreateCone(float radius = 0.5f, float height = 1.f, int slices = 16, const char *material = nullptr,
	                           const char *name = nullptr);
	core::Geometry *CreateCube(float x_size = 1.f, float y_size = 1.f, float z_size = 1.f,
	                           const char *material = nullptr, const char *name = nullptr);
	core::Geometry *CreateCylinder(float radius = 0.5f, float height = 1.f, int slices = 16,
	                               const char *material = nullptr, const char *name = nullptr);
	core::Geometry *CreatePlane(float width = 1.f, float length = 1.f, int subdivisions = 1,
	                            const char *material = nullptr, const char *name = nullptr);
	core::Geometry *CreateSphere(float radius = 0.5f, int rings = 6, int slices = 16, const char *material = nullptr,
	                             const char *name = nullptr);
	// A grid of width x height points with the heights along Z (value of point (i, k) at
	// i + k * width); null, with a debug line, when the heights are not exactly width x height.
	core::Geometry *CreateGeometryFromHeightmap(int width, int height, const array<float> &heights, float scale = 1.f,
	                                            const char *material = nullptr, const char *name = nullptr);

	// Named by every generated mesh that is given no material.
	string default_material_path = "@core/materials/default.mat";
	// Batches of screen-space items, then of world-space items, drawn when the frame is committed.
	render::SimpleGraphicEngine engine_2d;
	render::SimpleGraphicEngine engine_3d;
};

// Set by start-up; null before.
Plus *GetPlus();
void SetPlus(Plus *object);

} // namespace vx

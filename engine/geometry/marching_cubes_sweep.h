#pragma once

#include "engine/math/vector3.h"

#include <cstdint>

namespace vx::core {

class IsoSurface;

// Marching cubes that visits only the cubes the surface crosses and makes each edge's point once,
// giving the vertices, their order and the indices of the cube-by-cube walk bit for bit.
class MarchingCubesSweep {
public:
	// Adds the field's triangles to the surface and returns true; returns false, the surface
	// untouched, where the walk's running sums of the scale do not give every grid corner one
	// position (a scale that is not a positive number, sums that drift) or where the sweep's
	// scratch would outgrow the field. Given normals_made, on a surface that started empty it also
	// sets the normals of all the vertices, each layer's while its samples are at hand, and says so.
	static bool Run(uint32_t width, uint32_t height, uint32_t depth, const float *field, float isolevel,
	                IsoSurface &surface, const Vector3 &scale, bool *normals_made = nullptr);
};

} // namespace vx::core

#pragma once

#include "engine/geometry/geometry.h"
#include "engine/math/matrix4.h"

#include <cstdint>

namespace vx::core {

// A new geometry (no reference taken) holding the count sources one after the other, each
// transformed by its matrix (all identity when transforms is null; null sources add nothing).
// Materials are merged by path into at most 256 entries, paths beyond the 256th mapping to the
// last. The result has normals, colours, tangent frames and every UV channel of any source for
// all corners, with defaults where a source had none. Null, with an error line, when the sums
// exceed what 32-bit counts can hold or the storage cannot be had.
Geometry *GeometryMerge(const char *name, uint32_t count, const Geometry *const *geometries, const Matrix4 *transforms);

} // namespace vx::core

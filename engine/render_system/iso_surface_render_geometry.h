#pragma once

#include "engine/foundation/binary_blob.h"
#include "engine/foundation/future.h"
#include "engine/geometry/iso_surface.h"
#include "engine/math/vector3.h"

#include <cstdint>

namespace vx::render {
class Geometry;
class Material;
class RenderSystem;
} // namespace vx::render

namespace vx::core {

// Writes the surface into the geometry's single display list (32-bit indices, positions and
// byte normals), on the calling thread: the caller is the renderer's worker. The geometry is
// NotReady meanwhile and Ready after.
void FillRenderGeometryFromIsoSurface(render::RenderSystem &system, const IsoSurface &surface,
                                      render::Geometry &geometry, render::Material &material);

// Queues the fill on the renderer's worker; the task holds all four objects. The future is ready
// once the fill has run.
future<void> IsoSurfaceToRenderGeometry(render::RenderSystem &system, const IsoSurface &surface,
                                        render::Geometry &geometry, render::Material &material);

// Polygonises on any worker, fills the geometry on the renderer's worker, then readies the future.
// The field's memory is read by the first task: the caller keeps the blob alive and unchanged until
// the future is ready. A blob shorter than the field polygonises nothing (with an error).
future<void> PolygoniseIsoSurfaceToRenderGeometry(render::RenderSystem &system, render::Geometry &geometry,
                                                  render::Material &material, uint32_t width, uint32_t height,
                                                  uint32_t depth, const BinaryBlob &field, float isolevel,
                                                  IsoSurface &surface, const Vector3 &scale = Vector3(1, 1, 1));
// The same, the chain owning the field, so that the caller may drop it at once.
future<void> PolygoniseIsoSurfaceToRenderGeometry(render::RenderSystem &system, render::Geometry &geometry,
                                                  render::Material &material, uint32_t width, uint32_t height,
                                                  uint32_t depth, BinaryBlob &&field, float isolevel,
                                                  IsoSurface &surface, const Vector3 &scale = Vector3(1, 1, 1));

} // namespace vx::core

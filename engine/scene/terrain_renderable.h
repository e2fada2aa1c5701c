#pragma once

#include "engine/math/min_max.h"
#include "engine/render_system/render_pass.h"
#include "engine/render_system/surface_shader.h"
#include "engine/renderer/texture.h"
#include "engine/renderer/vertex_layout.h"
#include "engine/scene/terrain_bounds_pyramid.h"

#include <atomic>

namespace vx::core {

class Terrain;

// What the render side reaches of a terrain: the resources its last rebuild made, kept here so
// that drawing reads one object. Made and owned by its terrain; a renderable that outlives its
// terrain answers a zero box and draws nothing.
class TerrainRenderable : public render::IRenderable {
public:
	explicit TerrainRenderable(Terrain *terrain);

	// The local box placed by the node's world matrix.
	MinMax GetMinMax() const override;
	// Inside or clipped.
	bool IsVisible(const FrustumPlanes &frustum) const override;
	// Drawing the patches belongs to the terrain's primitive, which adds itself here; until then
	// a terrain adds nothing.
	void GetRenderPrimitives(const FrustumPlanes &frustum_planes, const Matrix4 &frustum_view,
	                         const FrustumPlanes &camera_planes, const Matrix4 &camera_view,
	                         render::PrimitiveLists &lists, Context context) override;

	Terrain *GetTerrain() const { return terrain.load(std::memory_order_acquire); }
	// For the terrain's end.
	void Detach() { terrain.store(nullptr, std::memory_order_release); }

	// Set by the rebuild. In the terrain's space: (-size.x/2, 0, -size.z/2) to (size.x/2, size.y,
	// size.z/2).
	MinMax local_box;
	TerrainBoundsPyramid pyramid;
	shared_ptr<render::SurfaceShader> surface_shader;
	// Named "heightmap"; not ready until its creation task has run on the rendering worker.
	shared_ptr<gpu::Texture> heightmap_texture;
	// Patch vertices: one UV0 of two normalised unsigned 16-bit values.
	gpu::VertexLayout vertex_layout;

private:
	std::atomic<Terrain *> terrain;
};

} // namespace vx::core

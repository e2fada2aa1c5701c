#pragma once

#include "engine/math/min_max.h"
#include "engine/render_system/render_pass.h"
#include "engine/render_system/surface_shader.h"
#include "engine/renderer/buffer.h"
#include "engine/renderer/texture.h"
#include "engine/renderer/vertex_layout.h"
#include "engine/scene/terrain/terrain_bounds_pyramid.h"
#include "engine/scene/terrain/terrain_patch_mesh.h"

#include <atomic>

namespace vx::gpu {
class Renderer;
}

namespace vx::core {

class Terrain;

// One of the fixed meshes the patches are drawn with, made on the rendering worker.
struct TerrainPatch {
	uint32_t index_count = 0;
	shared_ptr<gpu::Buffer> index_buffer;
	shared_ptr<gpu::Buffer> vertex_buffer;
};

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
	// One TerrainPrimitive in the list of the pass the surface shader draws this context in;
	// nothing without a surface shader or when it draws nowhere. The lists own the primitive.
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
	// Written by their creation tasks on the rendering worker, read by the draws there.
	TerrainPatch full_patch;
	TerrainPatch inner_patch;
	// [side][level difference].
	TerrainPatch strips[BorderCount][kTerrainStripLevels];

	// The mesh of that kind (0 full, 1 inner, then the strips side-major) made into fresh buffers
	// in the patch it belongs to; on the rendering worker. Nothing for a kind out of range.
	static constexpr uint32_t patch_kind_count = 2 + BorderCount * kTerrainStripLevels;
	void CreatePatch(gpu::Renderer &renderer, uint32_t kind);
	TerrainPatch *GetPatch(uint32_t kind);

private:
	std::atomic<Terrain *> terrain;
};

} // namespace vx::core

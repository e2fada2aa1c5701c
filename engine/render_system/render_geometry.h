#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/critical_section.h"
#include "engine/foundation/shared_object.h"
#include "engine/math/matrix4.h"
#include "engine/math/min_max.h"
#include "engine/render_system/render_pass.h"
#include "engine/renderer/buffer.h"
#include "engine/renderer/resource.h"
#include "engine/renderer/value_type.h"
#include "engine/renderer/vertex_layout.h"

#include <cstdint>

namespace vx::core {
class Geometry;
}

namespace vx::render {

class Material;
class PrimitiveLists;
class RenderSystem;

// One indexed triangle list of a render geometry, drawn with one material. Its 16-bit indices
// reach every vertex: a list holds at most kMaxTriangles triangles.
struct DisplayList {
	static constexpr uint32_t kMaxTriangles = 16383;

	// Members in this order so that destruction releases the material, then the vertex buffer,
	// then the index buffer.
	uint32_t index_count = 0;
	gpu::ValueType index_type = gpu::ValueUShort;
	shared_ptr<gpu::Buffer> index_buffer;
	shared_ptr<gpu::Buffer> vertex_buffer;
	gpu::VertexLayout vertex_layout;
	// Object space.
	MinMax bounds;
	shared_ptr<Material> material;
};

// The GPU form of a mesh: display lists cut from a core geometry, one material per material slot
// of the core geometry, and the geometries drawn instead far away (LodProxy) or in shadow passes
// (ShadowProxy). Conversion runs on the renderer's worker and ends Ready, or Failed for a core
// geometry whose polygons do not match its arrays. Drawing only reads it.
class Geometry : public gpu::Resource {
public:
	explicit Geometry(const char *name = nullptr);
	~Geometry() override;

	// Loading has ended, and every material it holds is ready.
	bool IsReady() const override;

	// Queues the conversion of the core geometry on the render system's rendering worker (at once
	// without task workers); the task holds the system, the core geometry and this geometry.
	void Create(RenderSystem *system, core::Geometry *geometry);
	// Back to NotReady and empty, for a reload: proxies, bones, display lists and materials go;
	// flags, LodDistance, bounds and name stay.
	void Free();

	uint32_t GetMaterialCount() const;
	// Null past the count.
	shared_ptr<Material> GetMaterial(uint32_t index) const;
	// Every display list drawn with the slot's current material takes the new one, then the slot
	// does (null allowed). False past the count.
	bool SetMaterial(uint32_t index, Material *material);
	const MinMax &GetMinMax() const { return bounds; }
	uint32_t GetDisplayListCount() const { return display_lists.count(); }

	// The geometry to draw for an object at world seen from a camera at view (its world matrix),
	// walking the LodProxy chain by distance, then taking the ShadowProxy in shadow passes; null
	// when nothing is to be drawn. A chain that comes back to a geometry already walked stops there.
	static Geometry *SelectLod(Geometry *geometry, const Matrix4 &world, const Matrix4 &view,
	                           IRenderable::Context context);
	// Appends one primitive per display list whose material has a surface shader that draws in the
	// context, to the list of that surface's pass. skin is copied into each primitive.
	void GetRenderPrimitives(const Matrix4 &world, uint32_t picking_id, const void *skin, PrimitiveLists &lists,
	                         IRenderable::Context context) const;

	// Slot n holds the material of the core geometry's material n (null when it could not load).
	// A conversion replaces the whole array under materials_lock, which the readers above take:
	// a cached geometry is filled again on the rendering worker while scripts ask it.
	array<shared_ptr<Material>> materials;
	mutable critical_section materials_lock;
	// Of core::Geometry::Flag.
	uint32_t flags = 0;
	// Object space, over all display lists.
	MinMax bounds;
	shared_ptr<Geometry> LodProxy;
	// World units.
	float LodDistance = 0;
	shared_ptr<Geometry> ShadowProxy;
	array<Matrix4> bone_bind_poses;
	// The box of the vertices each bone influences, one per bind pose.
	array<MinMax> bone_bounds;
	array<DisplayList> display_lists;
};

using sGeometry = shared_ptr<Geometry>;

// Converts the core geometry into the render geometry: materials through the system's cache,
// display lists, bones, proxies and bounds; then Ready. A core geometry that fails its checks
// (indices past the vertices, short per-corner arrays) leaves it Failed with an error.
void CoreGeometryToRenderGeometry(RenderSystem *system, const core::Geometry *geometry, Geometry *render_geometry);
// Cuts the polygons of each material into display lists and creates their buffers on the system's
// renderer. The render geometry ends with exactly the lists made.
void BuildDisplayLists(RenderSystem *system, const core::Geometry *geometry, Geometry *render_geometry);

// Writes the render geometry's flags, proxies and material names into core (the geometry it was
// made from) and saves core to path, or to core's own name when path is null. False when the
// material counts differ (the flags and proxies are written all the same) or the save fails.
bool SaveRenderGeometry(const Geometry &geometry, core::Geometry &core, const char *path = nullptr);

} // namespace vx::render

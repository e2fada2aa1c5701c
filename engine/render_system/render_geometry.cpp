/*
 * Holds the runtime side of a render geometry: readiness, material slots, the choice of what to
 * draw for an object, and the way back to a core geometry for saving. For drawing, SelectLod
 * follows the proxies to one geometry, and GetRenderPrimitives turns a geometry's display lists
 * into primitives sorted by pass. Materials are held twice, by slot and by display list; drawing
 * reads the display lists, so SetMaterial updates both. The slot accessors here take
 * materials_lock, while the display lists are walked without it.
 */
#include "engine/render_system/render_geometry.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/geometry_document.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_primitive.h"

#include <atomic>

namespace vx::render {
namespace {

// Longer than any chain a scene builds on purpose; a longer walk is a loop.
constexpr uint32_t kMaxLodSteps = 64;

} // namespace

Geometry::Geometry(const char *name) : Resource(string(name)) {}

Geometry::~Geometry() = default;

bool Geometry::IsReady() const {
	// Only NotReady is refused here, so a Failed geometry passes once its materials are ready.
	// Null slots do not hold it back.
	if (GetState() == NotReady)
		return false;
	std::lock_guard<critical_section> held(materials_lock);
	for (const shared_ptr<Material> &material : materials)
		if (material && !material->IsReady())
			return false;
	return true;
}

uint32_t Geometry::GetMaterialCount() const {
	std::lock_guard<critical_section> held(materials_lock);
	return materials.count();
}

shared_ptr<Material> Geometry::GetMaterial(uint32_t index) const {
	std::lock_guard<critical_section> held(materials_lock);
	// The returned reference is taken under the lock, so the material outlives a conversion that
	// swaps the array right after.
	return index < materials.count() ? materials[index] : nullptr;
}

bool Geometry::SetMaterial(uint32_t index, Material *material) {
	std::lock_guard<critical_section> held(materials_lock);
	if (index >= materials.count())
		return false;
	// Lists are matched by material, not by slot: with material A in slots 0 and 1, setting slot 0
	// to B moves the lists of both to B, while slot 1 still holds A. The slot is overwritten last,
	// which keeps the old material alive during the comparison.
	Material *current = materials[index].get();
	for (DisplayList &list : display_lists)
		if (list.material.get() == current)
			list.material = material;
	materials[index] = material;
	return true;
}

void Geometry::Free() {
	SetNotReady();
	LodProxy.reset();
	ShadowProxy.reset();
	bone_bind_poses.resize(0);
	bone_bounds.resize(0);
	display_lists.resize(0);
	// Declared outside the locked block, so the references it takes over are released after the
	// lock is.
	array<shared_ptr<Material>> dropped;
	{
		std::lock_guard<critical_section> held(materials_lock);
		dropped = std::move(materials);
	}
}

Geometry *Geometry::SelectLod(Geometry *geometry, const Matrix4 &world, const Matrix4 &view,
                              IRenderable::Context context) {
	if (!geometry || !geometry->IsReady())
		return nullptr;
	const Vector3 offset = world.GetTranslation() - view.GetTranslation();
	const float d2 = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
	Geometry *chosen = geometry;
	// Squared lengths are compared, which spares the root: an offset of (6, 8, 0) gives 100 and
	// passes a LodDistance of 10. Each geometry reached is tested with its own LodDistance; at 0
	// the test passes at every distance.
	for (uint32_t steps = 0; d2 >= chosen->LodDistance * chosen->LodDistance; ++steps) {
		if (chosen->flags & core::Geometry::LodProxyNull)
			return nullptr;
		if (!chosen->LodProxy)
			break;
		// By now 64 proxies have been followed; the one reached is kept.
		if (steps == kMaxLodSteps) {
			// Once per process: the walk runs every frame.
			static std::atomic<bool> logged{false};
			if (!logged.exchange(true))
				error(format("Geometry '%1' has a LodProxy chain that loops").arg(geometry->GetName()).c_str());
			break;
		}
		chosen = chosen->LodProxy.get();
	}
	// The flag and proxy read are those of the chosen level, not of the geometry passed in.
	if (context == IRenderable::ContextShadow) {
		if (chosen->flags & core::Geometry::ShadowProxyNull)
			return nullptr;
		if (chosen->ShadowProxy)
			chosen = chosen->ShadowProxy.get();
	}
	return chosen;
}

void Geometry::GetRenderPrimitives(const Matrix4 &world, uint32_t picking_id, const void *skin, PrimitiveLists &lists,
                                   IRenderable::Context context) const {
	for (const DisplayList &list : display_lists) {
		Material *material = list.material.get();
		const SurfaceShader *surface = material ? material->GetSurfaceShader().get() : nullptr;
		if (!surface)
			continue;
		const RenderPass::Pass pass = surface->GetPass(context);
		// This also keeps the index into lists.primitives in range.
		if (pass >= RenderPass::PassCount)
			continue;
		RenderPrimitive primitive;
		primitive.index_count = list.index_count;
		primitive.index_type = list.index_type;
		primitive.index_buffer = list.index_buffer.get();
		primitive.vertex_buffer = list.vertex_buffer.get();
		primitive.vertex_layout = list.vertex_layout;
		primitive.bounds = list.bounds.Transformed(world);
		primitive.material = material;
		primitive.primitive_type = gpu::PrimitiveTriangle;
		primitive.picking_id = picking_id;
		primitive.skin = skin;
		primitive.world = world;
		lists.primitives[pass].push_back(primitive);
	}
}

} // namespace vx::render

namespace vx::render {

bool SaveRenderGeometry(const Geometry &geometry, core::Geometry &core, const char *path) {
	core.flags = geometry.flags;
	// Proxies are stored by name; an empty name is read back as no proxy.
	core.LodProxy = geometry.LodProxy ? geometry.LodProxy->GetName() : string();
	core.LodDistance = geometry.LodDistance;
	core.ShadowProxy = geometry.ShadowProxy ? geometry.ShadowProxy->GetName() : string();
	if (core.GetMaterialCount() != geometry.materials.count())
		return false;
	for (uint32_t n = 0; n < geometry.materials.count(); ++n)
		core.SetMaterial(int(n), geometry.materials[n] ? geometry.materials[n]->GetName().c_str() : "");
	const string target = path ? string(path) : core.GetName();
	return core::SaveCoreGeometry(target.c_str(), &core);
}

} // namespace vx::render

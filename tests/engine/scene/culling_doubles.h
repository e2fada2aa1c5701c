#pragma once

// Renderables for culling tests: a box of its own that records the gatherings and visibility
// tests it sees, and box-shaped view volumes.

#include "engine/math/frustum_planes.h"
#include "engine/render_system/render_pass.h"
#include "engine/render_system/render_primitive.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace vx::test {

// A renderable whose world box is set by hand. Each gathering appends one opaque record whose
// picking id is the renderable's id.
class BoxRenderable : public render::IRenderable {
public:
	BoxRenderable(uint32_t id, const MinMax &box) : id(id), box(box) {}

	MinMax GetMinMax() const override { return box; }
	bool IsVisible(const FrustumPlanes &frustum) const override {
		tests.fetch_add(1, std::memory_order_relaxed);
		return ClassifyMinMax(frustum, box) != Outside;
	}
	void GetRenderPrimitives(const FrustumPlanes &, const Matrix4 &, const FrustumPlanes &, const Matrix4 &,
	                         render::PrimitiveLists &lists, Context context) override {
		render::RenderPrimitive primitive;
		primitive.picking_id = id;
		primitive.bounds = box;
		lists.primitives[render::RenderPass::Opaque].push_back(primitive);
		last_context = context;
	}

	uint32_t id;
	MinMax box;
	mutable std::atomic<uint32_t> tests{0};
	Context last_context = ContextDefault;
};

// The unit box at (x, y, z).
inline MinMax UnitAt(float x, float y, float z) { return MinMax(Vector3(x, y, z), Vector3(x + 1, y + 1, z + 1)); }

// The planes of the axis-aligned volume from lo to hi (normals outwards).
inline FrustumPlanes BoxVolume(const Vector3 &lo, const Vector3 &hi) {
	FrustumPlanes planes;
	planes.plane[0] = Vector4(0, 1, 0, -hi.y);
	planes.plane[1] = Vector4(0, -1, 0, lo.y);
	planes.plane[2] = Vector4(-1, 0, 0, lo.x);
	planes.plane[3] = Vector4(1, 0, 0, -hi.x);
	planes.plane[4] = Vector4(0, 0, -1, lo.z);
	planes.plane[5] = Vector4(0, 0, 1, -hi.z);
	return planes;
}

// The ids of the records one gathering of the renderable appends, in order.
inline std::vector<uint32_t> Gathered(render::IRenderable &renderable, const FrustumPlanes &planes,
                                      render::IRenderable::Context context = render::IRenderable::ContextDefault) {
	render::PrimitiveLists lists;
	renderable.GetRenderPrimitives(planes, Matrix4::Identity, planes, Matrix4::Identity, lists, context);
	std::vector<uint32_t> ids;
	for (const render::RenderPrimitive &primitive : lists.primitives[render::RenderPass::Opaque])
		ids.push_back(primitive.picking_id);
	lists.Clear();
	return ids;
}

} // namespace vx::test

#pragma once

// A renderable of a test's own: one render geometry drawn at several world matrices, each with its
// picking id, as one object of the scene would hand out its primitives. Free of the test
// framework, so that benchmarks draw it too.

#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_primitive.h"

#include <utility>
#include <vector>

namespace vx::render::test {

class GeometryRenderable : public IRenderable {
public:
	struct Placement {
		Matrix4 world;
		uint32_t picking_id = 0;
	};

	GeometryRenderable(sGeometry geometry, std::vector<Placement> placements)
	    : geometry(std::move(geometry)), placements(std::move(placements)) {}

	MinMax GetMinMax() const override { return geometry->GetMinMax(); }
	bool IsVisible(const FrustumPlanes &) const override { return visible; }
	void GetRenderPrimitives(const FrustumPlanes &, const Matrix4 &, const FrustumPlanes &, const Matrix4 &camera_view,
	                         PrimitiveLists &lists, Context context) override {
		for (const Placement &p : placements)
			if (Geometry *chosen = Geometry::SelectLod(geometry.get(), p.world, camera_view, context))
				chosen->GetRenderPrimitives(p.world, p.picking_id, nullptr, lists, context);
	}

	sGeometry geometry;
	std::vector<Placement> placements;
	bool visible = true;
};

// The renderables as the frame takes them, one reference each.
inline shared_array_list<IRenderable *> RenderableList(std::initializer_list<IRenderable *> renderables) {
	shared_array_list<IRenderable *> list;
	for (IRenderable *r : renderables)
		list.push_back(r);
	return list;
}

} // namespace vx::render::test

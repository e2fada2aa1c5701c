/*
 * Collects draws during a frame in two queues, ready-made primitives and geometry commands, and
 * later sorts both into the lists of each render pass. One bounding box covers both queues and
 * decides visibility for the whole renderable. The queues drive that box: while both are empty,
 * the next box replaces it instead of growing it.
 */
#include "engine/render_system/immediate_renderable.h"

#include "engine/math/frustum_planes.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/surface_shader.h"

namespace vx::render {

void ImmediateRenderable::Include(const MinMax &world_box) {
	if (IsEmpty())
		bounds = world_box;
	else
		bounds.Grow(world_box);
}

void ImmediateRenderable::DrawBuffers(uint32_t index_count, gpu::Buffer *index_buffer, gpu::Buffer *vertex_buffer,
                                      const gpu::VertexLayout &layout, Material *material, const MinMax &box,
                                      const Matrix4 &world, gpu::ValueType index_type,
                                      gpu::PrimitiveType primitive_type) {
	// Must come before the push_back: Include asks whether the queues are empty, and a primitive
	// pushed first would make the first box of a frame grow the previous frame's bounds.
	Include(box.Transformed(world));
	RenderPrimitive p;
	p.index_count = index_count;
	p.index_type = index_type;
	p.index_buffer = index_buffer;
	p.vertex_buffer = vertex_buffer;
	p.vertex_layout = layout;
	// The renderable's bounds so far, as every primitive of it carries.
	p.bounds = bounds;
	p.material = material;
	p.primitive_type = primitive_type;
	p.world = world;
	primitives.push_back(p);
}

void ImmediateRenderable::DrawGeometry(Geometry *geometry, const Matrix4 &world) {
	if (!geometry)
		return;
	Include(geometry->GetMinMax().Transformed(world));
	commands.push_back(new DrawGeometryCommand{geometry, world});
}

// The bounds keep their old value here; the emptied queues make the next Include overwrite them.
void ImmediateRenderable::Clear() {
	primitives.clear(true);
	commands.clear(true);
}

bool ImmediateRenderable::IsVisible(const FrustumPlanes &frustum) const {
	return ClassifyMinMax(frustum, bounds) != Outside;
}

void ImmediateRenderable::GetRenderPrimitives(const FrustumPlanes &, const Matrix4 &, const FrustumPlanes &,
                                              const Matrix4 &camera_view, PrimitiveLists &lists, Context context) {
	for (const RenderPrimitive &p : primitives) {
		// A material still loading, failed or without a surface shader has nothing to draw with.
		if (!p.material || !p.material->IsDrawable())
			continue;
		// A pass of PassCount or above has no list to index, so such a primitive is left out for
		// this context.
		const RenderPass::Pass pass = p.material->GetSurfaceShader()->GetPass(context);
		if (pass < RenderPass::PassCount)
			lists.primitives[pass].push_back(p);
	}
	for (const DrawGeometryCommand *command : commands)
		if (Geometry *geometry = Geometry::SelectLod(command->geometry.get(), command->world, camera_view, context))
			geometry->GetRenderPrimitives(command->world, 0, nullptr, lists, context);
}

} // namespace vx::render

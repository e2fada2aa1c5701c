#pragma once

#include "engine/foundation/vector.h"
#include "engine/math/matrix4.h"
#include "engine/math/min_max.h"
#include "engine/render_system/render_pass.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_primitive.h"

namespace vx::render {

// A render geometry queued for a frame, held until the queue is cleared.
struct DrawGeometryCommand {
	shared_ptr<Geometry> geometry;
	Matrix4 world;
};

// A renderable filled during a frame with raw GPU buffers, which the frame's primitive lists
// gather like any other. No lock: its owner serialises filling, gathering and clearing. The
// buffers and materials are not held: they outlive the frame they are drawn in.
class ImmediateRenderable : public IRenderable {
public:
	// Queues one primitive; the bounds grow by the box under the world matrix (they become that
	// box when nothing was queued).
	void DrawBuffers(uint32_t index_count, gpu::Buffer *index_buffer, gpu::Buffer *vertex_buffer,
	                 const gpu::VertexLayout &layout, Material *material, const MinMax &box, const Matrix4 &world,
	                 gpu::ValueType index_type = gpu::ValueUShort,
	                 gpu::PrimitiveType primitive_type = gpu::PrimitiveTriangle);
	// Queues a render geometry (held until Clear) at the world matrix; the bounds take its box
	// under that matrix. Nothing for a null geometry.
	void DrawGeometry(Geometry *geometry, const Matrix4 &world);
	// Drops everything queued and frees the storage.
	void Clear();

	MinMax GetMinMax() const override { return bounds; }
	bool IsVisible(const FrustumPlanes &frustum) const override;
	// Each queued primitive to the list of its material's pass, one whose material is null or not
	// ready to draw passed over; then each queued geometry's primitives, at the level of detail
	// the camera sees.
	void GetRenderPrimitives(const FrustumPlanes &frustum_planes, const Matrix4 &frustum_view,
	                         const FrustumPlanes &camera_planes, const Matrix4 &camera_view, PrimitiveLists &lists,
	                         Context context) override;

	const vector<RenderPrimitive> &GetPrimitives() const { return primitives; }
	uint32_t GetCommandCount() const { return commands.size(); }

private:
	// Whether nothing is queued: the next box replaces the bounds.
	bool IsEmpty() const { return primitives.empty() && commands.empty(); }
	void Include(const MinMax &world_box);

	MinMax bounds;
	vector<RenderPrimitive> primitives;
	auto_vector<DrawGeometryCommand *> commands;
};

} // namespace vx::render

#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/vector.h"
#include "engine/math/matrix4.h"
#include "engine/math/min_max.h"
#include "engine/render_system/render_pass.h"
#include "engine/renderer/buffer.h"
#include "engine/renderer/value_type.h"
#include "engine/renderer/vertex_layout.h"

#include <cstdint>

namespace vx::render {

class Material;
class RenderStateCache;
class RenderSystem;

// One indexed draw of one material with one world transform. It holds no references: buffers,
// material and skin belong to whoever appended it and outlive the frame it is drawn in.
struct RenderPrimitive {
	uint32_t index_count = 0;
	gpu::ValueType index_type = gpu::ValueUShort;
	gpu::Buffer *index_buffer = nullptr;
	gpu::Buffer *vertex_buffer = nullptr;
	gpu::VertexLayout vertex_layout;
	MinMax bounds;
	Material *material = nullptr;
	gpu::PrimitiveType primitive_type = gpu::PrimitiveTriangle;
	uint32_t picking_id = 0;
	// The drawn object's skinning data; null when not skinned.
	const void *skin = nullptr;
	Matrix4 world;
};

// A primitive that draws itself; the lists holding it own it.
class CustomPrimitive {
public:
	virtual ~CustomPrimitive() = default;
	virtual void Draw(RenderSystem &system, RenderStateCache &cache, const RenderPass &pass) = 0;
	// In world space.
	virtual MinMax GetMinMax() const = 0;
};

// The primitives of one view or one shadow slice, by pass. Cleared after each use, so that the
// storage is reused from frame to frame.
class PrimitiveLists {
public:
	PrimitiveLists() = default;
	PrimitiveLists(const PrimitiveLists &) = delete;
	PrimitiveLists &operator=(const PrimitiveLists &) = delete;
	// Frees the storage; custom primitives still held are not deleted: owners clear first.
	~PrimitiveLists() = default;

	// Empties every list, keeping the storage; deletes the custom primitives.
	void Clear();

	vector<RenderPrimitive> primitives[RenderPass::PassCount];
	vector<CustomPrimitive *> custom[RenderPass::PassCount];
};

// Appends, for each renderable that the frustum sees, its primitives to the lists.
void BuildFrustumPrimitiveLists(IRenderable *const *renderables, uint32_t count, const FrustumPlanes &frustum_planes,
                                const Matrix4 &frustum_view, const FrustumPlanes &camera_planes,
                                const Matrix4 &camera_view, PrimitiveLists &lists, IRenderable::Context context);

// The same over a list of renderables in list order.
void BuildFrustumPrimitiveLists(const shared_array_list<IRenderable *> &renderables,
                                const FrustumPlanes &frustum_planes, const Matrix4 &frustum_view,
                                const FrustumPlanes &camera_planes, const Matrix4 &camera_view, PrimitiveLists &lists,
                                IRenderable::Context context);

// Draws the primitives sorted (nearest first, farthest first in the transparent pass), each run of
// equal vertex buffer and material as one instanced draw. A primitive whose material is null, not
// Ready or without a surface shader is skipped.
void DrawRenderPrimitives(RenderSystem *system, const RenderPrimitive *primitives, uint32_t count,
                          const RenderPass &pass);
// The state of first, then one draw of count instances whose records are in instances.
void DrawInstancedRenderPrimitives(RenderSystem *system, const RenderPass &pass, const RenderPrimitive &first,
                                   uint32_t instance_count, gpu::Buffer *instances);
void DrawCustomPrimitives(RenderSystem *system, CustomPrimitive *const *items, uint32_t count, const RenderPass &pass);

// One sort record: the 192-bit key from the most significant word (depth key, material address,
// vertex buffer address) and the primitive.
struct RenderPrimitiveSortRecord {
	uint64_t key[3];
	const RenderPrimitive *primitive;
};

// The depth as an unsigned key in the floats' order, -0.0 before +0.0.
inline uint32_t DepthSortKey(float depth) {
	uint32_t bits;
	static_assert(sizeof(bits) == sizeof(depth));
	__builtin_memcpy(&bits, &depth, sizeof(bits));
	return (bits & 0x80000000u) ? 0x7FFFFFFFu - (bits & 0x7FFFFFFFu) : bits | 0x80000000u;
}

// Stable ascending radix sort of the first count records of a, b being scratch of as many.
// Answers the one of the two that holds the sorted records.
RenderPrimitiveSortRecord *SortRenderPrimitives(uint32_t count, RenderPrimitiveSortRecord *a,
                                                RenderPrimitiveSortRecord *b);

// The 80 bytes of one instance: the world as a column-major 4x4, then the picking colour.
void WriteInstanceRecord(const RenderPrimitive &primitive, float *record);
inline constexpr uint32_t kInstanceRecordSize = 80;

} // namespace vx::render

#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/math/matrix4.h"
#include "engine/math/matrix44.h"
#include "engine/math/min_max.h"
#include "engine/math/rect.h"
#include "engine/math/vector3.h"
#include "engine/render_system/render_primitive.h"
#include "engine/renderer/shader.h"

#include <cstdint>

namespace vx::gpu {
class Renderer;
}

namespace vx::core {

class TerrainRenderable;

// One view of a terrain: on every draw a quadtree of patches is chosen from the view's matrices,
// each box split while its extent on screen is large against the subdivision threshold, and each
// chosen leaf is drawn with the shared patch mesh, its sides closed by border strips towards
// coarser neighbours. Made per pass by the renderable and owned by the render system's lists.
//
// The records come from one block allocated with the primitive, so that choosing the patches
// allocates nothing.
class TerrainPrimitive : public render::CustomPrimitive {
public:
	static constexpr uint32_t capacity = 8192;
	// Once this many records are in use every new one is a leaf: what the recursion still has to
	// close fits into the rest.
	static constexpr uint32_t record_limit = capacity - 512;
	static constexpr uint32_t max_depth = 32;

	enum State : uint32_t { Inner = 0, Leaf = 1, Culled = 2 };

	// The children of an inner record, in quadrant order: 0 low X and high Z, 1 high X and high Z,
	// 2 low X and low Z, 3 high X and low Z.
	struct Record {
		uint32_t state;
		uint16_t children[4];
	};
	struct PathEntry {
		uint8_t quadrant;
		uint16_t record;
	};

	// What the terrain draws with, taken when the primitive is made.
	struct Settings {
		Vector3 size{0, 0, 0};
		int32_t subdivision_threshold = 16;
		int32_t max_recursion = 24;
		float min_precision = 1.f;
		bool wireframe = false;
		// The node's.
		Matrix4 world;
		uint32_t uid = 0;
	};

	// A leaf as Traverse meets it.
	struct Patch {
		MinMax box;
		uint8_t differences[4];
	};

	// Indexed by side * 4 + quadrant: the quadrant of the neighbour in the same parent (-1 when
	// it lies outside the parent), and the quadrant on the other side of the shared edge.
	static const int8_t neighbour_in_parent[16];
	static const uint8_t mirrored_quadrant[16];

	TerrainPrimitive(TerrainRenderable *renderable, const Settings &settings);
	~TerrainPrimitive() override;
	TerrainPrimitive(const TerrainPrimitive &) = delete;
	TerrainPrimitive &operator=(const TerrainPrimitive &) = delete;

	// Chooses the patches for the renderer's current view and draws them with the program of the
	// pass; nothing while the surface shader, its program or the heightmap is not ready.
	void Draw(render::RenderSystem &system, render::RenderStateCache &cache, const render::RenderPass &pass) override;
	// The terrain's box placed by the node's world matrix.
	MinMax GetMinMax() const override;

	// Builds the quadtree from the root for a view. terrain_to_view takes the terrain's space into
	// the view's (the inverse of the view matrix after the node's world matrix); viewport in
	// pixels. False when the block of records could not be allocated.
	bool Refine(const Matrix4 &terrain_to_view, const Matrix44 &projection, const fRect &viewport);
	// The screen extent of a box of the terrain's space in the view of the last Refine: the
	// diagonal in pixels over the normalised device range of 2; -1 when it is not on screen.
	float ScreenExtent(const MinMax &box) const;
	// The level difference of side s of the leaf at depth, whose path the stack holds.
	uint32_t LevelDifference(uint32_t side, uint32_t depth) const;

	// The leaves of the last Refine in drawing order, with their differences; at most capacity.
	uint32_t CollectPatches(Patch *out, uint32_t room);
	// Draws the leaves of the last Refine with the renderer's current program, origin and size
	// being the handles of the patch's two values.
	void DrawPatches(gpu::Renderer &renderer, const gpu::ShaderVariable &origin, const gpu::ShaderVariable &size);

	uint32_t GetRecordCount() const { return count; }
	const Record &GetRecord(uint32_t index) const { return records[index]; }
	const Settings &GetSettings() const { return settings; }

private:
	uint32_t Build(MinMax box, uint32_t depth);
	// Looks the box's heights up in the bounds pyramid.
	void LookUpHeights(MinMax &box) const;
	template <class Visit>
	void Traverse(uint32_t record, const MinMax &box, uint8_t quadrant, uint32_t depth, Visit &visit);
	bool Prepare(render::RenderSystem &system, render::RenderStateCache &cache, const render::RenderPass &pass);
	void DrawPatch(gpu::Renderer &renderer, const Patch &patch);

	// Held, so that a terrain gone before the frame's end leaves its resources to the draw.
	shared_ptr<TerrainRenderable> renderable;
	Settings settings;
	Record *records;
	uint32_t count = 0;
	PathEntry path[max_depth + 1] = {};
	// The view of the last Refine.
	Matrix4 to_view;
	Matrix44 projection;
	float viewport_width = 0, viewport_height = 0;
	// Valid during a draw.
	gpu::ShaderVariable origin_variable, size_variable;
};

// A child's box: the parent's halved in X and Z at its centre, on the quadrant's side.
MinMax TerrainQuadrantBox(const MinMax &box, uint32_t quadrant);

} // namespace vx::core

/*
 * Draws a terrain with detail fitted to the view. A draw first builds a quadtree of records from
 * the renderer's matrices, splitting boxes that are large on screen and culling those off it, then
 * sets the render state, and last walks the tree and draws its leaves. The walk keeps the path
 * from the root in a member, from which a leaf finds how much coarser its neighbours are. Tree,
 * path and view belong to the primitive, so a walk needs a refinement before it and two walks must
 * not overlap.
 */
#include "engine/scene/terrain/terrain_primitive.h"

#include "engine/render_system/render_state_cache.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/shader_language/glsl_builtins.h"
#include "engine/scene/terrain/terrain_renderable.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vx::core {

// Four entries per side. Side 2 (-X) with quadrant 1 reads entry 9, which is 0: the neighbour is
// the sibling at low X.
const int8_t TerrainPrimitive::neighbour_in_parent[16] = {-1, -1, 0, 1, 2, 3, -1, -1, -1, 0, -1, 2, 1, -1, 3, -1};
const uint8_t TerrainPrimitive::mirrored_quadrant[16] = {2, 3, 0, 1, 2, 3, 0, 1, 1, 0, 3, 2, 1, 0, 3, 2};

// The Y range is passed on unchanged. Build narrows it by look-up, while Traverse starts from the
// local box and so hands each patch the terrain's whole height range.
MinMax TerrainQuadrantBox(const MinMax &box, uint32_t quadrant) {
	const float cx = (box.mn.x + box.mx.x) * 0.5f, cz = (box.mn.z + box.mx.z) * 0.5f;
	MinMax child = box;
	if (quadrant & 1)
		child.mn.x = cx;
	else
		child.mx.x = cx;
	// Quadrants 0 and 1 lie on the high Z side.
	if (quadrant & 2)
		child.mx.z = cz;
	else
		child.mn.z = cz;
	return child;
}

TerrainPrimitive::TerrainPrimitive(TerrainRenderable *renderable, const Settings &settings)
    : renderable(renderable), settings(settings), records(new (std::nothrow) Record[capacity]) {}

TerrainPrimitive::~TerrainPrimitive() { delete[] records; }

MinMax TerrainPrimitive::GetMinMax() const { return renderable->local_box.Transformed(settings.world); }

bool TerrainPrimitive::Refine(const Matrix4 &terrain_to_view, const Matrix44 &view_to_clip, const fRect &viewport) {
	// Reset before the test, so that after a failure CollectPatches and DrawPatches find an empty
	// tree.
	count = 0;
	if (!records)
		return false;
	to_view = terrain_to_view;
	projection = view_to_clip;
	viewport_width = viewport.GetWidth();
	viewport_height = viewport.GetHeight();
	Build(renderable->local_box, 0);
	return true;
}

// Without a pyramid the box keeps the heights it came with, its parent's or the local box's.
void TerrainPrimitive::LookUpHeights(MinMax &box) const {
	const TerrainBoundsPyramid &pyramid = renderable->pyramid;
	if (!pyramid.IsBuilt())
		return;
	const Vector3 &size = settings.size;
	// A cell index from a position, kept inside the level (not-a-number goes to the first cell).
	auto cell = [](float position, uint32_t side) {
		const float t = std::trunc(position);
		return !(t >= 0) ? 0u : t > float(side - 1) ? side - 1 : uint32_t(t);
	};
	// Levels whose cells are under half the box's size cannot hold it: the search starts at the
	// finest level that may, which finds the same cell.
	const float span = std::max((box.mx.x - box.mn.x) / size.x, (box.mx.z - box.mn.z) / size.z);
	// For a box a quarter of the terrain wide, span is 0.25: 8 * 0.25 = 2 still steps down, 4 *
	// 0.25 = 1 stops, and the search starts at level 2.
	uint32_t first = TerrainBoundsPyramid::level_count - 1;
	while (first > 0 && float(1u << first) * span >= 2)
		--first;
	// Level 0 skips the size test below, so the loop ends there at the latest.
	for (uint32_t level = first;; --level) {
		const TerrainBoundsLevel &cells = pyramid.GetLevel(level);
		const float f = float(cells.side);
		const float x0 = f * (box.mn.x / size.x + 0.5f), z0 = f * (box.mn.z / size.z + 0.5f);
		const float x1 = f * (box.mx.x / size.x + 0.5f), z1 = f * (box.mx.z / size.z + 0.5f);
		const uint32_t column = cell(x0, cells.side), row = cell(z0, cells.side);
		// The box spans more than one cell: one of the next coarser level may hold it.
		if (level > 0 && (x1 > float(column + 1) || z1 > float(row + 1)))
			continue;
		const TerrainCell &found = cells.At(row, column);
		box.mn.y = float(found.min) / 65535.f * size.y;
		box.mx.y = float(found.max) / 65535.f * size.y;
		return;
	}
}

// Projects the eight corners and measures the rectangle around them, parts beyond the screen
// included. A box that just fills a 1920 x 1080 view spans 2 in both directions and gives
// sqrt(3840^2 + 2160^2), about 4406.
float TerrainPrimitive::ScreenExtent(const MinMax &box) const {
	const float *v = to_view.e, *p = projection.e;
	uint32_t raised = 0;
	float min_x = 0, max_x = 0, min_y = 0, max_y = 0;
	for (uint32_t i = 0; i < 8; ++i) {
		const float x = i & 1 ? box.mx.x : box.mn.x, y = i & 2 ? box.mx.y : box.mn.y, z = i & 4 ? box.mx.z : box.mn.z;
		const float vx = v[0] * x + v[1] * y + v[2] * z + v[3];
		const float vy = v[4] * x + v[5] * y + v[6] * z + v[7];
		float vz = v[8] * x + v[9] * y + v[10] * z + v[11];
		// Corners behind the near distance count as on it, so that a box around the viewer keeps
		// a finite extent.
		if (vz < 0.1f) {
			vz = 0.1f;
			++raised;
		}
		const float w = p[12] * vx + p[13] * vy + p[14] * vz + p[15];
		const float sx = (p[0] * vx + p[1] * vy + p[2] * vz + p[3]) / w;
		const float sy = (p[4] * vx + p[5] * vy + p[6] * vz + p[7]) / w;
		if (i == 0) {
			min_x = max_x = sx;
			min_y = max_y = sy;
			continue;
		}
		min_x = std::min(min_x, sx);
		max_x = std::max(max_x, sx);
		min_y = std::min(min_y, sy);
		max_y = std::max(max_y, sy);
	}
	if (raised == 8)
		return -1;
	if (max_x < -1 || min_x > 1 || max_y < -1 || min_y > 1)
		return -1;
	const float w = (max_x - min_x) * viewport_width, h = (max_y - min_y) * viewport_height;
	return std::sqrt(w * w + h * h);
}

// A record is numbered before its children. The box is a copy, so heights found here reach the
// children but not the caller.
uint32_t TerrainPrimitive::Build(MinMax box, uint32_t depth) {
	const uint32_t index = count++;
	records[index].children[0] = 0;
	// From here at most 32 parents are open with up to three more children each, 96 records, which
	// the 512 spare ones hold. These leaves skip the visibility test.
	if (count > record_limit) {
		records[index].state = Leaf;
		return index;
	}
	records[index].state = Inner;
	LookUpHeights(box);
	const float extent = ScreenExtent(box);
	// Written negated so that a not-a-number extent is culled as well.
	if (!(extent >= 0)) {
		records[index].state = Culled;
		return index;
	}
	// The path stack holds no deeper level than max_depth.
	const uint32_t deepest = uint32_t(std::clamp(settings.max_recursion, 0, int32_t(max_depth)));
	// At the default threshold of 16 a box splits above an extent of 1024. Its quads must also be
	// wider in X than min_precision: at 1, a box of 100 units may split (1.56), its children of 50
	// may not (0.78).
	if (extent / 64 > float(settings.subdivision_threshold) && (box.mx.x - box.mn.x) / 64 > settings.min_precision &&
	    depth < deepest) {
		for (uint32_t k = 0; k < 4; ++k) {
			const uint32_t child = Build(TerrainQuadrantBox(box, k), depth + 1);
			records[index].children[k] = uint16_t(child);
		}
		return index;
	}
	records[index].state = Leaf;
	return index;
}

// Climbs from the leaf to the first ancestor whose neighbour shares its parent, then walks down
// from that parent through the mirrored quadrants. For a leaf reached by quadrants 0 and 1, side 3
// (+X) climbs to i = 1 and goes down to the root's child 1; if that is a leaf, the answer is 2 - 1
// = 1.
uint32_t TerrainPrimitive::LevelDifference(uint32_t side, uint32_t depth) const {
	if (depth == 0)
		return 0;
	uint32_t i = depth;
	while (neighbour_in_parent[side * 4 + path[i].quadrant] < 0)
		if (--i == 0)
			return 0; // the terrain's border
	if (i == depth)
		return 0; // a sibling
	uint32_t current = path[i - 1].record;
	for (uint32_t j = i; j <= depth; ++j) {
		current = records[current].children[mirrored_quadrant[side * 4 + path[j].quadrant]];
		const uint32_t state = records[current].state;
		if (state == Leaf)
			return depth - j;
		// Nothing is drawn in a culled neighbour, so there is no edge to match.
		if (state == Culled)
			return 0;
	}
	// As fine or finer: the neighbour closes the edge.
	return 0;
}

template <class Visit>
void TerrainPrimitive::Traverse(uint32_t index, const MinMax &box, uint8_t quadrant, uint32_t depth, Visit &visit) {
	const Record &record = records[index];
	if (record.state == Culled)
		return;
	// Written before the descent, because LevelDifference reads the entries of the leaf's
	// ancestors.
	path[depth] = {quadrant, uint16_t(index)};
	if (record.state == Inner) {
		for (uint8_t k = 0; k < 4; ++k)
			Traverse(record.children[k], TerrainQuadrantBox(box, k), k, depth + 1, visit);
		return;
	}
	Patch patch{box, {}};
	for (uint32_t side = 0; side < BorderCount; ++side)
		patch.differences[side] = uint8_t(std::min(LevelDifference(side, depth), 255u));
	visit(patch);
}

// Counts all leaves but writes only the first ones up to room, so a larger result tells that the
// list was cut short.
uint32_t TerrainPrimitive::CollectPatches(Patch *out, uint32_t room) {
	uint32_t n = 0;
	auto collect = [&](const Patch &patch) {
		if (n < room)
			out[n] = patch;
		++n;
	};
	if (count)
		Traverse(0, renderable->local_box, 0, 0, collect);
	return n;
}

void TerrainPrimitive::DrawPatches(gpu::Renderer &renderer, const gpu::ShaderVariable &origin,
                                   const gpu::ShaderVariable &size) {
	origin_variable = origin;
	size_variable = size;
	auto draw = [&](const Patch &patch) { DrawPatch(renderer, patch); };
	if (count)
		Traverse(0, renderable->local_box, 0, 0, draw);
}

void TerrainPrimitive::DrawPatch(gpu::Renderer &renderer, const Patch &patch) {
	const bool full = !(patch.differences[0] | patch.differences[1] | patch.differences[2] | patch.differences[3]);
	const float origin[3] = {patch.box.mn.x, patch.box.mn.y, patch.box.mn.z};
	const float extent[3] = {patch.box.mx.x - patch.box.mn.x, patch.box.mx.y - patch.box.mn.y,
	                         patch.box.mx.z - patch.box.mn.z};
	const gpu::PrimitiveType type = settings.wireframe ? gpu::PrimitiveLine : gpu::PrimitiveTriangle;
	bool placed = false;
	auto draw = [&](const TerrainPatch &mesh) {
		// A mesh whose creation task has not run yet is left out.
		if (!mesh.index_count || !mesh.index_buffer || !mesh.vertex_buffer)
			return;
		renderer.SetIndexSource(mesh.index_buffer.get());
		renderer.SetVertexSource(mesh.vertex_buffer.get(), renderable->vertex_layout);
		// Origin and size are set at most once per patch, and not at all while none of its meshes
		// exists.
		if (!placed) {
			renderer.SetShaderFloat3(origin_variable, origin, 1);
			renderer.SetShaderFloat3(size_variable, extent, 1);
			placed = true;
		}
		renderer.DrawIndexed(type, mesh.index_count, gpu::ValueUShort, 0);
	};
	if (full) {
		draw(renderable->full_patch);
		return;
	}
	// The inner patch lacks the whole outer ring, so sides without a difference need a strip too:
	// differences 1, 0, 0, 0 draw strips[0][1] and level 0 on the other three.
	draw(renderable->inner_patch);
	for (uint32_t side = 0; side < BorderCount; ++side)
		if (patch.differences[side] <= kTerrainMaxStripLevel)
			draw(renderable->strips[side][patch.differences[side]]);
}

bool TerrainPrimitive::Prepare(render::RenderSystem &system, render::RenderStateCache &cache,
                               const render::RenderPass &pass) {
	const render::SurfaceShader *surface = renderable->surface_shader.get();
	if (!surface || !surface->IsReady() || surface->IsFailed() || !surface->IsTerrain())
		return false;
	gpu::Shader *program = surface->GetProgram(false, pass.shader);
	if (!program || !program->IsReady() || program->IsFailed())
		return false;
	// The vertex stage lifts every vertex from the heightmap: without it nothing has a height.
	gpu::Texture *heightmap = renderable->heightmap_texture.get();
	if (!heightmap || !heightmap->IsReady() || heightmap->IsFailed())
		return false;
	// The readiness checks come first, so a missing resource leaves the cache untouched. Patches
	// bind their own buffers on the renderer, hence the null ones here.
	cache.SetShader(program);
	cache.SetMaterial(nullptr);
	cache.SetSkin(nullptr);
	cache.SetIndexBuffer(nullptr);
	cache.SetVertexBuffer(nullptr);
	cache.SetDrawState(surface->GetSurfaceDrawState());
	cache.SetPass(pass.pass);
	cache.SetLight(pass.light);
	cache.SetWorld(settings.world);
	cache.SetPickingId(settings.uid);
	if (!cache.Commit(system))
		return false;
	// These values go straight to the renderer and not through the cache, so they follow the
	// commit.
	gpu::Renderer &renderer = *system.GetRenderer();
	renderer.SetShaderTexture(renderer.GetShaderBuiltin(egl::BuiltinTerrainHeightmap), heightmap);
	const float size[3] = {settings.size.x, settings.size.y, settings.size.z};
	renderer.SetShaderFloat3(renderer.GetShaderBuiltin(egl::BuiltinTerrainSize), size, 1);
	const float heightmap_size[2] = {float(heightmap->GetWidth()), float(heightmap->GetHeight())};
	renderer.SetShaderFloat2(renderer.GetShaderBuiltin(egl::BuiltinTerrainHeightmapSize), heightmap_size, 1);
	origin_variable = renderer.GetShaderBuiltin(egl::BuiltinTerrainPatchOrigin);
	size_variable = renderer.GetShaderBuiltin(egl::BuiltinTerrainPatchSize);
	return true;
}

void TerrainPrimitive::Draw(render::RenderSystem &system, render::RenderStateCache &cache,
                            const render::RenderPass &pass) {
	gpu::Renderer *renderer = system.GetRenderer();
	if (!renderer)
		return;
	// The renderer's view matrix places the viewer in the world: its inverse takes the world into
	// the view, and the node's world matrix places the terrain in the world.
	if (!Refine(renderer->GetInverseViewMatrix() * settings.world, renderer->GetProjectionMatrix(),
	            renderer->GetViewport()))
		return;
	// Prepare also fills the two handles used below, so it has to run before DrawPatches.
	if (!Prepare(system, cache, pass))
		return;
	DrawPatches(*renderer, origin_variable, size_variable);
}

} // namespace vx::core

#include "engine/math/matrix4.h"
#include "engine/math/projection.h"
#include "engine/picture/picture.h"
#include "engine/renderer/renderer.h"
#include "engine/scene/terrain/terrain_primitive.h"
#include "engine/scene/terrain/terrain_renderable.h"

#include "bench/counted_allocations.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

// A terrain's draw on the processor: the quadtree of a 1024 x 1024 heightmap on a terrain of
// (1024, 128, 1024), max recursion 24, built and traversed for 10 fixed viewpoints, each leaf
// drawn into a renderer that does nothing. The yardstick draws the same leaves from lists computed
// once, with the same calls. Viewports of 256, 810 and 2560 pixels a side grow the leaves (about
// 10x each step until the record cap). Allocations in the timed loop are counted (per draw).

namespace {

using vx::bench::allocations;

} // namespace

namespace {

using namespace vx;
using core::TerrainPrimitive;
using core::TerrainRenderable;

constexpr float kPi = 3.14159265358979f;

// Rolling hills and a ridge.
shared_ptr<TerrainRenderable> HillyTerrain() {
	shared_ptr<TerrainRenderable> renderable(new TerrainRenderable(nullptr));
	renderable->local_box = MinMax(Vector3(-512, 0, -512), Vector3(512, 128, 512));
	std::vector<uint16_t> samples(1024 * 1024);
	for (uint32_t z = 0; z < 1024; ++z)
		for (uint32_t x = 0; x < 1024; ++x) {
			const float h = 0.5f + 0.25f * std::sin(float(x) * 0.013f) * std::cos(float(z) * 0.021f) +
			                0.2f * std::exp(-std::abs(float(x) - float(z)) * 0.02f);
			samples[size_t(z) * 1024 + x] = uint16_t(std::min(h, 1.f) * 65535);
		}
	renderable->pyramid.Build(Picture(1024, 1024, Picture::Gray16, samples.data()));
	for (uint32_t kind = 0; kind < TerrainRenderable::patch_kind_count; ++kind) {
		core::TerrainPatch &patch = *renderable->GetPatch(kind);
		patch.index_buffer = new gpu::Buffer;
		patch.vertex_buffer = new gpu::Buffer;
		patch.index_count = 24576;
	}
	return renderable;
}

TerrainPrimitive::Settings Settings() {
	TerrainPrimitive::Settings settings;
	settings.size = Vector3(1024, 128, 1024);
	settings.subdivision_threshold = 16;
	settings.max_recursion = 24;
	// Fine enough that the viewport, not the precision, bounds the refinement.
	settings.min_precision = 0.01f;
	return settings;
}

// Ten viewpoints: low and high, looking across, down and out of the terrain.
std::vector<Matrix4> Viewpoints() {
	std::vector<Matrix4> eyes;
	for (int i = 0; i < 10; ++i) {
		const float angle = float(i) * 2 * kPi / 10;
		const float height = i % 3 == 0 ? 150.f : i % 3 == 1 ? 40.f : 400.f;
		const float pitch = i % 2 ? kPi / 8 : kPi / 3;
		const Vector3 position(std::sin(angle) * 300, height, std::cos(angle) * 300);
		eyes.push_back(Matrix4::TransformationMatrix(position, Vector3(pitch, angle + kPi, 0)));
	}
	return eyes;
}

// The calls a patch draw makes, sent to a renderer whose calls do nothing.
void DrawLeaf(gpu::Renderer &renderer, const TerrainRenderable &renderable, const TerrainPrimitive::Patch &patch,
              const gpu::ShaderVariable &origin, const gpu::ShaderVariable &size) {
	const float o[3] = {patch.box.mn.x, patch.box.mn.y, patch.box.mn.z};
	const float s[3] = {patch.box.mx.x - patch.box.mn.x, patch.box.mx.y - patch.box.mn.y,
	                    patch.box.mx.z - patch.box.mn.z};
	const bool full = !(patch.differences[0] | patch.differences[1] | patch.differences[2] | patch.differences[3]);
	auto draw = [&](const core::TerrainPatch &mesh, bool first) {
		renderer.SetIndexSource(mesh.index_buffer.get());
		renderer.SetVertexSource(mesh.vertex_buffer.get(), renderable.vertex_layout);
		if (first) {
			renderer.SetShaderFloat3(origin, o, 1);
			renderer.SetShaderFloat3(size, s, 1);
		}
		renderer.DrawIndexed(gpu::PrimitiveTriangle, mesh.index_count, gpu::ValueUShort, 0);
	};
	if (full) {
		draw(renderable.full_patch, true);
		return;
	}
	draw(renderable.inner_patch, true);
	for (uint32_t side = 0; side < 4; ++side)
		if (patch.differences[side] <= 5)
			draw(renderable.strips[side][patch.differences[side]], false);
}

struct View {
	Matrix4 to_view;
	Matrix44 projection;
	fRect viewport;
};

std::vector<View> Views(float side) {
	std::vector<View> views;
	const Matrix44 projection = ComputePerspectiveProjectionMatrix(0.5f, 5000, 1.5f, Vector2(1, 1));
	for (const Matrix4 &eye : Viewpoints())
		views.push_back({eye.InversedFast(), projection, fRect(0, 0, side, side)});
	return views;
}

void BM_TerrainBuildAndTraverse(benchmark::State &state) {
	const shared_ptr<TerrainRenderable> renderable = HillyTerrain();
	TerrainPrimitive primitive(renderable.get(), Settings());
	const std::vector<View> views = Views(float(state.range(0)));
	gpu::Renderer renderer;
	gpu::ShaderVariable origin, size;
	uint64_t records = 0, draws = 0;
	const uint64_t allocated_before = allocations.load();
	for (auto _ : state)
		for (const View &view : views) {
			primitive.Refine(view.to_view, view.projection, view.viewport);
			primitive.DrawPatches(renderer, origin, size);
			records += primitive.GetRecordCount();
			++draws;
		}
	const uint64_t allocated = allocations.load() - allocated_before;
	state.counters["records_per_draw"] = double(records) / double(draws);
	state.counters["allocations_per_draw"] = double(allocated) / double(draws);
	state.SetItemsProcessed(int64_t(draws));
}

// The same leaves, collected once per view, drawn from the lists.
void BM_YardstickDrawPatchLists(benchmark::State &state) {
	const shared_ptr<TerrainRenderable> renderable = HillyTerrain();
	TerrainPrimitive primitive(renderable.get(), Settings());
	const std::vector<View> views = Views(float(state.range(0)));
	std::vector<std::vector<TerrainPrimitive::Patch>> lists;
	uint64_t leaves = 0;
	for (const View &view : views) {
		primitive.Refine(view.to_view, view.projection, view.viewport);
		std::vector<TerrainPrimitive::Patch> list(TerrainPrimitive::capacity);
		list.resize(primitive.CollectPatches(list.data(), uint32_t(list.size())));
		leaves += list.size();
		lists.push_back(std::move(list));
	}
	gpu::Renderer held;
	// Called through a pointer the compiler cannot see through, as the library calls it.
	gpu::Renderer *renderer = &held;
	benchmark::DoNotOptimize(renderer);
	gpu::ShaderVariable origin, size;
	uint64_t draws = 0;
	for (auto _ : state)
		for (const std::vector<TerrainPrimitive::Patch> &list : lists) {
			for (const TerrainPrimitive::Patch &patch : list)
				DrawLeaf(*renderer, *renderable, patch, origin, size);
			++draws;
		}
	state.counters["leaves_per_draw"] = double(leaves) / double(views.size());
	state.SetItemsProcessed(int64_t(draws));
}

BENCHMARK(BM_TerrainBuildAndTraverse)->Arg(256)->Arg(810)->Arg(2560);
BENCHMARK(BM_YardstickDrawPatchLists)->Arg(256)->Arg(810)->Arg(2560);

} // namespace

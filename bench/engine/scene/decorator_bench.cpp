#include "engine/math/frustum_planes.h"
#include "engine/render_system/render_primitive.h"
#include "engine/scene/decorators/decorator_renderable.h"
#include "tests/engine/scene/culling_doubles.h"
#include "tests/engine/scene/decorator_doubles.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// Decorators at 1,000, 10,000 and 100,000 instances on a square grid of spacing 3 in front of the
// viewer (x across, z ahead from 5): the tree's rebuild (time per instance must grow no faster
// than log n), and one gathering of a view volume that holds about a tenth of the instances (the
// first tenth of the columns), against the yardstick of a plain loop that places the geometry's
// box by every instance's matrix, classifies it with ClassifyMinMax and appends the primitives of
// the visible ones. The decorator gathers with decimation off (the same instances as the loop)
// and on (range 1000 from 250: the far rows thinned). The geometry has one display list, so each
// drawn instance appends one record.
namespace {

using vx::FrustumPlanes;
using vx::Matrix4;
using vx::MinMax;
using vx::shared_ptr;
using vx::Vector3;
using vx::core::DecoratorRenderable;
using vx::render::IRenderable;
using vx::render::PrimitiveLists;

constexpr float kSpacing = 3;

uint32_t Side(uint32_t count) { return uint32_t(std::ceil(std::sqrt(double(count)))); }

std::vector<Matrix4> Grid(uint32_t count) {
	std::vector<Matrix4> matrices;
	const uint32_t side = Side(count);
	for (uint32_t i = 0; i < count; ++i)
		matrices.push_back(
		    Matrix4::TranslationMatrix(Vector3(kSpacing * float(i % side), 0, 5 + kSpacing * float(i / side))));
	return matrices;
}

FrustumPlanes TenthVolume(uint32_t count) {
	const float width = kSpacing * float(Side(count)) / 10;
	return vx::test::BoxVolume(Vector3(-1, -10, -1e5f), Vector3(width - 1, 10, 1e5f));
}

shared_ptr<DecoratorRenderable> Made(const std::vector<Matrix4> &matrices) {
	shared_ptr<DecoratorRenderable> renderable(new DecoratorRenderable);
	renderable->SetGeometry(vx::test::RecordedGeometry(0.5f));
	renderable->AddInstances(matrices.data(), uint32_t(matrices.size()));
	renderable->RebuildIfDirty();
	return renderable;
}

void BM_DecoratorRebuild(benchmark::State &state) {
	const std::vector<Matrix4> matrices = Grid(uint32_t(state.range(0)));
	shared_ptr<DecoratorRenderable> renderable = Made(matrices);
	const vx::render::sGeometry geometry = renderable->GetGeometry();
	for (auto _ : state) {
		renderable->SetGeometry(geometry);
		renderable->RebuildIfDirty();
		benchmark::DoNotOptimize(renderable->GetNodes().data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
	state.counters["nodes"] = double(renderable->GetNodes().size());
}
BENCHMARK(BM_DecoratorRebuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void Gather(benchmark::State &state, bool decimate) {
	const uint32_t count = uint32_t(state.range(0));
	shared_ptr<DecoratorRenderable> renderable = Made(Grid(count));
	renderable->SetDecimate(decimate);
	const FrustumPlanes planes = TenthVolume(count);
	PrimitiveLists lists;
	uint32_t drawn = 0;
	for (auto _ : state) {
		renderable->GetRenderPrimitives(planes, Matrix4::Identity, planes, Matrix4::Identity, lists,
		                                IRenderable::ContextDefault);
		drawn = vx::test::RecordCount(lists);
		lists.Clear();
	}
	state.SetItemsProcessed(state.iterations() * count);
	state.counters["drawn"] = double(drawn);
}

void BM_DecoratorGather(benchmark::State &state) { Gather(state, false); }
void BM_DecoratorGatherDecimated(benchmark::State &state) { Gather(state, true); }
BENCHMARK(BM_DecoratorGather)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecoratorGatherDecimated)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The yardstick: every instance's box placed and classified, the visible ones appended.
void BM_FlatLoopGather(benchmark::State &state) {
	const uint32_t count = uint32_t(state.range(0));
	const std::vector<Matrix4> matrices = Grid(count);
	const vx::render::sGeometry geometry = vx::test::RecordedGeometry(0.5f);
	const MinMax box = geometry->GetMinMax();
	const FrustumPlanes planes = TenthVolume(count);
	PrimitiveLists lists;
	uint32_t drawn = 0;
	for (auto _ : state) {
		for (const Matrix4 &world : matrices)
			if (vx::ClassifyMinMax(planes, box.Transformed(world)) != vx::Outside)
				geometry->GetRenderPrimitives(world, 0, nullptr, lists, IRenderable::ContextDefault);
		drawn = vx::test::RecordCount(lists);
		lists.Clear();
	}
	state.SetItemsProcessed(state.iterations() * count);
	state.counters["drawn"] = double(drawn);
}
BENCHMARK(BM_FlatLoopGather)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

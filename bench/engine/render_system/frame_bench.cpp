// Whole frames on Mesa's software rasterizer against yardsticks in the same run: N cubes (100,
// 1,000 and 10,000; distinct world matrices; forward, no lights), each handed out by a renderable
// of its own, drawn with BeginDrawFrame, DrawRenderables and EndDrawFrame, against the hand-written
// loop that binds and clears the same target, draws the same buffers with the same programs and
// uniform values, and presents the same way. Two materials give single draws; one material gives
// one instanced run, against one instanced draw in plain OpenGL. Every frame ends with glFinish.
// The frame against its yardstick also at 1280 x 720, where every pass fills the real targets.
// The share of gathering and sorting is measured alone: the renderables' primitives gathered into
// the lists and their sort records made and sorted, as DrawRenderables does before drawing.
#include "bench/engine/render_system/cube_rig.h"
#include "engine/render_system/render_system.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <vector>

namespace {

using vx::shared_array_list;
using vx::shared_ptr;
using vx::render::IRenderable;
using vx::render::PrimitiveLists;
using vx::render::RenderPass;
using vx::render::RenderPrimitive;
using vx::render::RenderSystem;
using vx::test::CubeRig;
using vx::test::GetCubeRig;

using vx::test::CubeScene;
using vx::test::PrepareCubeView;
using vx::test::ReadyCubeRig;

void BM_Frame(benchmark::State &state) {
	CubeRig *ready = ReadyCubeRig(state);
	if (!ready)
		return;
	CubeRig &rig = *ready;
	const uint32_t count = uint32_t(state.range(0));
	CubeScene scene(rig.Primitives(count, state.range(1) != 0));
	RenderSystem &system = *rig.rig.system;
	system.SetAA(1);
	system.SetRenderTechnique(RenderSystem::TechniqueForward);
	auto frame = [&] {
		system.BeginDrawFrame();
		system.DrawRenderables(scene.renderables, nullptr);
		system.EndDrawFrame();
		glFinish();
	};
	PrepareCubeView(rig);
	// One frame untimed, as the yardstick draws one: Mesa compiles its shader variants on first use.
	frame();
	for (auto _ : state)
		frame();
	state.counters["instanced_batches"] = system.GetFrameStatistics().instanced_batches;
	state.counters["ns_per_cube"] =
	    benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.SetItemsProcessed(state.iterations() * count);
}

// The same frame by hand: the compose target bound and cleared, the cubes drawn directly, the
// compose texture presented with the same program and quad.
void BM_YardstickFrame(benchmark::State &state) {
	CubeRig *ready = ReadyCubeRig(state);
	if (!ready)
		return;
	CubeRig &rig = *ready;
	const uint32_t count = uint32_t(state.range(0));
	const bool alternate = state.range(1) != 0;
	const std::vector<RenderPrimitive> primitives = rig.Primitives(count, alternate);
	RenderSystem &system = *rig.rig.system;
	vx::gpu::Renderer &r = *rig.rig.renderer;
	vx::test::DirectCubeDraws direct(rig, count);
	auto frame = [&] {
		r.SetRenderTarget(system.GetComposeRenderTarget());
		r.Clear(vx::Color(0, 0, 0, 1), 1, vx::gpu::Renderer::ClearAll);
		const bool drawn = direct.Draw(primitives, alternate);
		vx::test::PresentComposeByHand(rig);
		return drawn;
	};
	if (const char *fault = vx::test::CompareWithDrawRenderables(rig, count, alternate, nullptr, frame)) {
		state.SkipWithError(fault);
		return;
	}
	PrepareCubeView(rig);
	for (auto _ : state)
		frame();
	state.counters["ns_per_cube"] =
	    benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.SetItemsProcessed(state.iterations() * count);
}

// The instanced frame and its yardstick in turn, within each iteration.
void BM_FrameAgainstYardstick(benchmark::State &state) {
	CubeRig *ready = ReadyCubeRig(state);
	if (!ready)
		return;
	CubeRig &rig = *ready;
	const uint32_t count = uint32_t(state.range(0));
	const vx::test::CubeViewSizeScope size(rig, state.range(1));
	const std::vector<RenderPrimitive> primitives = rig.Primitives(count, false);
	CubeScene scene(rig.Primitives(count, false));
	RenderSystem &system = *rig.rig.system;
	vx::gpu::Renderer &r = *rig.rig.renderer;
	vx::test::DirectCubeDraws direct(rig, count);
	auto by_hand = [&] {
		r.SetRenderTarget(system.GetComposeRenderTarget());
		r.Clear(vx::Color(0, 0, 0, 1), 1, vx::gpu::Renderer::ClearAll);
		const bool drawn = direct.Draw(primitives, false);
		vx::test::PresentComposeByHand(rig);
		return drawn;
	};
	if (const char *fault = vx::test::CompareWithDrawRenderables(rig, count, false, nullptr, by_hand)) {
		state.SkipWithError(fault);
		return;
	}
	auto engine = [&] {
		system.BeginDrawFrame();
		system.DrawRenderables(scene.renderables, nullptr);
		system.EndDrawFrame();
		glFinish();
	};
	PrepareCubeView(rig);
	engine();
	vx::test::AlternateFrames(state, engine, by_hand);
}
BENCHMARK(BM_FrameAgainstYardstick)
    ->ArgNames({"cubes", "height"})
    ->ArgsProduct({{1000, 10000}, {64, 720}})
    ->Unit(benchmark::kMillisecond);

// What DrawRenderables does before it draws: gathering, then the sort records and the sort.
void BM_GatherAndSort(benchmark::State &state) {
	CubeRig &rig = GetCubeRig();
	const uint32_t count = uint32_t(state.range(0));
	CubeScene scene(rig.Primitives(count, state.range(1) != 0));
	PrepareCubeView(rig);
	RenderSystem &system = *rig.rig.system;
	const vx::Matrix4 &view = rig.rig.renderer->GetViewMatrix();
	PrimitiveLists lists;
	std::vector<vx::render::RenderPrimitiveSortRecord> a(count), b(count);
	for (auto _ : state) {
		vx::render::BuildFrustumPrimitiveLists(scene.renderables, system.GetFrustumPlanes(), view,
		                                       system.GetFrustumPlanes(), view, lists, IRenderable::ContextDefault);
		const vx::vector<RenderPrimitive> &opaque = lists.primitives[RenderPass::Opaque];
		for (uint32_t i = 0; i < opaque.size(); ++i) {
			const RenderPrimitive &p = opaque[i];
			a[i].key[0] = vx::render::DepthSortKey(p.world.GetTranslation().z - view.GetTranslation().z);
			a[i].key[1] = uint64_t(reinterpret_cast<uintptr_t>(p.material));
			a[i].key[2] = uint64_t(reinterpret_cast<uintptr_t>(p.vertex_buffer));
			a[i].primitive = &p;
		}
		benchmark::DoNotOptimize(vx::render::SortRenderPrimitives(opaque.size(), a.data(), b.data()));
		lists.Clear();
	}
	state.counters["ns_per_cube"] =
	    benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	state.SetItemsProcessed(state.iterations() * count);
}

void Sizes(benchmark::internal::Benchmark *b) {
	b->ArgNames({"cubes", "two_materials"});
	for (int64_t materials : {1, 0})
		for (int64_t count : {100, 1000, 10000})
			b->Args({count, materials});
	b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Frame)->Apply(Sizes);
BENCHMARK(BM_YardstickFrame)->Apply(Sizes);
BENCHMARK(BM_GatherAndSort)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

} // namespace

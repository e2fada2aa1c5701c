// Picking on Mesa's software rasterizer, no workers, a 64 x 64 viewport: 10, 100 and 1,000 cubes
// on a grid that fills the viewport's width, each covering a texel or more, after one frame.
// Prepare, its wait and a Pick of the whole viewport against the yardstick that draws the same
// renderables with DrawRenderablesPicking into a target of its own, captures it with
// CaptureTexture and scans it by hand (distinct values in a hash set, nodes by uid); then Pick
// alone, whose cost grows with the distinct nodes it meets.
#include "bench/engine/scene/render/scene_of_cubes.h"
#include "engine/picture/picture.h"
#include "engine/scene/rendering/scene_picking.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

using vx::test::CubeRig;
using vx::test::ReadyCubeRig;
using vx::test::SceneOfCubes;

constexpr int kSide = 64;
// The grid's 41 columns across the viewport at the depth of the cubes.
constexpr float kZoomFactor = 30.f / 20.5f;
// A cube fills its cell.
constexpr float kCubeScale = 0.5f;

// The cubes drawn for one frame into the window, as a script's frame before picking.
std::unique_ptr<SceneOfCubes> DrawnCubes(CubeRig &rig, int count) {
	vx::gpu::Renderer &r = *rig.rig.renderer;
	vx::render::RenderSystem &system = *rig.rig.system;
	system.SetAA(1);
	system.SetRenderTechnique(vx::render::RenderSystem::TechniqueForward);
	r.SetRenderTarget(nullptr);
	r.SetViewport(vx::fRect(0, 0, kSide, kSide));
	r.SetDefaultStates();
	auto cubes = std::make_unique<SceneOfCubes>(rig, count, kZoomFactor, kCubeScale);
	cubes->scene->UpdateAndCommitWaitAll();
	return cubes;
}

void BM_PrepareAndPick(benchmark::State &state) {
	CubeRig *rig = ReadyCubeRig(state);
	if (!rig)
		return;
	std::unique_ptr<SceneOfCubes> cubes = DrawnCubes(*rig, int(state.range(0)));
	vx::core::ScenePicking picking(rig->rig.system.get());
	vx::shared_array_list<vx::core::Node *> nodes;
	for (auto _ : state) {
		if (!picking.Prepare(*cubes->scene, true, true).get() ||
		    !picking.Pick(*cubes->scene, vx::iRect(0, 0, kSide - 1, kSide - 1), nodes)) {
			state.SkipWithError("the picking failed");
			return;
		}
	}
	state.counters["picked"] = double(nodes.size());
}
BENCHMARK(BM_PrepareAndPick)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PickingByHand(benchmark::State &state) {
	CubeRig *rig = ReadyCubeRig(state);
	if (!rig)
		return;
	std::unique_ptr<SceneOfCubes> cubes = DrawnCubes(*rig, int(state.range(0)));
	vx::gpu::Renderer &r = *rig->rig.renderer;
	auto *renderables = dynamic_cast<vx::core::RenderableSystem *>(cubes->scene->GetRenderableSystem());
	vx::shared_ptr<vx::gpu::Texture> color(r.NewTexture("by hand color")), depth(r.NewTexture("by hand depth"));
	vx::shared_ptr<vx::gpu::RenderTarget> target(r.NewRenderTarget());
	r.CreateTexture(color.get(), nullptr, 0, kSide, kSide, vx::gpu::Texture::RGBA8, vx::gpu::Texture::NoAA,
	                vx::gpu::Texture::IsRenderTarget, false);
	r.CreateTexture(depth.get(), nullptr, 0, kSide, kSide, vx::gpu::Texture::DepthF, vx::gpu::Texture::NoAA,
	                vx::gpu::Texture::IsRenderTarget, false);
	r.CreateRenderTarget(target.get());
	r.SetRenderTargetColorTexture(target.get(), color.get());
	r.SetRenderTargetDepthTexture(target.get(), depth.get());
	vx::Picture ids, depths;
	std::vector<vx::core::Node *> nodes;
	for (auto _ : state) {
		if (!renderables->DrawRenderablesPicking(target.get()) || !r.CaptureTexture(color.get(), ids) ||
		    !r.CaptureTexture(depth.get(), depths)) {
			state.SkipWithError("the picking draw failed");
			return;
		}
		std::unordered_set<uint32_t> seen;
		nodes.clear();
		const uint8_t *texels = ids.GetData();
		for (int i = 0; i < kSide * kSide; ++i) {
			uint32_t value;
			std::memcpy(&value, texels + i * 4, 4);
			if (seen.insert(value).second)
				if (vx::core::Node *node = cubes->scene->GetNode(value))
					nodes.push_back(node);
		}
	}
	state.counters["picked"] = double(nodes.size());
}
BENCHMARK(BM_PickingByHand)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PickWholeViewport(benchmark::State &state) {
	CubeRig *rig = ReadyCubeRig(state);
	if (!rig)
		return;
	std::unique_ptr<SceneOfCubes> cubes = DrawnCubes(*rig, int(state.range(0)));
	vx::core::ScenePicking picking(rig->rig.system.get());
	if (!picking.Prepare(*cubes->scene, true, false).get()) {
		state.SkipWithError("the picking failed");
		return;
	}
	vx::shared_array_list<vx::core::Node *> nodes;
	for (auto _ : state)
		picking.Pick(*cubes->scene, vx::iRect(0, 0, kSide - 1, kSide - 1), nodes);
	state.counters["picked"] = double(nodes.size());
	state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_PickWholeViewport)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

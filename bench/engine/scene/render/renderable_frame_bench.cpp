// A scene's frame through the renderable system against the render system's own frame of the same
// renderables, in the same run, on Mesa's software rasterizer: 1,000 and 10,000 cubes sharing one
// geometry (one display list of the default surface), all before the camera, forward, no lights.
// The scene's frame is its four steps with the renderable system drawing at once (no workers);
// the yardstick sets the same view and draws the objects' renderables with BeginDrawFrame,
// DrawRenderables and EndDrawFrame. Both end with glFinish.
#include "bench/engine/scene/render/scene_of_cubes.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <vector>

namespace {

using vx::Matrix4;
using vx::test::CubeRig;
using vx::test::ReadyCubeRig;
using vx::test::SceneOfCubes;

// The window bound with the viewport over it, as a frame begins.
void Prepare(CubeRig &rig) {
	vx::gpu::Renderer &r = *rig.rig.renderer;
	r.SetRenderTarget(nullptr);
	r.SetViewport(vx::fRect(0, 0, 64, 64));
	r.SetDefaultStates();
}

// Frames of the cubes drawn by draw(cubes, render system), each ended with glFinish.
template <class F> void MeasureFrames(benchmark::State &state, F draw) {
	CubeRig *ready = ReadyCubeRig(state);
	if (!ready)
		return;
	SceneOfCubes cubes(*ready, int(state.range(0)));
	vx::render::RenderSystem &system = *ready->rig.system;
	system.SetAA(1);
	system.SetRenderTechnique(vx::render::RenderSystem::TechniqueForward);
	for (auto _ : state) {
		Prepare(*ready);
		draw(cubes, system);
		glFinish();
	}
	state.counters["drawn"] = double(system.GetFrameStatistics().instances + system.GetFrameStatistics().primitives);
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SceneFrame(benchmark::State &state) {
	MeasureFrames(state,
	              [](SceneOfCubes &cubes, vx::render::RenderSystem &) { cubes.scene->UpdateAndCommitWaitAll(); });
}
BENCHMARK(BM_SceneFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RenderSystemFrame(benchmark::State &state) {
	MeasureFrames(state, [](SceneOfCubes &cubes, vx::render::RenderSystem &system) {
		system.SetView(Matrix4::Identity, cubes.camera->GetProjectionMatrix(vx::Vector2(1, 1)));
		system.BeginDrawFrame();
		system.DrawRenderables(cubes.renderables, nullptr);
		system.EndDrawFrame();
		system.GetRenderer()->DrawFrame();
	});
}
BENCHMARK(BM_RenderSystemFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

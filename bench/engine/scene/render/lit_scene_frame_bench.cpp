// A lit scene's frame against the render system's own frame of the same renderables and lights, in
// the same run, on Mesa's software rasterizer: 1,000 and 10,000 cubes sharing one geometry, forward,
// lit by 16 unshadowed point lights of range 8 at four places over the grid, four at each place.
// The scene's frame is its four steps with the renderable system drawing at once (no workers), so
// it culls the lights through its light system; the yardstick sets the same view and draws the
// objects' renderables with BeginDrawFrame, DrawRenderables given the same light system, and
// EndDrawFrame. Both end with glFinish.
#include "bench/engine/scene/render/scene_of_cubes.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/cameras_and_lights/light_system.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <vector>

namespace {

using vx::Matrix4;
using vx::shared_ptr;
using vx::Vector3;
using vx::test::CubeRig;
using vx::test::ReadyCubeRig;
using vx::test::SceneOfCubes;

// The cubes with the light system and 16 point-light nodes, committed.
struct LitCubes : SceneOfCubes {
	vx::core::LightSystem *lights = new vx::core::LightSystem;

	LitCubes(CubeRig &rig, int count) : SceneOfCubes(rig, count) {
		scene->AddSystem(shared_ptr<vx::core::SceneSystem>(lights));
		for (int i = 0; i < 16; ++i) {
			const float x = (i & 1) ? 10.0f : -10.0f, y = (i & 2) ? 6.0f : -6.0f;
			shared_ptr<vx::core::Node> node(new vx::core::Node);
			node->AddComponent(new vx::core::Transform(Vector3(x, y, 30)));
			auto *light = new vx::core::Light;
			light->SetModel(vx::core::Light::Model_Point);
			light->SetRange(8);
			node->AddComponent(light);
			scene->AddNode(node.get());
		}
		scene->UpdateAndCommitWaitAll();
		scene->UpdateAndCommitWaitAll();
	}
};

// The window bound with the viewport over it, as a frame begins.
void Prepare(CubeRig &rig) {
	vx::gpu::Renderer &r = *rig.rig.renderer;
	r.SetRenderTarget(nullptr);
	r.SetViewport(vx::fRect(0, 0, 64, 64));
	r.SetDefaultStates();
}

// Frames of the lit cubes drawn by draw(cubes, render system), each ended with glFinish.
template <class F> void MeasureFrames(benchmark::State &state, F draw) {
	CubeRig *ready = ReadyCubeRig(state);
	if (!ready)
		return;
	LitCubes cubes(*ready, int(state.range(0)));
	vx::render::RenderSystem &system = *ready->rig.system;
	system.SetAA(1);
	system.SetRenderTechnique(vx::render::RenderSystem::TechniqueForward);
	// One frame first: the light programs are built on first use, by whichever benchmark runs first.
	Prepare(*ready);
	draw(cubes, system);
	glFinish();
	for (auto _ : state) {
		Prepare(*ready);
		draw(cubes, system);
		glFinish();
	}
	state.counters["lights"] = double(cubes.lights->GetLightNodeCount());
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SceneLitFrame(benchmark::State &state) {
	MeasureFrames(state, [](LitCubes &cubes, vx::render::RenderSystem &) { cubes.scene->UpdateAndCommitWaitAll(); });
}
BENCHMARK(BM_SceneLitFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RenderSystemLitFrame(benchmark::State &state) {
	MeasureFrames(state, [](LitCubes &cubes, vx::render::RenderSystem &system) {
		system.SetView(Matrix4::Identity, cubes.camera->GetProjectionMatrix(vx::Vector2(1, 1)));
		system.BeginDrawFrame();
		system.DrawRenderables(cubes.renderables, cubes.lights);
		system.EndDrawFrame();
		system.GetRenderer()->DrawFrame();
	});
}
BENCHMARK(BM_RenderSystemLitFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

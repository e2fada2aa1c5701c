// A scene's frame with a script system whose hooks do nothing, against the same frame of a scene
// without one, in the same run: the scene's update and commit, then its render step (100, 1,000 or
// 10,000 cubes, forward, no lights) with the script hooks connected around the render system's
// frame. The wiring alone (five listeners connected and disconnected) is measured apart, to be
// set against the frame.
#include "bench/engine/render_system/cube_rig.h"
#include "engine/render_system/render_system.h"
#include "engine/scene/scene.h"
#include "tests/engine/scene_script/test_script_system.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <vector>

namespace {

using vx::shared_array_list;
using vx::shared_ptr;
using vx::render::IRenderable;
using vx::render::RenderPrimitive;
using vx::render::RenderSystem;
using vx::test::CubeRenderable;
using vx::test::CubeRig;

struct Frame {
	Frame(CubeRig &rig, uint32_t count, bool scripted) : rig(rig), scene(new vx::core::Scene) {
		for (const RenderPrimitive &p : rig.Primitives(count, true))
			renderables.push_back(new CubeRenderable(p));
		if (scripted) {
			system = new vx::test::TestScriptSystem;
			system->Open();
			system->record_hooks = false;
			scene->AddSystem(system.get());
		}
	}
	~Frame() {
		scene->Dispose();
		if (system)
			system->Close();
	}
	void Run() {
		scene->UpdateAndCommitWaitAll();
		RenderSystem &render_system = *rig.rig.system;
		rig.rig.renderer->SetRenderTarget(nullptr);
		vx::core::ScriptSystem *scripts = vx::core::GetScriptSystem(*scene);
		if (scripts)
			scripts->ConnectRenderHooks(render_system);
		render_system.BeginDrawFrame();
		render_system.DrawRenderables(renderables, nullptr);
		render_system.EndDrawFrame();
		if (scripts)
			scripts->DisconnectRenderHooks(render_system);
		glFinish();
	}

	CubeRig &rig;
	shared_ptr<vx::core::Scene> scene;
	shared_ptr<vx::test::TestScriptSystem> system;
	shared_array_list<IRenderable *> renderables;
};

// The rig once its surface compiled; null, the benchmark skipped, otherwise.
CubeRig *Rig(benchmark::State &state) {
	if (!vx::test::GetCubeRig().Ready())
		state.SkipWithError("the default surface did not compile");
	return vx::test::GetCubeRig().Ready() ? &vx::test::GetCubeRig() : nullptr;
}

void Prepare(CubeRig &rig) {
	vx::gpu::Renderer &r = *rig.rig.renderer;
	r.SetViewport(vx::fRect(0, 0, 64, 64));
	r.SetDefaultStates();
	RenderSystem &system = *rig.rig.system;
	system.SetAA(1);
	system.SetRenderTechnique(RenderSystem::TechniqueForward);
	system.SetView(vx::Matrix4::Identity, vx::ComputePerspectiveProjectionMatrix(0.1f, 100, 1, vx::Vector2(1, 1)));
}

void BM_SceneFrame(benchmark::State &state) {
	CubeRig *rig = Rig(state);
	if (!rig)
		return;
	Prepare(*rig);
	Frame frame(*rig, uint32_t(state.range(0)), state.range(1) != 0);
	for (auto _ : state)
		frame.Run();
	state.SetItemsProcessed(state.iterations());
}

// The five listeners joining and leaving the render system's signals, once per frame.
void BM_ScriptHookWiring(benchmark::State &state) {
	CubeRig *rig = Rig(state);
	if (!rig)
		return;
	Frame frame(*rig, 0, true);
	RenderSystem &render_system = *rig->rig.system;
	vx::core::ScriptSystem &scripts = *vx::core::GetScriptSystem(*frame.scene);
	for (auto _ : state) {
		scripts.ConnectRenderHooks(render_system);
		scripts.DisconnectRenderHooks(render_system);
	}
	state.SetItemsProcessed(state.iterations());
}

void Sizes(benchmark::internal::Benchmark *b) {
	b->ArgNames({"cubes", "scripted"});
	for (int64_t count : {100, 1000, 10000})
		for (int64_t scripted : {0, 1})
			b->Args({count, scripted});
	b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_SceneFrame)->Apply(Sizes);
BENCHMARK(BM_ScriptHookWiring)->Unit(benchmark::kNanosecond);

} // namespace

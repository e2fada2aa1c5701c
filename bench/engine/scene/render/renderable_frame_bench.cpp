// A scene's frame through the renderable system against the render system's own frame of the same
// renderables, in the same run, on Mesa's software rasterizer: 1,000 and 10,000 cubes sharing one
// geometry (one display list of the default surface), all before the camera, forward, no lights.
// The scene's frame is its four steps with the renderable system drawing at once (no workers);
// the yardstick sets the same view and draws the objects' renderables with BeginDrawFrame,
// DrawRenderables and EndDrawFrame. Both end with glFinish.
#include "bench/engine/render_system/cube_rig.h"
#include "engine/scene/camera.h"
#include "engine/scene/camera_system.h"
#include "engine/scene/node.h"
#include "engine/scene/object.h"
#include "engine/scene/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/scene/transform_system.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <vector>

namespace {

using vx::Matrix4;
using vx::MinMax;
using vx::shared_ptr;
using vx::Vector3;
using vx::test::CubeRig;
using vx::test::ReadyRig;

// The rig's cube as a render geometry: one display list of the first material.
vx::render::sGeometry CubeGeometry(CubeRig &rig) {
	vx::render::sGeometry geometry(new vx::render::Geometry("bench cube"));
	geometry->bounds = MinMax(Vector3(-1, -1, -1), Vector3(1, 1, 1));
	geometry->materials.resize(1);
	geometry->materials[0] = rig.materials[0];
	geometry->display_lists.resize(1);
	vx::render::DisplayList &list = geometry->display_lists[0];
	list.index_count = 36;
	list.index_buffer = rig.index_buffer;
	list.vertex_buffer = rig.vertex_buffer;
	list.vertex_layout = rig.layout;
	list.bounds = geometry->bounds;
	list.material = rig.materials[0];
	geometry->SetReady();
	return geometry;
}

struct CubeScene {
	shared_ptr<vx::core::Scene> scene;
	shared_ptr<vx::core::Node> eye;
	shared_ptr<vx::core::Camera> camera;
	vx::shared_array_list<vx::render::IRenderable *> renderables;

	CubeScene(CubeRig &rig, int count) : scene(new vx::core::Scene) {
		scene->AddSystem(shared_ptr<vx::core::SceneSystem>(new vx::core::TransformSystem));
		scene->AddSystem(shared_ptr<vx::core::SceneSystem>(new vx::core::CameraSystem));
		scene->AddSystem(
		    shared_ptr<vx::core::SceneSystem>(new vx::core::RenderableSystem(rig.rig.system.get(), false)));
		const vx::render::sGeometry cube = CubeGeometry(rig);
		eye = new vx::core::Node("eye");
		eye->AddComponent(new vx::core::Transform);
		camera = new vx::core::Camera;
		camera->SetZoomFactor(0.5f);
		eye->AddComponent(camera.get());
		scene->AddNode(eye.get());
		scene->SetCurrentCamera(eye.get());
		for (int i = 0; i < count; ++i) {
			shared_ptr<vx::core::Node> node(new vx::core::Node);
			node->AddComponent(
			    new vx::core::Transform(Vector3(float(i % 40) - 20, float(i / 40 % 25) - 12, 30 + float(i) * 0.01f),
			                            Vector3(0, 0, 0), Vector3(0.2f, 0.2f, 0.2f)));
			auto *object = new vx::core::Object;
			object->SetGeometry(cube);
			node->AddComponent(object);
			renderables.push_back(object->GetRenderable());
			scene->AddNode(node.get());
		}
		scene->UpdateAndCommitWaitAll();
	}
	~CubeScene() { scene->Dispose(); }
};

// The window bound with the viewport over it, as a frame begins.
void Prepare(CubeRig &rig) {
	vx::gpu::Renderer &r = *rig.rig.renderer;
	r.SetRenderTarget(nullptr);
	r.SetViewport(vx::fRect(0, 0, 64, 64));
	r.SetDefaultStates();
}

// Frames of the cubes drawn by draw(cubes, render system), each ended with glFinish.
template <class F> void MeasureFrames(benchmark::State &state, F draw) {
	CubeRig *ready = ReadyRig(state);
	if (!ready)
		return;
	CubeScene cubes(*ready, int(state.range(0)));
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
	MeasureFrames(state, [](CubeScene &cubes, vx::render::RenderSystem &) { cubes.scene->UpdateAndCommitWaitAll(); });
}
BENCHMARK(BM_SceneFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RenderSystemFrame(benchmark::State &state) {
	MeasureFrames(state, [](CubeScene &cubes, vx::render::RenderSystem &system) {
		system.SetView(Matrix4::Identity, cubes.camera->GetProjectionMatrix(vx::Vector2(1, 1)));
		system.BeginDrawFrame();
		system.DrawRenderables(cubes.renderables, nullptr);
		system.EndDrawFrame();
		system.GetRenderer()->DrawFrame();
	});
}
BENCHMARK(BM_RenderSystemFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

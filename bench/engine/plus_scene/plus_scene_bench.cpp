// The Plus object's simple scenes against the scene's own calls, in the same run:
// - N AddCube calls into a new scene, then one UpdateScene and the wait for every queued task
//   (each call generates its cube and queues its conversion into the one cached render geometry),
//   for N = 1,000, 10,000 and 100,000: the growth should be linear. The yardstick builds the same
//   nodes by hand (node, transform placed by SetWorld, object sharing one render geometry made
//   once, AddNode) into a scene with the same core systems, then updates it the same way;
// - NewScene() (a Lua system with one render and N-1 logic machines opened) against
//   NewScene(false, false), each made and released.
#include "engine/geometry/geometry.h"
#include "engine/scene_script/script_types.h"
#include "engine/io/filesystem.h"
#include "engine/plus/plus.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_system.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/transforms/transform.h"
#include "engine/task_system/task_system.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

using vx::shared_ptr;

// One filesystem and task system with its workers for the whole program, and the renderer and
// render system set up once, as a script would.
struct Rig {
	vx::io::Filesystem filesystem;
	vx::task_system tasks;
	vx::Plus plus;

	Rig() {
		setenv("SDL_VIDEODRIVER", "offscreen", 0);
		setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
		vx::RegisterBasicTypes(vx::GetTypeRegistry());
		vx::core::RegisterSceneTypes(vx::GetTypeRegistry());
		vx::core::RegisterSceneScriptTypes(vx::GetTypeRegistry());
		vx::SetFilesystem(&filesystem);
		vx::SetTaskSystem(&tasks);
		tasks.CreateWorkers();
		if (!plus.RenderInit(64, 48, 1, vx::Window::Hidden))
			std::abort();
	}
};

Rig &GetRig() {
	static Rig *rig = new Rig;
	return *rig;
}

// Node i of a grid, so that the transforms differ.
vx::Matrix4 Place(int i) { return vx::Matrix4::TranslationMatrix(vx::Vector3(float(i % 100), float(i / 100), 0)); }

void Finish(Rig &rig, vx::core::Scene &scene) {
	rig.plus.UpdateScene(&scene, vx::time(0));
	rig.tasks.WaitAllTasks();
}

void BM_PlusAddCube(benchmark::State &state) {
	Rig &rig = GetRig();
	const int count = int(state.range(0));
	for (auto _ : state) {
		shared_ptr<vx::core::Scene> scene(rig.plus.NewScene(false, false));
		for (int i = 0; i < count; ++i)
			rig.plus.AddCube(scene.get(), Place(i));
		Finish(rig, *scene);
		state.PauseTiming();
		scene = nullptr;
		rig.tasks.WaitAllTasks();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlusAddCube)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_YardstickSceneCalls(benchmark::State &state) {
	Rig &rig = GetRig();
	const int count = int(state.range(0));
	shared_ptr<vx::core::Geometry> mesh(rig.plus.CreateCube());
	const vx::render::sGeometry geometry = vx::GetRenderSystem()->CreateGeometry(mesh.get(), true);
	rig.tasks.WaitAllTasks();
	for (auto _ : state) {
		shared_ptr<vx::core::Scene> scene(new vx::core::Scene);
		scene->SetupCoreSystemsAndComponents(vx::GetRenderSystem());
		for (int i = 0; i < count; ++i) {
			auto *node = new vx::core::Node("Cube");
			auto *transform = new vx::core::Transform;
			transform->SetWorld(Place(i));
			node->AddComponent(transform);
			auto *object = new vx::core::Object;
			object->SetGeometry(geometry);
			node->AddComponent(object);
			scene->AddNode(node);
		}
		Finish(rig, *scene);
		state.PauseTiming();
		scene = nullptr;
		rig.tasks.WaitAllTasks();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_YardstickSceneCalls)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlusNewScene(benchmark::State &state) {
	Rig &rig = GetRig();
	const bool lua = state.range(0) != 0;
	for (auto _ : state) {
		shared_ptr<vx::core::Scene> scene(rig.plus.NewScene(false, lua));
		scene = nullptr;
		rig.tasks.WaitAllTasks();
	}
}
BENCHMARK(BM_PlusNewScene)->ArgName("lua")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

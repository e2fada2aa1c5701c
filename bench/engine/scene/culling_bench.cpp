#include "engine/math/frustum_planes.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_primitive.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/rendering/octree_renderable.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/scene.h"
#include "engine/scene/rendering/simple_culling_system.h"
#include "engine/scene/transforms/transform.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/scene/culling_doubles.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

// The renderable system's culling against a plain loop in the same run: objects on a grid 100
// wide and 100 deep, a tenth of them (or a hundredth, for the static tree) inside an axis-aligned
// view volume. The yardstick transforms each object's box by its world matrix, classifies it with
// ClassifyMinMax and lists the visible ones, from arrays. The objects share a ready geometry with
// no display list, so that gathering adds nothing to the culling measured. Sizes grow 1x, 10x,
// 100x: the time per object must stay flat.
namespace {

using vx::FrustumPlanes;
using vx::Matrix4;
using vx::MinMax;
using vx::shared_ptr;
using vx::Vector3;
using vx::core::Node;
using vx::core::Object;
using vx::core::Scene;
using vx::core::Transform;
using vx::render::IRenderable;
using vx::render::PrimitiveLists;

vx::render::sGeometry BoxGeometry() {
	static vx::render::sGeometry geometry = [] {
		vx::render::sGeometry made(new vx::render::Geometry("box"));
		made->bounds = MinMax(Vector3(-0.4f, -0.4f, -0.4f), Vector3(0.4f, 0.4f, 0.4f));
		made->SetReady();
		if (!made->IsReady())
			std::abort();
		return made;
	}();
	return geometry;
}

Vector3 Place(int i) { return Vector3(float(i % 100), float((i / 100) % 100), float(i / 10000) + 5.f); }
const Vector3 kRotation(0.1f, 0.2f, 0.3f);

// A tenth: x from 0 to 9.
const FrustumPlanes kTenth = vx::test::BoxVolume(Vector3(-0.5f, -1000, -1000), Vector3(9.5f, 1000, 1000));
// A hundredth: x and y from 0 to 9.
const FrustumPlanes kHundredth = vx::test::BoxVolume(Vector3(-0.5f, -0.5f, -1000), Vector3(9.5f, 9.5f, 1000));

// count objects in a scene of the core systems (the renderable system without a render system
// files them all the same), committed; static ones go to the tree.
struct ObjectScene {
	shared_ptr<Scene> scene;
	vx::core::RenderableSystem *system = nullptr;

	ObjectScene(int count, bool is_static) : scene(new Scene) {
		scene->SetupCoreSystemsAndComponents(nullptr);
		system = dynamic_cast<vx::core::RenderableSystem *>(scene->GetRenderableSystem());
		for (int i = 0; i < count; ++i) {
			shared_ptr<Node> node(new Node);
			node->SetIsStatic(is_static);
			node->AddComponent(new Transform(Place(i), kRotation));
			auto *object = new Object;
			node->AddComponent(object);
			object->SetGeometry(BoxGeometry());
			scene->AddNode(node.get());
		}
		scene->UpdateAndCommitWaitAll();
	}
	~ObjectScene() { scene->Dispose(); }
};

struct Workers {
	explicit Workers(int count) {
		if (count == 0)
			return;
		tasks = std::make_unique<vx::task_system>();
		vx::SetTaskSystem(tasks.get());
		tasks->CreateWorkers(count);
	}
	~Workers() {
		if (!tasks)
			return;
		tasks->DeleteWorkers();
		vx::SetTaskSystem(nullptr);
	}
	std::unique_ptr<vx::task_system> tasks;
};

// Yardstick: the boxes transformed by their matrices, classified and listed, from arrays.
void PlainLoop(benchmark::State &state, const FrustumPlanes &planes) {
	const int count = int(state.range(0));
	std::vector<Matrix4> worlds;
	for (int i = 0; i < count; ++i)
		worlds.push_back(Matrix4::TransformationMatrix(Place(i), kRotation));
	const std::vector<MinMax> boxes(size_t(count), BoxGeometry()->GetMinMax());
	std::vector<uint32_t> visible;
	visible.reserve(size_t(count));
	for (auto _ : state) {
		visible.clear();
		for (int i = 0; i < count; ++i)
			if (vx::ClassifyMinMax(planes, boxes[size_t(i)].Transformed(worlds[size_t(i)])) != vx::Outside)
				visible.push_back(uint32_t(i));
		benchmark::DoNotOptimize(visible.data());
	}
	state.counters["visible"] = double(visible.size());
	state.SetItemsProcessed(state.iterations() * count);
}

// Each iteration: one gathering of the culling structure for the volume.
void GatherEach(benchmark::State &state, IRenderable &culling, const FrustumPlanes &planes) {
	PrimitiveLists lists;
	for (auto _ : state) {
		culling.GetRenderPrimitives(planes, Matrix4::Identity, planes, Matrix4::Identity, lists,
		                            IRenderable::ContextDefault);
		benchmark::DoNotOptimize(lists.primitives[0].data());
		lists.Clear();
	}
}

void BM_PlainCullingLoop(benchmark::State &state) { PlainLoop(state, kTenth); }
BENCHMARK(BM_PlainCullingLoop)->Arg(1000)->Arg(10000)->Arg(100000);

// The dynamic objects culled by the simple culling system; second argument: task workers.
void BM_SimpleCullingSystem(benchmark::State &state) {
	const Workers workers(int(state.range(1)));
	const ObjectScene objects(int(state.range(0)), false);
	// As the frame does before drawing.
	objects.system->GetSimpleCullingSystem()->Refresh();
	GatherEach(state, *objects.system->GetSimpleCullingSystem(), kTenth);
	uint32_t visible = 0;
	for (const vx::core::RenderableMembers::Entry &entry :
	     objects.system->GetSimpleCullingSystem()->GetMembers().GetEntries())
		visible += entry.renderable->IsVisible(kTenth);
	state.counters["visible"] = double(visible);
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SimpleCullingSystem)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 2})
    ->Args({100000, 4});

// The tree's build over static objects.
void BM_OctreeBuild(benchmark::State &state) {
	const ObjectScene objects(int(state.range(0)), true);
	vx::core::OctreeRenderable &tree = *objects.system->GetOctree();
	for (auto _ : state)
		tree.Rebuild();
	state.counters["nodes"] = double(tree.GetNodes().size());
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OctreeBuild)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Yardstick of the tree's walk: the plain loop over every object for a hundredth of them.
void BM_PlainCullingLoopHundredth(benchmark::State &state) { PlainLoop(state, kHundredth); }
BENCHMARK(BM_PlainCullingLoopHundredth)->Arg(100000);

// The tree built, then walked for a hundredth of the static objects.
void BM_OctreeVisitHundredth(benchmark::State &state) {
	const ObjectScene objects(int(state.range(0)), true);
	objects.system->GetOctree()->Rebuild();
	GatherEach(state, *objects.system->GetOctree(), kHundredth);
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OctreeVisitHundredth)->Arg(100000);

} // namespace

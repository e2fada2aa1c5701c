#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "engine/task_system/task_system.h"

#include <benchmark/benchmark.h>

#include <new>
#include <vector>

// The transform system's commit against a plain loop over the same hierarchy, and the transform
// pool against the heap. Sizes grow 1x, 10x, 100x: the time per node must stay flat.
namespace {

using vx::Matrix3;
using vx::Matrix4;
using vx::shared_ptr;
using vx::Vector3;
using vx::core::Node;
using vx::core::Scene;
using vx::core::Transform;

// Per root: 1, 3, 9, 27 and 60 nodes at depths 1 to 5, each parented in turn to the level above.
constexpr int tree_levels[] = {1, 3, 9, 27, 60};
constexpr int tree_size = 100;

struct PlainNode {
	Vector3 position, rotation, scale;
	int parent; // -1 for a root; parents come first
};

// The hierarchy in depth order, as the plain loop walks it.
std::vector<PlainNode> PlainHierarchy(int count) {
	std::vector<PlainNode> nodes;
	const int roots = count / tree_size;
	std::vector<int> above;
	for (int level = 0; level < 5; ++level) {
		std::vector<int> here;
		for (int r = 0; r < roots; ++r)
			for (int i = 0; i < tree_levels[level]; ++i) {
				const int parent = level == 0 ? -1 : above[r * tree_levels[level - 1] + i % tree_levels[level - 1]];
				here.push_back(int(nodes.size()));
				nodes.push_back({Vector3(float(i), 1, 0), Vector3(0.1f, 0.2f, 0.3f), Vector3::One, parent});
			}
		above = here;
	}
	return nodes;
}

// Yardstick: each local matrix built and multiplied by its parent's world, in depth order.
void BM_PlainHierarchyLoop(benchmark::State &state) {
	const std::vector<PlainNode> nodes = PlainHierarchy(int(state.range(0)));
	std::vector<Matrix4> world(nodes.size());
	for (auto _ : state) {
		for (size_t i = 0; i < nodes.size(); ++i) {
			const PlainNode &n = nodes[i];
			const Matrix4 local = Matrix4::TransformationMatrix(
			    n.position, Matrix3::FromEuler(n.rotation, vx::math::RotationOrderYXZ), n.scale);
			world[i] = n.parent < 0 ? local : world[size_t(n.parent)] * local;
		}
		benchmark::DoNotOptimize(world.data());
	}
	state.SetItemsProcessed(state.iterations() * int64_t(nodes.size()));
}
BENCHMARK(BM_PlainHierarchyLoop)->Arg(1000)->Arg(10000)->Arg(100000);

// The commit of a scene whose nodes all move: range(0) nodes, range(1) task workers.
void BM_TransformSystemCommit(benchmark::State &state) {
	vx::task_system tasks;
	vx::SetTaskSystem(&tasks);
	tasks.CreateWorkers(int(state.range(1)));
	{
		const std::vector<PlainNode> plain = PlainHierarchy(int(state.range(0)));
		shared_ptr<Scene> scene(new Scene);
		scene->AddSystem(new vx::core::TransformSystem);
		scene->SetCurrentCamera(new Node("camera")); // keeps the log quiet
		std::vector<Node *> nodes;
		for (const PlainNode &n : plain) {
			auto *node = new Node("node");
			auto *t = new Transform(n.position, n.rotation, n.scale);
			node->AddComponent(t);
			if (n.parent >= 0)
				t->SetParent(nodes[size_t(n.parent)]);
			nodes.push_back(node);
			scene->AddNode(node);
		}
		scene->Commit();
		scene->WaitCommit();
		float x = 0;
		for (auto _ : state) {
			nodes[0]->GetTransform()->SetPosition(Vector3(x += 1, 0, 0));
			scene->Commit();
			scene->WaitCommit();
		}
		state.SetItemsProcessed(state.iterations() * int64_t(plain.size()));
		scene->Dispose();
	}
	tasks.DeleteWorkers();
	vx::SetTaskSystem(nullptr);
}
BENCHMARK(BM_TransformSystemCommit)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 2, 4}})
    ->ArgNames({"nodes", "workers"})
    ->UseRealTime();

// Yardstick: the heap's own new and delete of the same class.
void BM_TransformHeapNewDelete(benchmark::State &state) {
	std::vector<Transform *> made(size_t(state.range(0)));
	for (auto _ : state) {
		for (Transform *&t : made)
			t = ::new Transform;
		for (Transform *t : made) {
			t->~Transform();
			::operator delete(t);
		}
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransformHeapNewDelete)->Arg(100000);

void BM_TransformPoolNewDelete(benchmark::State &state) {
	std::vector<Transform *> made(size_t(state.range(0)));
	for (auto _ : state) {
		for (Transform *&t : made)
			t = new Transform;
		for (Transform *t : made)
			delete t;
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransformPoolNewDelete)->Arg(100000);

} // namespace

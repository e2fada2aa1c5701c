#include "bench/alternating_cpu.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "engine/task_system/task_system.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

// A scene's commit against the loop a C programmer writes for the same hierarchy: local matrices
// kept from frame to frame (rebuilt only for the nodes that turned), then world = parent x local
// over arrays in depth order. 1k, 10k and 100k nodes, every root turned each frame ("moving") or
// nothing changed ("static"), no task workers, timed by process CPU time and alternated in one run
// (bench/alternating_cpu.h). The scene is put together as a game's grows, not in one tight loop:
// nodes made and added in a shuffled order between other allocations, so that neither the nodes
// nor their transforms lie in memory in the order the commit visits them.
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

struct Hierarchy {
	std::vector<Vector3> position, rotation;
	std::vector<int> parent; // in depth order: -1 for a root, parents come first
	int roots = 0;
};

Hierarchy MakeHierarchy(int count) {
	Hierarchy h;
	h.roots = count / tree_size;
	std::vector<int> above;
	for (int level = 0; level < 5; ++level) {
		std::vector<int> here;
		for (int r = 0; r < h.roots; ++r)
			for (int i = 0; i < tree_levels[level]; ++i) {
				here.push_back(int(h.parent.size()));
				h.parent.push_back(level == 0 ? -1 : above[r * tree_levels[level - 1] + i % tree_levels[level - 1]]);
				h.position.push_back(Vector3(float(i), 1, 0));
				h.rotation.push_back(Vector3(0.1f, 0.2f, 0.3f));
			}
		above = here;
	}
	return h;
}

Matrix4 Local(const Vector3 &position, const Vector3 &rotation) {
	return Matrix4::TransformationMatrix(position, Matrix3::FromEuler(rotation, vx::math::RotationOrderYXZ),
	                                     Vector3::One);
}

void BM_TransformCommitAgainstCachingLoop(benchmark::State &state) {
	const Hierarchy h = MakeHierarchy(int(state.range(0)));
	const bool moving = state.range(1) != 0;
	const size_t count = h.parent.size();

	// The yardstick's arrays, in depth order.
	std::vector<Vector3> rotation = h.rotation;
	std::vector<Matrix4> local(count), world(count);
	for (size_t i = 0; i < count; ++i)
		local[i] = Local(h.position[i], rotation[i]);
	float angle = 0;
	auto loop = [&] {
		if (moving) {
			angle += 0.01f;
			for (int r = 0; r < h.roots; ++r) {
				rotation[size_t(r)].y = angle;
				local[size_t(r)] = Local(h.position[size_t(r)], rotation[size_t(r)]);
			}
		}
		for (size_t i = 0; i < count; ++i)
			world[i] = h.parent[i] < 0 ? local[i] : world[size_t(h.parent[i])] * local[i];
		benchmark::DoNotOptimize(world.data());
	};

	// The scene, with a task system without workers: the commit runs on this thread. Its nodes
	// are made in a shuffled order, each beside an allocation of its own kept alive.
	vx::task_system tasks;
	vx::SetTaskSystem(&tasks);
	std::mt19937 random(12345);
	std::vector<size_t> order(count);
	for (size_t i = 0; i < count; ++i)
		order[i] = i;
	std::shuffle(order.begin(), order.end(), random);
	std::vector<Node *> nodes(count);
	std::vector<std::unique_ptr<std::string>> clutter;
	for (size_t i : order) {
		nodes[i] = new Node("node");
		nodes[i]->AddComponent(new Transform(h.position[i], h.rotation[i]));
		clutter.push_back(std::make_unique<std::string>(40 + i % 200, 'x'));
	}
	shared_ptr<Scene> scene(new Scene);
	scene->AddSystem(new vx::core::TransformSystem);
	scene->SetCurrentCamera(new Node("camera")); // keeps the log quiet
	std::shuffle(order.begin(), order.end(), random);
	for (size_t i : order)
		scene->AddNode(nodes[i]);
	for (size_t i = 0; i < count; ++i)
		if (h.parent[i] >= 0)
			nodes[i]->GetTransform()->SetParent(nodes[size_t(h.parent[i])]);
	scene->Commit();
	scene->WaitCommit();
	float scene_angle = 0;
	auto commit = [&] {
		if (moving) {
			scene_angle += 0.01f;
			for (int r = 0; r < h.roots; ++r)
				nodes[size_t(r)]->GetTransform()->SetRotation(Vector3(0.1f, scene_angle, 0.3f));
		}
		scene->Commit();
		scene->WaitCommit();
	};
	bench::RunContestants(state, {{"c_loop", loop}, {"commit", commit}});
	state.counters["nodes"] = double(count);
	state.counters["commit_ns_per_node"] = state.counters["commit_cpu_ms"] * 1e6 / double(count);
	state.counters["c_loop_ns_per_node"] = state.counters["c_loop_cpu_ms"] * 1e6 / double(count);
	scene->Dispose();
	vx::SetTaskSystem(nullptr);
}
BENCHMARK(BM_TransformCommitAgainstCachingLoop)
    ->ArgsProduct({{1000, 10000, 100000}, {1, 0}})
    ->ArgNames({"nodes", "moving"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

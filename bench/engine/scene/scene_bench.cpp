#include "engine/scene/nodes/component.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_system.h"

#include <benchmark/benchmark.h>

#include <new>
#include <vector>

// Each scene benchmark has a yardstick in the same run. Sizes grow 1x, 10x, 100x: the time per node
// must stay flat, or a cost is not linear.
namespace {

using vx::shared_ptr;
using vx::core::Component;
using vx::core::Node;
using vx::core::Scene;

class BenchComponent : public Component {
public:
	BenchComponent() : Component("vx::bench::BenchComponent") {}
	const vx::string &GetAspect() const override {
		static const vx::string aspect("Bench");
		return aspect;
	}
};

// Takes every component it is offered, as most systems do.
class BenchSystem : public vx::core::SceneSystem {
public:
	BenchSystem() : SceneSystem("vx::bench::BenchSystem") {}
	const vx::string &GetAspect() const override {
		static const vx::string aspect("BenchSystem");
		return aspect;
	}
};

Node *MakeNode() {
	Node *node = new Node("node");
	node->AddComponent(new BenchComponent);
	node->AddComponent(new BenchComponent);
	return node;
}

void CommitNow(Scene &scene) {
	scene.Commit();
	scene.WaitCommit();
}

shared_ptr<Scene> NewScene() {
	shared_ptr<Scene> scene(new Scene);
	scene->AddSystem(new BenchSystem);
	scene->SetCurrentCamera(new Node("camera")); // keeps the log quiet
	CommitNow(*scene);
	return scene;
}

// Yardstick: the same objects, appended to a vector.
void BM_MakeNodesIntoVector(benchmark::State &state) {
	const auto n = size_t(state.range(0));
	for (auto _ : state) {
		std::vector<shared_ptr<Node>> nodes;
		for (size_t i = 0; i < n; ++i)
			nodes.emplace_back(MakeNode());
		benchmark::DoNotOptimize(nodes.data());
		state.PauseTiming();
		nodes.clear();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(int64_t(state.iterations() * n));
}
BENCHMARK(BM_MakeNodesIntoVector)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Times body(scene) on a new scene holding n nodes (none for n = 0); the filling and the scene's
// release are not timed. The scene holds the only references to its nodes.
template <class Body> void OnScene(benchmark::State &state, size_t filled, Body body) {
	const auto n = size_t(state.range(0));
	for (auto _ : state) {
		state.PauseTiming();
		shared_ptr<Scene> scene = NewScene();
		for (size_t i = 0; i < filled; ++i)
			scene->AddNode(MakeNode());
		CommitNow(*scene);
		state.ResumeTiming();
		body(*scene);
		state.PauseTiming();
		scene = nullptr;
		state.ResumeTiming();
	}
	state.SetItemsProcessed(int64_t(state.iterations() * n));
}

void BM_SceneAddNodesAndCommit(benchmark::State &state) {
	const auto n = size_t(state.range(0));
	OnScene(state, 0, [n](Scene &scene) {
		for (size_t i = 0; i < n; ++i)
			scene.AddNode(MakeNode());
		CommitNow(scene);
	});
}
BENCHMARK(BM_SceneAddNodesAndCommit)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every node suggests a uid, half of them taken: the collision check is a lookup, not a walk.
void BM_SceneAddNodesWithSuggestedUids(benchmark::State &state) {
	const auto n = size_t(state.range(0));
	OnScene(state, 0, [n](Scene &scene) {
		for (size_t i = 0; i < n; ++i) {
			Node *node = MakeNode();
			node->SetUid(uint32_t(i / 2 + 1));
			scene.AddNode(node);
		}
		CommitNow(scene);
	});
}
BENCHMARK(BM_SceneAddNodesWithSuggestedUids)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Front to back, each removal by pointer; one commit for all, or one each (the slow path of a
// script that removes as it goes).
void RemoveNodesOneByOne(benchmark::State &state, bool commit_each) {
	OnScene(state, size_t(state.range(0)), [commit_each](Scene &scene) {
		for (const shared_ptr<Node> &node : scene.GetNodes().snapshot()) {
			scene.RemoveNode(node);
			if (commit_each)
				CommitNow(scene);
		}
		CommitNow(scene);
	});
}
void BM_SceneRemoveNodesOneByOne(benchmark::State &state) { RemoveNodesOneByOne(state, false); }
void BM_SceneRemoveNodesCommitEach(benchmark::State &state) { RemoveNodesOneByOne(state, true); }
BENCHMARK(BM_SceneRemoveNodesOneByOne)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneRemoveNodesCommitEach)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SceneClear(benchmark::State &state) {
	OnScene(state, size_t(state.range(0)), [](Scene &scene) {
		scene.Clear();
		CommitNow(scene);
	});
}
BENCHMARK(BM_SceneClear)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

constexpr int setter_calls = 100000;

// Yardstick: the setter on a free component applies at once.
void BM_SetterOnFreeComponent(benchmark::State &state) {
	shared_ptr<Component> component(new BenchComponent);
	for (auto _ : state) {
		for (int i = 0; i < setter_calls; ++i)
			component->SetShowInEditor((i & 1) != 0);
		benchmark::DoNotOptimize(component->GetShowInEditor());
	}
	state.SetItemsProcessed(int64_t(state.iterations() * setter_calls));
}
BENCHMARK(BM_SetterOnFreeComponent)->Unit(benchmark::kMillisecond);

// The same setter on a component held by a system of a running scene: one stored call each; the
// commit that runs them is timed apart.
// A component that the scene's system holds: its setters wait in the system's queue.
Component *HeldComponent(Scene &scene) {
	Node *node = MakeNode();
	scene.AddNode(node);
	CommitNow(scene);
	return node->GetComponents()[0];
}

void BM_DeferredSetterInRunningScene(benchmark::State &state) {
	shared_ptr<Scene> scene = NewScene();
	Component *component = HeldComponent(*scene);
	for (auto _ : state) {
		scene->Update();
		scene->WaitUpdate();
		for (int i = 0; i < setter_calls; ++i)
			component->SetShowInEditor((i & 1) != 0);
		state.PauseTiming();
		CommitNow(*scene);
		state.ResumeTiming();
	}
	state.SetItemsProcessed(int64_t(state.iterations() * setter_calls));
}
BENCHMARK(BM_DeferredSetterInRunningScene)->Unit(benchmark::kMillisecond);

void BM_DeferredSetterWithItsCommit(benchmark::State &state) {
	shared_ptr<Scene> scene = NewScene();
	Component *component = HeldComponent(*scene);
	for (auto _ : state) {
		for (int i = 0; i < setter_calls; ++i)
			component->SetShowInEditor((i & 1) != 0);
		CommitNow(*scene);
	}
	state.SetItemsProcessed(int64_t(state.iterations() * setter_calls));
}
BENCHMARK(BM_DeferredSetterWithItsCommit)->Unit(benchmark::kMillisecond);

constexpr int pool_nodes = 100000;

// Nodes from their pool: all made, then all released.
void BM_NodePool(benchmark::State &state) {
	std::vector<Node *> nodes(pool_nodes);
	for (auto _ : state) {
		for (Node *&node : nodes)
			node = new Node;
		for (Node *node : nodes)
			delete node;
	}
	state.SetItemsProcessed(int64_t(state.iterations() * pool_nodes));
}
BENCHMARK(BM_NodePool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NodePool)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(4);

// Yardstick: the same class on the heap.
void BM_NodeHeap(benchmark::State &state) {
	std::vector<Node *> nodes(pool_nodes);
	for (auto _ : state) {
		for (Node *&node : nodes)
			node = ::new (::operator new(sizeof(Node))) Node;
		for (Node *node : nodes) {
			node->~Node();
			::operator delete(node);
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations() * pool_nodes));
}
BENCHMARK(BM_NodeHeap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NodeHeap)->Unit(benchmark::kMillisecond)->UseRealTime()->Threads(4);

} // namespace

#include "bench/plugins/physics_bullet/bullet_bench_worlds.h"
#include "engine/scene/transforms/transform.h"
#include "plugins/physics_bullet/bullet_body.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

// Each benchmark has a yardstick in the same run: the same bodies in a world that the library
// steps alone. Sizes grow 1x, 10x, 100x: the time per body must stay flat.
namespace {

using vx::shared_ptr;
using vx::core::Node;
using vx::core::RigidBody;
using vx::core::Scene;

using vx::bench::bench_frame;
using vx::bench::bench_timestep;

// Bodies on a grid one unit apart, so that no two of them touch.
btVector3 GridPoint(size_t i) { return {float(i % 100), 100.f, float(i / 100)}; }

// Yardstick: n shapeless bodies of mass 1 in a world of the library, as the plug-in makes them.
struct LibraryWorld {
	explicit LibraryWorld(size_t n) {
		for (size_t i = 0; i < n; ++i) {
			btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, &shape, btVector3(0.4f, 0.4f, 0.4f));
			info.m_startWorldTransform.setIdentity();
			info.m_startWorldTransform.setOrigin(GridPoint(i));
			bodies.push_back(std::make_unique<btRigidBody>(info));
			world.addRigidBody(bodies.back().get());
		}
	}
	// Declared first, so that they and their shape outlive the world, which lets them go all at once.
	std::vector<std::unique_ptr<btRigidBody>> bodies;
	btEmptyShape shape;
	vx::bench::LibraryDynamicsWorld library;
	btDiscreteDynamicsWorld &world = library.world;
};

// The same bodies through a scene with a transform system and the plug-in's system.
struct SceneWorld : vx::bench::BulletBenchScene {
	explicit SceneWorld(size_t n) {
		for (size_t i = 0; i < n; ++i) {
			auto *node = new Node("body");
			const btVector3 at = GridPoint(i);
			node->AddComponent(new vx::core::Transform(vx::Vector3(at.x(), at.y(), at.z())));
			RigidBody *body = vx::core::MakeRigidBody();
			node->AddComponent(body);
			bodies.push_back(body);
			scene->AddNode(node);
		}
		Commit();
	}

	std::vector<RigidBody *> bodies;
};

void BM_LibraryStepsAlone(benchmark::State &state) {
	LibraryWorld bodies(size_t(state.range(0)));
	for (auto _ : state)
		bodies.world.stepSimulation(bench_timestep, 0, bench_timestep);
	state.SetItemsProcessed(int64_t(state.iterations() * state.range(0)));
}
BENCHMARK(BM_LibraryStepsAlone)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Update (one step), matrices handed to the transform system, commit.
void BM_FramesThroughTheScene(benchmark::State &state) {
	SceneWorld bodies(size_t(state.range(0)));
	for (auto _ : state)
		bodies.scene->UpdateAndCommitWaitAll(bench_frame);
	state.SetItemsProcessed(int64_t(state.iterations() * state.range(0)));
}
BENCHMARK(BM_FramesThroughTheScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_LibraryBodiesJoinAndLeave(benchmark::State &state) {
	for (auto _ : state) {
		auto bodies = std::make_unique<LibraryWorld>(size_t(state.range(0)));
		bodies.reset();
	}
	state.SetItemsProcessed(int64_t(state.iterations() * state.range(0)));
}
BENCHMARK(BM_LibraryBodiesJoinAndLeave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Taking n new bodies at a commit, and letting them go with the scene.
void BM_BodiesJoinAndLeave(benchmark::State &state) {
	for (auto _ : state) {
		auto bodies = std::make_unique<SceneWorld>(size_t(state.range(0)));
		bodies.reset();
	}
	state.SetItemsProcessed(int64_t(state.iterations() * state.range(0)));
}
BENCHMARK(BM_BodiesJoinAndLeave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A getter of every body: the library's own accessor against the component's.
void BM_LibraryGetter(benchmark::State &state) {
	SceneWorld bodies(size_t(state.range(0)));
	std::vector<btRigidBody *> simulated;
	for (RigidBody *body : bodies.bodies)
		simulated.push_back(static_cast<vx::bullet::BulletBody *>(body->GetSimulationBody())->body.get());
	for (auto _ : state)
		for (btRigidBody *body : simulated)
			benchmark::DoNotOptimize(body->getLinearVelocity());
	state.SetItemsProcessed(int64_t(state.iterations() * state.range(0)));
}
BENCHMARK(BM_LibraryGetter)->Arg(1000)->Arg(10000);

void BM_ComponentGetter(benchmark::State &state) {
	SceneWorld bodies(size_t(state.range(0)));
	for (auto _ : state)
		for (RigidBody *body : bodies.bodies)
			benchmark::DoNotOptimize(body->GetLinearVelocity());
	state.SetItemsProcessed(int64_t(state.iterations() * state.range(0)));
}
BENCHMARK(BM_ComponentGetter)->Arg(1000)->Arg(10000);

} // namespace

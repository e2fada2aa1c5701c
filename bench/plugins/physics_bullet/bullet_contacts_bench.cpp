#include "bench/plugins/physics_bullet/bullet_bench_worlds.h"
#include "engine/scene/physics/collision_delivery.h"
#include "engine/scene/transforms/transform.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

// Boxes that collide: a block of boxes dropped on the ground, through the scene against the
// library alone (same shapes, masses and solver settings) in the same run; the pairs as scripts
// receive them; pair queries at 1x, 10x, 100x; rays against the library's own ray test.
namespace {

using vx::shared_ptr;
using vx::Vector3;
using vx::core::Node;
using vx::core::RigidBody;
using vx::core::Scene;

using vx::bench::bench_frame;
using vx::bench::bench_timestep;
constexpr int frames = 300;

// A block of side n boxes, 1.25 apart, its lowest layer 1 above the ground.
btVector3 BlockPoint(size_t i, size_t side) {
	return {float(i % side) * 1.25f - float(side) * 0.6f, 1.f + float(i / (side * side)) * 1.25f,
	        float((i / side) % side) * 1.25f - float(side) * 0.6f};
}

struct LibraryPile {
	explicit LibraryPile(size_t side) {
		btTransform at = btTransform::getIdentity();
		at.setOrigin(btVector3(0, -0.5f, 0));
		btRigidBody::btRigidBodyConstructionInfo ground_info(0, nullptr, &ground_shape);
		ground_info.m_startWorldTransform = at;
		Add(ground_info);
		btVector3 inertia;
		box.calculateLocalInertia(1, inertia);
		for (size_t i = 0; i < side * side * side; ++i) {
			btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &box, inertia);
			info.m_startWorldTransform.setIdentity();
			info.m_startWorldTransform.setOrigin(BlockPoint(i, side));
			Add(info);
		}
	}
	void Add(const btRigidBody::btRigidBodyConstructionInfo &info) {
		bodies.push_back(std::make_unique<btRigidBody>(info));
		world.addRigidBody(bodies.back().get());
	}
	btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
	btBoxShape ground_shape{btVector3(50, 0.5f, 50)};
	std::vector<std::unique_ptr<btRigidBody>> bodies;
	// After the bodies and shapes: the world goes first and lets them go all at once.
	vx::bench::LibraryDynamicsWorld library;
	btDiscreteDynamicsWorld &world = library.world;
};

struct ScenePile : vx::bench::BulletBenchScene {
	explicit ScenePile(size_t side) {
		ground = Add(Vector3(0, -0.5f, 0), Vector3(100, 1, 100), true);
		for (size_t i = 0; i < side * side * side; ++i) {
			const btVector3 at = BlockPoint(i, side);
			nodes.push_back(Add(Vector3(at.x(), at.y(), at.z()), Vector3::One, false));
		}
		Commit();
		// The shapes join their bodies before the first step.
		scene->UpdateAndCommitWaitAll(vx::time::Zero);
	}
	Node *Add(const Vector3 &at, const Vector3 &size, bool fixed) {
		auto *node = new Node("box");
		node->AddComponent(new vx::core::Transform(at));
		RigidBody *body = vx::core::MakeRigidBody();
		if (fixed)
			body->SetType(vx::core::RigidBodyStatic);
		node->AddComponent(body);
		vx::core::BoxCollision *box = vx::core::MakeBoxCollision();
		box->SetDimensions(size);
		node->AddComponent(box);
		scene->AddNode(node);
		return node;
	}
	Node *ground = nullptr;
	std::vector<Node *> nodes;
};

// What a script's handler does with a collision: reads it.
struct CountingScript {
	size_t contacts = 0;
	void operator()(const vx::core::CollisionSeen &seen) { contacts += seen.contact_count; }
	void operator()(Node *, const vx::core::CollisionSeen &seen) { contacts += seen.contact_count; }
};

void BM_LibraryDropsABlockOfBoxes(benchmark::State &state) {
	for (auto _ : state) {
		state.PauseTiming();
		auto pile = std::make_unique<LibraryPile>(size_t(state.range(0)));
		state.ResumeTiming();
		for (int i = 0; i < frames; ++i)
			pile->world.stepSimulation(bench_timestep, 0, bench_timestep);
		state.PauseTiming();
		pile.reset();
		state.ResumeTiming();
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}
BENCHMARK(BM_LibraryDropsABlockOfBoxes)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same through the scene; with scripts, each box's node receives its collisions every frame.
void BM_SceneDropsABlockOfBoxes(benchmark::State &state) {
	const bool scripts = state.range(1) != 0;
	size_t seen = 0;
	for (auto _ : state) {
		state.PauseTiming();
		auto pile = std::make_unique<ScenePile>(size_t(state.range(0)));
		state.ResumeTiming();
		for (int i = 0; i < frames; ++i) {
			pile->scene->UpdateAndCommitWaitAll(bench_frame);
			if (scripts) {
				CountingScript script;
				vx::core::DeliverAllCollisions(*pile->physics, script);
				seen += script.contacts;
			}
		}
		state.PauseTiming();
		pile.reset();
		state.ResumeTiming();
	}
	benchmark::DoNotOptimize(seen);
	state.SetItemsProcessed(int64_t(state.iterations()) * frames);
}
BENCHMARK(BM_SceneDropsABlockOfBoxes)->Args({10, 0})->Args({10, 1})->Unit(benchmark::kMillisecond)->Iterations(3);

// The forwarding alone, on a settled pile: one pass over the pairs reaches every box's node.
void BM_DeliverToEveryBox(benchmark::State &state) {
	ScenePile pile(10);
	for (int i = 0; i < frames; ++i)
		pile.scene->UpdateAndCommitWaitAll(bench_frame);
	for (auto _ : state) {
		CountingScript script;
		vx::core::DeliverAllCollisions(*pile.physics, script);
		benchmark::DoNotOptimize(script.contacts);
	}
	state.counters["pairs"] = double(pile.physics->GetCollisionPairs().size());
}
BENCHMARK(BM_DeliverToEveryBox)->Unit(benchmark::kMicrosecond);

// Lets the benchmark fill the pair buffer as the plug-in does.
class PairSystem : public vx::bullet::BulletPhysicSystem {
public:
	using IPhysicSystem::GetNextCollisionPairs;
	using IPhysicSystem::SwitchCollisionPairs;
};

void BM_PairsOfANode(benchmark::State &state) {
	shared_ptr<PairSystem> system(new PairSystem);
	std::vector<shared_ptr<Node>> nodes;
	for (int i = 0; i < 64; ++i)
		nodes.emplace_back(new Node("n"));
	vx::vector<vx::core::CollisionPair> &next = system->GetNextCollisionPairs();
	for (int64_t i = 0; i < state.range(0); ++i) {
		vx::core::CollisionPair pair(nodes[size_t(i) % 64].get(), nodes[size_t(i + 1) % 64].get());
		pair.AddContact(Vector3::Zero, Vector3::Up);
		next.push_back(pair);
	}
	system->SwitchCollisionPairs();
	vx::vector<vx::core::CollisionPair> out;
	for (auto _ : state) {
		system->GetCollisionPairs(nodes[7].get(), out);
		benchmark::DoNotOptimize(out.size());
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PairsOfANode)->Arg(100)->Arg(1000)->Arg(10000);

// Rays down onto the settled pile, spread over it: the library's closest-hit test, then the system's.
btVector3 RayStart(size_t i) { return {float(i % 13) - 6.f, 30.f, float(i % 11) - 5.f}; }

// The yardstick runs on the system's own world: two piles settle into different trees.
void BM_LibraryRaycast(benchmark::State &state) {
	ScenePile pile(10);
	for (int i = 0; i < frames; ++i)
		pile.scene->UpdateAndCommitWaitAll(bench_frame);
	btDiscreteDynamicsWorld &world = pile.physics->GetLibraryWorld();
	size_t i = 0, hits = 0;
	for (auto _ : state) {
		const btVector3 from = RayStart(i++);
		const btVector3 to = from + btVector3(0, -1000, 0);
		btCollisionWorld::ClosestRayResultCallback result(from, to);
		world.rayTest(from, to, result);
		hits += result.hasHit();
	}
	benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_LibraryRaycast);

void BM_Raycast(benchmark::State &state) {
	ScenePile pile(10);
	for (int i = 0; i < frames; ++i)
		pile.scene->UpdateAndCommitWaitAll(bench_frame);
	size_t i = 0, hits = 0;
	vx::core::PhysicTrace trace;
	for (auto _ : state) {
		const btVector3 from = RayStart(i++);
		hits += pile.physics->Raycast(Vector3(from.x(), from.y(), from.z()), Vector3(0, -1, 0), trace, 0xFF, 1000);
	}
	benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_Raycast);

} // namespace

// The Bullet physic system through a scene: bodies fall with the fixed step, take what was set
// before they joined, move as kinematic or stay as static bodies, and survive bad input.
#include "engine/reflection/type_registry.h"
#include "tests/plugins/physics_bullet/bullet_scene.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace vx::test {
namespace {

constexpr float tolerance = 1e-4f;

TEST(BulletPhysicSystemTest, InitialValues) {
	shared_ptr<bullet::BulletPhysicSystem> system(new bullet::BulletPhysicSystem);
	EXPECT_EQ(system->GetAspect(), "Physics");
	EXPECT_EQ(system->GetImplementationName(), "Bullet 3.24");
	EXPECT_EQ(system->GetTimestep(), 1.f / 60.f);
	EXPECT_EQ(system->GetGravity(), Vector3(0, -9.81f, 0));
	EXPECT_FALSE(system->GetDefaultRigidBodyStateIsSleeping());
	EXPECT_EQ(system->GetDefaultRigidBodyAxisLock(), 0);
	for (uint16_t i = 0; i < 8; ++i)
		EXPECT_EQ(system->GetCollisionLayerMask(i), 0xFF) << i;
	EXPECT_EQ(system->GetCollisionPairs().size(), 0u);
	EXPECT_EQ(system->GetType(), GetTypeRegistry().GetType("vx::core::IPhysicSystem"));
}

TEST_P(BulletSceneTest, ABodyFallsStepByStep) {
	core::RigidBody *body = AddBody("falling", {0, 10, 0});
	Commit();
	ASSERT_NE(body->GetSimulationBody(), nullptr);
	EXPECT_EQ(body->GetSceneSystem(), physics);
	for (int n = 1; n <= 64; ++n) {
		Frame();
		ASSERT_EQ(physics->GetStepCount(), uint64_t(n));
		const Vector3 at = World(body);
		EXPECT_NEAR(at.y, FallHeight(10, n), tolerance) << n;
		EXPECT_EQ(at.x, 0.f);
		EXPECT_NEAR(body->GetLinearVelocity().y, FallSpeed(n), tolerance) << n;
		EXPECT_NEAR(Simulated(body).y, at.y, 1e-6f);
	}
	EXPECT_FALSE(body->GetIsSleeping());
}

TEST_P(BulletSceneTest, WhatWasSetBeforeJoiningIsHandedOver) {
	struct Case {
		const char *name;
		void (*before)(core::RigidBody &);
		float x1, vy1, vy2; // after frames 1 and 2
	};
	const Case cases[] = {
	    {"velocity",
	     [](core::RigidBody &b) {
		     b.SetLinearVelocity({1, 0, 0});
	     },
	     dt, FallSpeed(1), FallSpeed(2)},
	    // A force acts on one step only: this one holds the body for the first.
	    {"force",
	     [](core::RigidBody &b) {
		     b.ApplyLinearForce({0, g, 0});
	     },
	     0, 0, FallSpeed(1)},
	    {"impulse",
	     [](core::RigidBody &b) {
		     b.ApplyLinearImpulse({0, 5, 0});
	     },
	     0, 5 + FallSpeed(1), 5 + FallSpeed(2)},
	    {"impulses add up",
	     [](core::RigidBody &b) {
		     b.ApplyLinearImpulse({0, 2, 0});
		     b.ApplyLinearImpulse({0, 3, 0});
	     },
	     0, 5 + FallSpeed(1), 5 + FallSpeed(2)},
	};
	for (const Case &c : cases) {
		core::RigidBody *body = AddBody(c.name, {0, 10, 0});
		c.before(*body);
		Commit();
		Frame();
		EXPECT_NEAR(World(body).x, c.x1, tolerance) << c.name;
		EXPECT_NEAR(body->GetLinearVelocity().y, c.vy1, tolerance) << c.name;
		Frame();
		EXPECT_NEAR(body->GetLinearVelocity().y, c.vy2, tolerance) << c.name;
		// Handed over once: the record keeps no force or impulse to give again.
		EXPECT_EQ(body->GetPendingState().linear_impulse, Vector3::Zero) << c.name;
		EXPECT_EQ(body->GetPendingState().linear_force, Vector3::Zero) << c.name;
		scene->RemoveNode(body->GetNode());
		Commit();
	}
}

TEST_P(BulletSceneTest, AVelocityMovesTheBodyEveryFrame) {
	core::RigidBody *body = AddBody("sliding", {0, 10, 0});
	body->SetLinearVelocity({1, 0, 0});
	Commit();
	for (int n = 1; n <= 16; ++n) {
		Frame();
		EXPECT_NEAR(World(body).x, dt * float(n), tolerance) << n;
	}
}

TEST_P(BulletSceneTest, SettersAndActionsApplyAtTheSystemsCommit) {
	core::RigidBody *body = AddBody("pushed", {0, 10, 0});
	Commit();
	for (int n = 1; n <= 10; ++n)
		Frame();
	body->ApplyLinearImpulse({0, 5, 0});
	body->SetLinearDamping(0.5f);
	EXPECT_EQ(body->GetLinearDamping(), 0.f);
	Frame(); // the update steps first, then the commit applies the impulse
	EXPECT_NEAR(body->GetLinearVelocity().y, 5 + FallSpeed(11), tolerance);
	EXPECT_EQ(body->GetLinearDamping(), 0.5f);
	body->SetLinearDamping(0.f);
	Frame();
	// Damping scales the velocity before the step adds its gravity.
	EXPECT_NEAR(body->GetLinearVelocity().y, (5 + FallSpeed(11)) * std::pow(0.5f, dt) - g * dt, tolerance);

	// A velocity read back before the commit is the old one.
	const Vector3 before = body->GetLinearVelocity();
	body->SetLinearVelocity({0, 1, 0});
	EXPECT_EQ(body->GetLinearVelocity(), before);
	Commit();
	EXPECT_EQ(body->GetLinearVelocity(), Vector3(0, 1, 0));
	Frame();
	EXPECT_NEAR(body->GetLinearVelocity().y, 1 - g * dt, tolerance);
}

TEST_P(BulletSceneTest, TheTimestepChangesAtTheCommitAndFramesAccumulate) {
	core::RigidBody *body = AddBody("falling", {0, 10, 0});
	Commit();
	physics->SetTimestep(2 * dt);
	EXPECT_EQ(physics->GetTimestep(), dt);
	Frame(); // stepped with the old timestep, then the new one applies
	EXPECT_EQ(physics->GetTimestep(), 2 * dt);
	EXPECT_EQ(physics->GetStepCount(), 1u);
	// Two frames per step now: one whole step every second frame, nothing in between.
	Frame();
	EXPECT_EQ(physics->GetStepCount(), 1u);
	const float y = World(body).y;
	Frame();
	EXPECT_EQ(physics->GetStepCount(), 2u);
	EXPECT_LT(World(body).y, y);
	// A long frame owes several steps.
	Frame(time(0, 125000000));
	EXPECT_EQ(physics->GetStepCount(), 6u);
}

TEST_P(BulletSceneTest, KinematicBodiesFollowTheirNodesAndStaticBodiesStay) {
	core::RigidBody *kinematic = AddBody("kinematic", {0, 10, 0});
	kinematic->SetType(core::RigidBodyKinematic);
	core::RigidBody *fixed = AddBody("static", {2, 10, 0});
	fixed->SetType(core::RigidBodyStatic);
	Commit();
	EXPECT_EQ(kinematic->GetType(), core::RigidBodyKinematic);
	EXPECT_EQ(fixed->GetType(), core::RigidBodyStatic);
	for (int n = 0; n < 8; ++n)
		Frame();
	EXPECT_EQ(World(kinematic), Vector3(0, 10, 0));
	EXPECT_EQ(World(fixed), Vector3(2, 10, 0));
	EXPECT_EQ(fixed->GetLinearVelocity(), Vector3::Zero);

	kinematic->GetNode()->GetTransform()->SetPosition({3, 4, 5});
	Frame(); // the commit applies the position
	Frame(); // the step places the body there and hands the matrix back
	EXPECT_NEAR((Simulated(kinematic) - Vector3(3, 4, 5)).Len(), 0, tolerance);
	EXPECT_NEAR((World(kinematic) - Vector3(3, 4, 5)).Len(), 0, tolerance);
	EXPECT_EQ(World(fixed), Vector3(2, 10, 0));
	EXPECT_EQ(Simulated(fixed), Vector3(2, 10, 0));

	// A static body made dynamic falls; a dynamic body made static stops where it is.
	fixed->SetType(core::RigidBodyDynamic);
	Frame();
	Frame();
	EXPECT_LT(World(fixed).y, 10.f);
	fixed->SetType(core::RigidBodyStatic);
	Frame();
	const Vector3 stopped = World(fixed);
	Frame();
	Frame();
	EXPECT_EQ(World(fixed), stopped);
	EXPECT_EQ(fixed->GetLinearVelocity(), Vector3::Zero);
}

TEST_P(BulletSceneTest, ResetWorldPlacesTheBody) {
	core::RigidBody *body = AddBody("placed", {0, 10, 0});
	Commit();
	Frame();
	Frame();
	body->ResetWorld(Matrix4::TranslationMatrix({5, 20, 0}));
	Frame();
	EXPECT_NEAR((Simulated(body) - Vector3(5, 20, 0)).Len(), 0, tolerance);
	Frame();
	const Vector3 at = World(body);
	EXPECT_NEAR(at.x, 5, tolerance);
	EXPECT_LT(at.y, 20.f);
	EXPECT_GT(at.y, 19.f);

	// A static body shows the matrix without any step moving it.
	core::RigidBody *fixed = AddBody("static", {0, 0, 0});
	fixed->SetType(core::RigidBodyStatic);
	Commit();
	fixed->ResetWorld(Matrix4::TranslationMatrix({1, 2, 3}));
	Frame();
	Frame();
	EXPECT_NEAR((World(fixed) - Vector3(1, 2, 3)).Len(), 0, tolerance);
}

TEST_P(BulletSceneTest, AxisLocksAndSleepingFollowTheDefaults) {
	physics->SetDefaultRigidBodyAxisLock(2); // no translation along Y
	Commit();
	core::RigidBody *locked = AddBody("locked", {0, 10, 0});
	locked->SetLinearVelocity({1, 0, 0});
	core::RigidBody *own = AddBody("own lock", {0, 10, 0});
	own->SetAxisLock(0);
	Commit();
	EXPECT_EQ(locked->GetAxisLock(), 2);
	for (int n = 0; n < 4; ++n)
		Frame();
	EXPECT_EQ(World(locked).y, 10.f);
	EXPECT_NEAR(World(locked).x, 4 * dt, tolerance);
	EXPECT_LT(World(own).y, 10.f);
	locked->SetAxisLock(0);
	Frame();
	Frame();
	EXPECT_LT(World(locked).y, 10.f);

	physics->SetDefaultRigidBodyStateIsSleeping(true);
	physics->SetDefaultRigidBodyAxisLock(0);
	Commit();
	// Apart, so that no awake neighbour wakes the sleeper.
	core::RigidBody *asleep = AddBody("asleep", {10, 10, 0});
	core::RigidBody *awake = AddBody("awake", {20, 10, 0});
	awake->SetIsSleeping(false);
	Commit();
	Frame();
	EXPECT_TRUE(asleep->GetIsSleeping());
	EXPECT_EQ(World(asleep).y, 10.f);
	EXPECT_FALSE(awake->GetIsSleeping());
	EXPECT_LT(World(awake).y, 10.f);
	asleep->SetIsSleeping(false);
	Frame();
	Frame();
	EXPECT_FALSE(asleep->GetIsSleeping());
	EXPECT_LT(World(asleep).y, 10.f);
}

TEST_P(BulletSceneTest, ValuesReadBackFromTheSimulation) {
	core::RigidBody *body = AddBody("body", {0, 10, 0});
	body->SetStaticFriction(0.75f);
	body->SetDynamicFriction(0.25f);
	body->SetRestitution(0.125f);
	body->SetAngularDamping(0.5f);
	body->SetCollisionLayer(3);
	body->SetAngularVelocity({0, 1, 0});
	Commit();
	EXPECT_EQ(body->GetStaticFriction(), 0.75f);
	EXPECT_EQ(body->GetDynamicFriction(), 0.25f);
	EXPECT_EQ(body->GetRestitution(), 0.125f);
	EXPECT_EQ(body->GetAngularDamping(), 0.5f);
	EXPECT_EQ(body->GetCollisionLayer(), 3);
	EXPECT_EQ(body->GetAngularVelocity(), Vector3(0, 1, 0));
	EXPECT_EQ(body->GetType(), core::RigidBodyDynamic);
	body->SetStaticFriction(0.5f);
	body->SetCollisionLayer(7);
	Frame();
	EXPECT_EQ(body->GetStaticFriction(), 0.5f);
	EXPECT_EQ(body->GetDynamicFriction(), 0.25f);
	EXPECT_EQ(body->GetCollisionLayer(), 7);
}

// A body's layer is its collision group; the table's row for it is its mask. Both follow every
// change by the next step; a layer past the table meets nothing.
TEST_P(BulletSceneTest, LayersBecomeCollisionFilters) {
	core::RigidBody *body = AddBody("layered", {0, 10, 0});
	body->SetCollisionLayer(3);
	Commit();
	auto filter = [&] {
		const btBroadphaseProxy *proxy =
		    static_cast<bullet::BulletBody *>(body->GetSimulationBody())->body->getBroadphaseHandle();
		return std::make_pair(int(proxy->m_collisionFilterGroup), int(proxy->m_collisionFilterMask));
	};
	EXPECT_EQ(filter(), std::make_pair(1 << 3, 0xFF));
	physics->SetCollisionLayerPairState(3, 5, false);
	physics->SetCollisionLayerPairState(1, 2, false);
	Frame();
	EXPECT_EQ(filter(), std::make_pair(1 << 3, 0xFF & ~(1 << 5)));
	body->SetCollisionLayer(2);
	Frame(); // the commit changes the layer
	Frame(); // the step applies it
	EXPECT_EQ(filter(), std::make_pair(1 << 2, 0xFF & ~(1 << 1)));
	body->SetCollisionLayer(8);
	Frame();
	Frame();
	EXPECT_EQ(filter(), std::make_pair(0, 0));
	EXPECT_EQ(body->GetCollisionLayer(), 8);
}

TEST_P(BulletSceneTest, ABodyWithoutTheSystemKeepsItsPendingRecord) {
	shared_ptr<core::Scene> other(new core::Scene);
	other->AddSystem(new core::TransformSystem);
	core::RigidBody *body = AddBody("elsewhere", {0, 10, 0}, other.get());
	body->SetLinearVelocity({1, 2, 3});
	for (int n = 0; n < 3; ++n)
		other->UpdateAndCommitWaitAll(time(0, 15625000));
	EXPECT_EQ(body->GetSimulationBody(), nullptr);
	EXPECT_EQ(body->GetLinearVelocity(), Vector3(1, 2, 3));
	EXPECT_EQ(World(body), Vector3(0, 10, 0));
}

TEST_P(BulletSceneTest, ABodyWithoutATransformStartsAtTheOrigin) {
	auto *node = new core::Node("bare");
	core::RigidBody *body = core::MakeRigidBody();
	node->AddComponent(body);
	scene->AddNode(node);
	Commit();
	ASSERT_NE(body->GetSimulationBody(), nullptr);
	EXPECT_EQ(Simulated(body), Vector3::Zero);
	Frame();
	Frame();
	EXPECT_NEAR(Simulated(body).y, FallHeight(0, 2), tolerance);
}

// Removal lets the body go: its simulation body is cleared, calls still queued for it change
// nothing, and it answers from its pending record again.
TEST_P(BulletSceneTest, ReleasedBodies) {
	core::RigidBody *body = AddBody("released", {0, 10, 0});
	shared_ptr<core::Node> node(body->GetNode());
	shared_ptr<core::RigidBody> held(body);
	body->SetLinearVelocity({1, 0, 0});
	Commit();
	Frame();
	body->SetLinearVelocity({9, 9, 9});
	body->ApplyLinearImpulse({0, 100, 0});
	body->ResetWorld(Matrix4::TranslationMatrix({7, 7, 7}));
	node->RemoveComponent(body);
	Frame(); // the step still moves it; the commit removes it before the queued calls run
	EXPECT_EQ(body->GetSimulationBody(), nullptr);
	EXPECT_EQ(physics->GetBodyCount(), 0u);
	EXPECT_EQ(body->GetLinearVelocity(), Vector3(1, 0, 0));
	EXPECT_EQ(node->GetTransform()->GetWorld().GetTranslation().x, 2 * dt);
	EXPECT_NEAR(node->GetTransform()->GetWorld().GetTranslation().y, FallHeight(10, 2), tolerance);

	// Taken again, it starts from its node's world matrix.
	node->AddComponent(body);
	Commit();
	ASSERT_NE(body->GetSimulationBody(), nullptr);
	EXPECT_EQ(Simulated(body).x, 2 * dt);

	// A scene that ends lets its bodies go with its systems.
	scene.reset();
	EXPECT_EQ(body->GetSimulationBody(), nullptr);
	EXPECT_EQ(body->GetLinearVelocity(), Vector3(1, 0, 0));
}

// A system that outlives its scene lets the scene's bodies go: they answer from their pending
// records, and another scene's system may take them.
TEST_P(BulletSceneTest, ASystemKeptAfterItsSceneEnds) {
	core::RigidBody *body = AddBody("kept", {0, 10, 0});
	shared_ptr<core::Node> node(body->GetNode());
	Commit();
	Frame();
	shared_ptr<bullet::BulletPhysicSystem> kept(physics);
	scene.reset();
	body->SetLinearVelocity({2, 0, 0});
	EXPECT_EQ(body->GetLinearVelocity(), Vector3(2, 0, 0));
	kept->Update(time(0, 15625000));
	kept->WaitUpdate(true);
	kept->Commit();
	kept->WaitCommit(true);

	scene = new core::Scene;
	scene->AddSystem(new core::TransformSystem);
	physics = static_cast<bullet::BulletPhysicSystem *>(core::MakePhysicSystem());
	scene->AddSystem(physics);
	physics->SetTimestep(dt);
	scene->AddNode(node.get());
	Commit();
	ASSERT_NE(body->GetSimulationBody(), nullptr);
	Frame();
	// The kept system steps too, and moves nothing of the new scene's.
	kept->Update(time(0, 15625000));
	kept->WaitUpdate(true);
	Frame();
	EXPECT_EQ(World(body).x, 2 * 2 * dt);
	kept.reset();
	EXPECT_NE(body->GetSimulationBody(), nullptr);
	EXPECT_EQ(body->GetLinearVelocity().x, 2.f);
}

// Non-finite values change nothing; huge ones and odd timesteps neither crash nor hang, and a
// frame never takes more than its share of steps.
TEST_P(BulletSceneTest, BadInput) {
	core::RigidBody *body = AddBody("abused", {0, 10, 0});
	Commit();
	const float nan = std::nanf("");
	const float inf = INFINITY;
	body->SetLinearVelocity({nan, 0, 0});
	body->SetAngularVelocity({0, inf, 0});
	body->ApplyLinearImpulse({nan, nan, nan});
	body->ApplyForce({1, 0, 0}, {inf, 0, 0});
	body->SetLinearDamping(nan);
	body->SetRestitution(inf);
	body->SetType(core::RigidBodyType(7));
	body->ResetWorld(Matrix4::TranslationMatrix({nan, 0, 0}));
	physics->SetGravity({0, nan, 0});
	Frame();
	EXPECT_NEAR(body->GetLinearVelocity().y, FallSpeed(1), tolerance);
	EXPECT_EQ(body->GetAngularVelocity(), Vector3::Zero);
	EXPECT_EQ(body->GetLinearDamping(), 0.f);
	EXPECT_EQ(body->GetType(), core::RigidBodyDynamic);
	EXPECT_EQ(physics->GetGravity(), Vector3(0, -g, 0));
	EXPECT_NEAR(World(body).y, FallHeight(10, 1), tolerance);

	// Layers past the table: kept and answered, colliding with nothing.
	body->SetCollisionLayer(200);
	body->SetAxisLock(0xFF);
	Frame();
	EXPECT_EQ(body->GetCollisionLayer(), 200);
	EXPECT_EQ(body->GetAxisLock(), 0xFF);

	// A huge speed is carried, not refused.
	body->SetAxisLock(0);
	body->SetLinearVelocity({1e30f, 0, 0});
	Frame();
	Frame();

	struct Step {
		float timestep;
		time frame;
		uint64_t most_steps;
	};
	const Step steps[] = {
	    {nan, time(1, 0), 0},          {0, time(1, 0), 0},
	    {-1, time(1, 0), 0},           {1e30f, time(1, 0), 0},
	    {1e-12f, time(1, 0), 0},       {inf, time(1, 0), 0},
	    {1e-6f, time(100000, 0), 128}, {dt, time(2000000000, 0), 128},
	    {dt, time(-5, 0), 0},          {dt, time(0, 15625000), 1},
	};
	for (const Step &s : steps) {
		physics->SetTimestep(s.timestep);
		Commit();
		const uint64_t before = physics->GetStepCount();
		Frame(s.frame);
		EXPECT_LE(physics->GetStepCount() - before, s.most_steps) << s.timestep;
	}
	EXPECT_FALSE(std::isnan(body->GetLinearVelocity().y));
}

TEST_P(BulletSceneTest, RaysMeetNothingWithoutShapes) {
	core::RigidBody *body = AddBody("shapeless", {0, 0, 0});
	Commit();
	Frame();
	core::PhysicTrace trace;
	EXPECT_FALSE(physics->Raycast({0, 10, 0}, {0, -1, 0}, trace, 0xFF, -1));
	EXPECT_FALSE(physics->Raycast({0, 10, 0}, {0, -1, 0}, trace, 0xFF, 100));
	EXPECT_FALSE(physics->Raycast({0, 10, 0}, {0, 0, 0}, trace, 0xFF, -1));
	EXPECT_FALSE(physics->Raycast({0, NAN, 0}, {0, -1, 0}, trace, 0xFF, -1));
	EXPECT_FALSE(physics->Raycast({0, 10, 0}, {0, -1, 0}, trace, 0xFF, NAN));
	EXPECT_EQ(trace.GetNode(), nullptr);
	EXPECT_NE(body->GetSimulationBody(), nullptr);
}

// Scripts read bodies, gravity and rays, and change the layer table, from other threads while
// frames step the world.
TEST_P(BulletSceneTest, ReadersOnOtherThreadsDuringFrames) {
	std::vector<core::RigidBody *> bodies;
	for (int i = 0; i < 16; ++i)
		bodies.push_back(AddBody("body", {float(i), 10, 0}));
	Commit();
	std::atomic<bool> stop{false};
	std::thread reader([&] {
		core::PhysicTrace trace;
		uint16_t layer = 0;
		while (!stop.load()) {
			for (core::RigidBody *body : bodies) {
				EXPECT_LE(body->GetLinearVelocity().y, 0.f);
				(void)body->GetIsSleeping();
			}
			EXPECT_EQ(physics->GetGravity(), Vector3(0, -g, 0));
			physics->Raycast({0, 20, 0}, {0, -1, 0}, trace, 0xFF, -1);
			physics->SetCollisionLayerPairState(layer % 8, (layer + 3) % 8, layer % 2 == 0);
			++layer;
		}
	});
	for (int n = 1; n <= 32; ++n)
		Frame();
	stop.store(true);
	reader.join();
	for (core::RigidBody *body : bodies)
		EXPECT_NEAR(body->GetLinearVelocity().y, FallSpeed(32), tolerance);
}

INSTANTIATE_TEST_SUITE_P(Workers, BulletSceneTest, ::testing::Values(0, 4));

} // namespace
} // namespace vx::test

#pragma once

// A scene with a transform system and the Bullet physic system, made through the plug-in's factory
// set as the loaded one, driven with a given number of task workers in frames of one timestep.

#include "engine/scene/nodes/node.h"
#include "engine/scene/physics/physic_system_plugin.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "engine/task_system/task_system.h"
#include "plugins/physics_bullet/bullet_physic_system.h"
#include "plugins/physics_bullet/bullet_physic_system_plugin.h"
#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

namespace vx::test {

class BulletSceneTest : public ::testing::TestWithParam<int> {
protected:
	static constexpr float dt = 0.015625f;
	static constexpr float g = 9.81f;

	void SetUp() override {
		SetTaskSystem(&tasks);
		tasks.CreateWorkers(GetParam());
		core::SetPhysicSystemPlugin(&plugin);
		scene->AddSystem(new core::TransformSystem);
		physics = static_cast<bullet::BulletPhysicSystem *>(core::MakePhysicSystem());
		scene->AddSystem(physics);
		physics->SetTimestep(dt);
		physics->SetGravity({0, -g, 0});
		Commit();
	}
	void TearDown() override {
		scene.reset();
		tasks.DeleteWorkers();
		SetTaskSystem(nullptr);
		core::SetPhysicSystemPlugin(nullptr);
	}

	// A node with a Transform and a body, added to the scene (taken at the next commit).
	core::RigidBody *AddBody(const char *name, const Vector3 &position, core::Scene *into = nullptr) {
		auto *node = new core::Node(name);
		node->AddComponent(new core::Transform(position));
		core::RigidBody *body = core::MakeRigidBody();
		node->AddComponent(body);
		(into ? into : scene.get())->AddNode(node);
		return body;
	}
	void Commit() {
		scene->Commit();
		scene->WaitCommit();
	}
	void Frame(time delta = time(0, 15625000)) { scene->UpdateAndCommitWaitAll(delta); }
	static Vector3 World(const core::RigidBody *body) {
		return body->GetNode()->GetTransform()->GetWorld().GetTranslation();
	}
	Vector3 Simulated(const core::RigidBody *body) const {
		Matrix4 world;
		EXPECT_TRUE(physics->GetBodyWorld(body, world));
		return world.GetTranslation();
	}
	// Height and vertical speed after n whole steps of free fall from y0, velocity integrated first.
	static float FallHeight(float y0, int n) { return y0 - g * dt * dt * float(n * (n + 1)) / 2; }
	static float FallSpeed(int n) { return -g * dt * float(n); }

	RecordedLog log;
	task_system tasks;
	bullet::BulletPhysicSystemPlugin plugin;
	shared_ptr<core::Scene> scene{new core::Scene};
	bullet::BulletPhysicSystem *physics = nullptr;
};

} // namespace vx::test

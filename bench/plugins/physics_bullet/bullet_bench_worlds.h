#pragma once

// The two sides of every benchmark here: a world of the library alone, and a scene with a transform
// system and the plug-in's physic system, both with the same gravity, timestep and solver settings.

#include "engine/scene/nodes/node.h"
#include "engine/scene/physics/physic_system_plugin.h"
#include "engine/scene/scene.h"
#include "engine/scene/transforms/transform_system.h"
#include "plugins/physics_bullet/bullet_physic_system.h"
#include "plugins/physics_bullet/bullet_physic_system_plugin.h"

#include <btBulletDynamicsCommon.h>

namespace vx::bench {

constexpr float bench_timestep = 0.015625f;
inline const time bench_frame(0, 15625000);

struct LibraryDynamicsWorld {
	LibraryDynamicsWorld() {
		world.setGravity(btVector3(0, -9.81f, 0));
		world.getSolverInfo().m_numIterations = 20;
	}
	btDefaultCollisionConfiguration configuration;
	btCollisionDispatcher dispatcher{&configuration};
	btDbvtBroadphase broadphase;
	btSequentialImpulseConstraintSolver solver;
	btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

struct BulletBenchScene {
	BulletBenchScene() {
		core::SetPhysicSystemPlugin(&plugin);
		scene->AddSystem(new core::TransformSystem);
		physics = static_cast<bullet::BulletPhysicSystem *>(core::MakePhysicSystem());
		scene->AddSystem(physics);
		physics->SetTimestep(bench_timestep);
		scene->SetCurrentCamera(new core::Node("camera")); // keeps the log quiet
	}
	~BulletBenchScene() {
		scene.reset();
		core::SetPhysicSystemPlugin(nullptr);
	}
	void Commit() {
		scene->Commit();
		scene->WaitCommit();
	}

	bullet::BulletPhysicSystemPlugin plugin;
	shared_ptr<core::Scene> scene{new core::Scene};
	bullet::BulletPhysicSystem *physics = nullptr;
};

} // namespace vx::bench

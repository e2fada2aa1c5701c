#pragma once

#include "engine/scene/physic_system_plugin.h"

namespace vx::bullet {

// The factory of the Bullet simulation. Collision shapes and joints are not simulated yet: their
// operations make nothing.
class BulletPhysicSystemPlugin : public core::IPhysicSystemPlugin {
public:
	core::IPhysicSystem *MakePhysicSystem() override;
	core::RigidBody *MakeRigidBody() override;
	core::BoxCollision *MakeBoxCollision() override { return nullptr; }
	core::CapsuleCollision *MakeCapsuleCollision() override { return nullptr; }
	core::SphereCollision *MakeSphereCollision() override { return nullptr; }
	core::ConvexCollision *MakeConvexCollision() override { return nullptr; }
	core::MeshCollision *MakeMeshCollision() override { return nullptr; }
	core::SphericalJoint *MakeSphericalJoint() override { return nullptr; }
	core::D6Joint *MakeD6Joint() override { return nullptr; }
};

} // namespace vx::bullet

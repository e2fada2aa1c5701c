/*
 * Declares one maker each for the physic system, the rigid body and the kinds of collision and
 * joint, all returning core pointers so that a caller can work without naming a Bullet type.
 */
#pragma once

#include "engine/scene/physics/physic_system_plugin.h"

namespace vx::bullet {

// The factory of the Bullet simulation.
class BulletPhysicSystemPlugin : public core::IPhysicSystemPlugin {
public:
	core::IPhysicSystem *MakePhysicSystem() override;
	core::RigidBody *MakeRigidBody() override;
	core::BoxCollision *MakeBoxCollision() override;
	core::CapsuleCollision *MakeCapsuleCollision() override;
	core::SphereCollision *MakeSphereCollision() override;
	core::ConvexCollision *MakeConvexCollision() override;
	core::MeshCollision *MakeMeshCollision() override;
	core::SphericalJoint *MakeSphericalJoint() override;
	core::D6Joint *MakeD6Joint() override;
};

} // namespace vx::bullet

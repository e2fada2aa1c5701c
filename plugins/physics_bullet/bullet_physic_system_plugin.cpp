/*
 * Makes the Bullet versions of the engine's physics objects. Every maker allocates a fresh object
 * with new and returns it through a core pointer; none of them keeps that pointer, so ownership
 * passes to the caller and two calls never share an object.
 */
#include "plugins/physics_bullet/bullet_physic_system_plugin.h"

#include "plugins/physics_bullet/bullet_components.h"
#include "plugins/physics_bullet/bullet_physic_system.h"
#include "plugins/physics_bullet/bullet_rigid_body.h"

namespace vx::bullet {

core::IPhysicSystem *BulletPhysicSystemPlugin::MakePhysicSystem() { return new BulletPhysicSystem; }

core::RigidBody *BulletPhysicSystemPlugin::MakeRigidBody() { return new BulletRigidBody; }

// The template argument, here and for the joints below, has to be the returned core class or one
// derived from it, or the pointer does not convert.
core::BoxCollision *BulletPhysicSystemPlugin::MakeBoxCollision() { return new BulletCollision<core::BoxCollision>; }
core::CapsuleCollision *BulletPhysicSystemPlugin::MakeCapsuleCollision() {
	return new BulletCollision<core::CapsuleCollision>;
}
core::SphereCollision *BulletPhysicSystemPlugin::MakeSphereCollision() {
	return new BulletCollision<core::SphereCollision>;
}
core::ConvexCollision *BulletPhysicSystemPlugin::MakeConvexCollision() {
	return new BulletCollision<core::ConvexCollision>;
}
core::MeshCollision *BulletPhysicSystemPlugin::MakeMeshCollision() { return new BulletCollision<core::MeshCollision>; }
core::SphericalJoint *BulletPhysicSystemPlugin::MakeSphericalJoint() { return new BulletJoint<core::SphericalJoint>; }
core::D6Joint *BulletPhysicSystemPlugin::MakeD6Joint() { return new BulletJoint<core::D6Joint>; }

} // namespace vx::bullet

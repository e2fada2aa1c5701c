#include "plugins/physics_bullet/bullet_physic_system_plugin.h"

#include "plugins/physics_bullet/bullet_physic_system.h"
#include "plugins/physics_bullet/bullet_rigid_body.h"

namespace vx::bullet {

core::IPhysicSystem *BulletPhysicSystemPlugin::MakePhysicSystem() { return new BulletPhysicSystem; }

core::RigidBody *BulletPhysicSystemPlugin::MakeRigidBody() { return new BulletRigidBody; }

} // namespace vx::bullet

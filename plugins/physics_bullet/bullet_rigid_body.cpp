/*
 * Supplies the body's aspect from a function-local static, because callers receive a reference.
 */
#include "plugins/physics_bullet/bullet_rigid_body.h"

namespace vx::bullet {

const string &BulletRigidBody::GetAspect() const {
	static const string aspect("Dynamics");
	return aspect;
}

} // namespace vx::bullet

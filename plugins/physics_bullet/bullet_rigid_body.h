/*
 * A core rigid body that overrides only the aspect it reports.
 */
#pragma once

#include "engine/foundation/string.h"
#include "engine/scene/physics/rigid_body.h"

namespace vx::bullet {

class BulletRigidBody : public core::RigidBody {
public:
	const string &GetAspect() const override;
};

} // namespace vx::bullet

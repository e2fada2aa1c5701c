#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/math/matrix4.h"
#include "engine/math/vector3.h"
#include "engine/scene/physics/rigid_body.h"
#include "plugins/physics_bullet/bullet_shapes.h"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vx::bullet {

class BulletPhysicSystem;

// One simulated body: the library's body and what the engine asks of it that the library does not
// keep. A component's simulation body points here while the system holds it.
struct BulletBody {
	BulletPhysicSystem *system = nullptr;
	// Held while simulated, so that the system never reaches a freed component.
	shared_ptr<core::RigidBody> component;
	std::unique_ptr<btRigidBody> body;
	// The shape built from the node's collision components, and the components it was built from.
	BulletShapes shapes;
	std::vector<core::Collision *> shape_components;
	// What a dynamic body weighs: the shapes' masses, or the system's default without any.
	float mass = 1;
	btVector3 inertia{0.4f, 0.4f, 0.4f};
	// The node's scale, kept apart from the rigid transform and given back with it.
	Vector3 scale = Vector3::One;
	// The library has one friction coefficient, driven by the dynamic friction.
	float static_friction = 0.5f;
	core::RigidBodyType type = core::RigidBodyDynamic;
	uint8_t axis_lock = 0;
	uint8_t collision_layer = 0;
	// The matrix last handed to the transform system for a kinematic body, so that an unmoved node
	// is not written back every frame.
	Matrix4 handed_world;
	bool handed = false;
	// Position in the system's body list.
	uint32_t index = 0;
};

} // namespace vx::bullet

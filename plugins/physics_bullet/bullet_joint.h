#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/scene/physics/joint.h"

#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>

#include <memory>

namespace vx::bullet {

struct BulletBody;

// One joint held by the system and the library's constraint built from it, if any: a joint whose
// own node has no body in the system links nothing until that body comes.
struct BulletJointRecord {
	shared_ptr<core::Joint> joint;
	std::unique_ptr<btTypedConstraint> constraint;
	BulletBody *a = nullptr;
	BulletBody *b = nullptr;
};

// The constraint of a joint between body a and body b (null: the world). Pivots are in the frames
// of their nodes; without a second body the other pivot is a point of the world. A six-axis joint
// starts from the bodies' placement at that moment: its rotation limits (radians) count from there.
std::unique_ptr<btTypedConstraint> BuildConstraint(const core::Joint &joint, BulletBody &a, BulletBody *b);

} // namespace vx::bullet

#include "plugins/physics_bullet/bullet_joint.h"

#include "engine/reflection/type_registry.h"
#include "plugins/physics_bullet/bullet_body.h"
#include "plugins/physics_bullet/bullet_math.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

namespace vx::bullet {

namespace {

bool IsD6(const core::Joint &joint) {
	static const Type *const type = GetTypeRegistry().GetType("vx::core::D6Joint");
	return joint.GetConcreteType() == type;
}

// A pivot in the frame of a body: the node's scale applies to it, the body's frame has none.
btVector3 InBody(const Vector3 &pivot, const BulletBody &body) { return ToBullet(pivot * body.scale); }

// The library's rule for one axis: lower above upper is free, equal is locked, else limited.
void AxisRange(const core::D6Joint &joint, uint32_t axis, btScalar &lower, btScalar &upper) {
	const core::JointLimit limit = joint.GetLimit(axis);
	if ((joint.GetAxisLock() >> axis) & 1u) {
		lower = upper = 0;
	} else if (!std::isfinite(limit.min) || !std::isfinite(limit.max)) {
		lower = 1;
		upper = -1;
	} else {
		lower = limit.min;
		upper = limit.max;
	}
}

// The library corrects a fifth of a joint's drift per step by default: a fast swing then opens
// the joint by centimetres. Most of it, every step, keeps it within millimetres. Axis -1: the
// whole joint (a spherical one); a six-axis joint takes it per axis, at its limits.
void Stiffen(btTypedConstraint &constraint, int axis) {
	constexpr btScalar correction = 0.8f;
	if (axis < 0)
		constraint.setParam(BT_CONSTRAINT_ERP, correction, axis);
	constraint.setParam(BT_CONSTRAINT_STOP_ERP, correction, axis);
}

} // namespace

std::unique_ptr<btTypedConstraint> BuildConstraint(const core::Joint &joint, BulletBody &a, BulletBody *b) {
	const Vector3 pivot = joint.GetPivot(), other_pivot = joint.GetOtherPivot();
	if (!IsFinite(pivot) || !IsFinite(other_pivot))
		return nullptr;
	btRigidBody &body_a = *a.body;
	const btVector3 in_a = InBody(pivot, a);
	const btVector3 in_b = b ? InBody(other_pivot, *b) : ToBullet(other_pivot);
	if (!IsD6(joint)) {
		auto constraint = b ? std::make_unique<btPoint2PointConstraint>(body_a, *b->body, in_a, in_b)
		                    : std::make_unique<btPoint2PointConstraint>(body_a, in_a);
		if (!b)
			constraint->setPivotB(in_b);
		Stiffen(*constraint, -1);
		return constraint;
	}
	// Frames at the pivots, turned so that the bodies' present placement is the zero of every axis.
	const btMatrix3x3 &rotation_a = body_a.getWorldTransform().getBasis();
	const btTransform frame_a(btMatrix3x3::getIdentity(), in_a);
	std::unique_ptr<btGeneric6DofConstraint> constraint;
	if (b) {
		const btMatrix3x3 relative = b->body->getWorldTransform().getBasis().transpose() * rotation_a;
		constraint =
		    std::make_unique<btGeneric6DofConstraint>(body_a, *b->body, frame_a, btTransform(relative, in_b), true);
	} else {
		// The library's one-body form links the body as its second: the world takes the first frame.
		constraint = std::make_unique<btGeneric6DofConstraint>(body_a, frame_a, true);
		constraint->setFrames(btTransform(rotation_a, in_b), frame_a);
	}
	const auto &d6 = static_cast<const core::D6Joint &>(joint);
	btVector3 lower, upper;
	for (uint32_t axis = 0; axis < 3; ++axis)
		AxisRange(d6, axis, lower[axis], upper[axis]);
	constraint->setLinearLowerLimit(lower);
	constraint->setLinearUpperLimit(upper);
	for (uint32_t axis = 0; axis < 3; ++axis)
		AxisRange(d6, axis + 3, lower[axis], upper[axis]);
	constraint->setAngularLowerLimit(lower);
	constraint->setAngularUpperLimit(upper);
	for (int axis = 0; axis < 6; ++axis)
		Stiffen(*constraint, axis);
	return constraint;
}

} // namespace vx::bullet

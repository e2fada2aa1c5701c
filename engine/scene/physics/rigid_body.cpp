/*
 * Routes a body's properties and actions either to the physics system that simulates it or to a
 * record the body keeps for itself. InSystem decides this on each call from simulation_body, the
 * one piece of state that switches between the two. In a system, reads ask it directly while
 * writes go through its commit queue, so a value just set can still read as the old one until the
 * queue has run. Outside, reads and writes meet in the pending record and changes show at once.
 */
#include "engine/scene/physics/rigid_body.h"

#include "engine/foundation/log.h"
#include "engine/foundation/stored_call.h"
#include "engine/scene/physics/physic_system.h"

namespace vx::core {

RigidBody::RigidBody() : Component("vx::core::RigidBody") {}

RigidBody::~RigidBody() = default;

// Const because the getters use it: pending is mutable, so even a first read outside a system
// creates the record. Writes made in a system do not reach it, so once the system lets the body
// go, the getters return what the record held before, unless the plug-in has updated it.
RigidBody::PendingState &RigidBody::GetPendingState() const {
	if (!pending)
		pending = std::make_unique<PendingState>();
	return *pending;
}

IPhysicSystem *RigidBody::InSystem() const {
	// Only the plug-in's system sets the simulation body, and it is the body's system meanwhile.
	return simulation_body ? static_cast<IPhysicSystem *>(GetSceneSystem()) : nullptr;
}

// Callers must have checked InSystem first, since the system is used here without a null test.
template <class V> void RigidBody::Queue(void (IPhysicSystem::*set)(RigidBody *, const V &), const V &value) {
	// The call holds a reference on the body: a body released meanwhile is still valid when it runs.
	IPhysicSystem *system = InSystem();
	using call_type = member_call2<void, IPhysicSystem, RigidBody *, const V &>;
	system->GetCommitQueue().queue(
	    static_cast<stored_call_rval<void> *>(new call_type(system, set, shared_ptr<RigidBody>(this), value)));
}

// IPhysicSystem needs a getter and a setter of the same names, the setter taking a const reference
// to fit Queue. Sleeping and axis lock are written out by hand because their stored byte is
// translated when read.
#define VX_RIGID_BODY_VALUE(Name, V, field)                                                                            \
	V RigidBody::Get##Name() const {                                                                                   \
		if (IPhysicSystem *system = InSystem())                                                                        \
			return system->Get##Name(this);                                                                            \
		return GetPendingState().field;                                                                                \
	}                                                                                                                  \
	void RigidBody::Set##Name(const V &value) {                                                                        \
		if (InSystem())                                                                                                \
			Queue<V>(&IPhysicSystem::Set##Name, value);                                                                \
		else                                                                                                           \
			GetPendingState().field = value;                                                                           \
	}

VX_RIGID_BODY_VALUE(AngularVelocity, Vector3, angular_velocity)
VX_RIGID_BODY_VALUE(LinearVelocity, Vector3, linear_velocity)
VX_RIGID_BODY_VALUE(LinearDamping, float, linear_damping)
VX_RIGID_BODY_VALUE(AngularDamping, float, angular_damping)
VX_RIGID_BODY_VALUE(StaticFriction, float, static_friction)
VX_RIGID_BODY_VALUE(DynamicFriction, float, dynamic_friction)
VX_RIGID_BODY_VALUE(Restitution, float, restitution)
VX_RIGID_BODY_VALUE(Type, RigidBodyType, type)
VX_RIGID_BODY_VALUE(CollisionLayer, uint8_t, collision_layer)

#undef VX_RIGID_BODY_VALUE

bool RigidBody::GetIsSleeping() const {
	if (IPhysicSystem *system = InSystem())
		return system->GetIsSleeping(this);
	// The byte has three states: 0 gives false, 1 gives true, and the unset 255 also gives true
	// because it is not 0.
	return GetPendingState().is_sleeping != 0;
}

void RigidBody::SetIsSleeping(const bool &value) {
	if (InSystem())
		Queue<bool>(&IPhysicSystem::SetIsSleeping, value);
	else
		GetPendingState().is_sleeping = value ? 1 : 0;
}

uint8_t RigidBody::GetAxisLock() const {
	if (IPhysicSystem *system = InSystem())
		return system->GetAxisLock(this);
	const uint8_t lock = GetPendingState().axis_lock;
	// A lock explicitly set to 255 cannot be told from an unset one and reads back as 0; a lock of
	// 5 comes back as 5.
	return lock == unset ? 0 : lock;
}

void RigidBody::SetAxisLock(const uint8_t &value) {
	if (InSystem())
		Queue<uint8_t>(&IPhysicSystem::SetAxisLock, value);
	else
		GetPendingState().axis_lock = value;
}

void RigidBody::Accumulate(void (IPhysicSystem::*action)(RigidBody *, const Vector3 &), Vector3 PendingState::*sum,
                           const Vector3 &value) {
	if (InSystem()) {
		Queue<Vector3>(action, value);
	} else {
		// The member pointer picks the sum: (1, 0, 0) followed by (0, 2, 0) raises it by (1, 2,
		// 0).
		Vector3 &total = GetPendingState().*sum;
		total = total + value;
	}
}

void RigidBody::ApplyAt(void (IPhysicSystem::*action)(RigidBody *, const Vector3 &, const Vector3 &),
                        const Vector3 &value, const Vector3 &position, const char *warning) {
	IPhysicSystem *system = InSystem();
	// PendingState has no field for a point of application, so the action cannot be kept for later
	// as Accumulate does.
	if (!system) {
		warn(warning);
		return;
	}
	using call_type = member_call3<void, IPhysicSystem, RigidBody *, const Vector3 &, const Vector3 &>;
	system->GetCommitQueue().queue(static_cast<stored_call_rval<void> *>(
	    new call_type(system, action, shared_ptr<RigidBody>(this), value, position)));
}

void RigidBody::ApplyLinearForce(const Vector3 &force) {
	Accumulate(&IPhysicSystem::ApplyLinearForce, &PendingState::linear_force, force);
}

void RigidBody::ApplyLinearImpulse(const Vector3 &impulse) {
	Accumulate(&IPhysicSystem::ApplyLinearImpulse, &PendingState::linear_impulse, impulse);
}

void RigidBody::ApplyTorque(const Vector3 &torque) {
	Accumulate(&IPhysicSystem::ApplyTorque, &PendingState::torque, torque);
}

void RigidBody::ApplyForce(const Vector3 &force, const Vector3 &position) {
	ApplyAt(&IPhysicSystem::ApplyForce, force, position,
	        "Cannot apply non-linear force before the rigid body is in a physic system");
}

void RigidBody::ApplyImpulse(const Vector3 &impulse, const Vector3 &position) {
	ApplyAt(&IPhysicSystem::ApplyImpulse, impulse, position,
	        "Cannot apply non-linear impulse before the rigid body is in a physic system");
}

void RigidBody::ResetWorld(const Matrix4 &world) {
	// Outside a system there is nothing to place.
	if (InSystem())
		Queue<Matrix4>(&IPhysicSystem::ResetWorld, world);
}

} // namespace vx::core

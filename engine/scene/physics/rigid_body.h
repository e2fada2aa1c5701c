#pragma once

#include "engine/math/matrix4.h"
#include "engine/math/vector3.h"
#include "engine/reflection/type_name.h"
#include "engine/scene/nodes/component.h"

#include <cstdint>
#include <memory>

namespace vx::core {

class IPhysicSystem;

enum RigidBodyType : uint32_t {
	RigidBodyDynamic = 0,
	RigidBodyKinematic = 1,
	RigidBodyStatic = 2,
};

constexpr const char *ReflectedTypeName(TypeTag<RigidBodyType>) { return "vx::core::RigidBodyType"; }

// Makes its node a body of the physics simulation. The physics plug-in makes the instances and,
// once its system has taken a body, holds the body's real state: from then on every getter asks
// that system at once and every setter and action is queued on the system's commit queue. Before
// that (and after the system lets it go) the body keeps what scripts and documents set in a
// pending record of its own, which the system reads when it creates the simulated body.
//
// Being in a physic system means having a simulation body; the component's system link alone does
// not count.
class RigidBody : public Component {
public:
	// 255 in is_sleeping and axis_lock: unset, the system's default applies.
	static constexpr uint8_t unset = 255;

	struct PendingState {
		Vector3 angular_velocity;
		Vector3 linear_velocity;
		Vector3 linear_force;
		Vector3 linear_impulse;
		Vector3 torque;
		float static_friction = 0.5f;
		float dynamic_friction = 0.5f;
		float linear_damping = 0;
		float angular_damping = 0;
		float restitution = 0.5f;
		RigidBodyType type = RigidBodyDynamic;
		uint8_t is_sleeping = unset;
		uint8_t axis_lock = unset;
		uint8_t collision_layer = 0;
	};

	// An unset sleeping state reads as true.
	bool GetIsSleeping() const;
	void SetIsSleeping(const bool &value);
	Vector3 GetAngularVelocity() const;
	void SetAngularVelocity(const Vector3 &value);
	Vector3 GetLinearVelocity() const;
	void SetLinearVelocity(const Vector3 &value);
	float GetLinearDamping() const;
	void SetLinearDamping(const float &value);
	float GetAngularDamping() const;
	void SetAngularDamping(const float &value);
	float GetStaticFriction() const;
	void SetStaticFriction(const float &value);
	float GetDynamicFriction() const;
	void SetDynamicFriction(const float &value);
	float GetRestitution() const;
	void SetRestitution(const float &value);
	RigidBodyType GetType() const;
	void SetType(const RigidBodyType &value);
	// An unset lock reads as 0.
	uint8_t GetAxisLock() const;
	void SetAxisLock(const uint8_t &value);
	uint8_t GetCollisionLayer() const;
	void SetCollisionLayer(const uint8_t &value);

	// Outside a system the linear actions add up in the pending record; the two actions with a point
	// of application need the simulation and are dropped with a warning; ResetWorld does nothing.
	void ApplyLinearForce(const Vector3 &force);
	void ApplyLinearImpulse(const Vector3 &impulse);
	void ApplyTorque(const Vector3 &torque);
	void ApplyForce(const Vector3 &force, const Vector3 &position);
	void ApplyImpulse(const Vector3 &impulse, const Vector3 &position);
	void ResetWorld(const Matrix4 &world);

	// For the physics plug-in: the simulated body (null while the body is in no physic system), and
	// the pending record, made with its defaults on first use.
	void *GetSimulationBody() const { return simulation_body; }
	void SetSimulationBody(void *body) { simulation_body = body; }
	PendingState &GetPendingState() const;
	bool HasPendingState() const { return pending != nullptr; }

protected:
	RigidBody();
	~RigidBody() override;

private:
	// The system that holds the simulated body, or null.
	IPhysicSystem *InSystem() const;
	// Queues the system's operation with a reference on this body and a copy of the value.
	template <class V> void Queue(void (IPhysicSystem::*set)(RigidBody *, const V &), const V &value);
	void Accumulate(void (IPhysicSystem::*action)(RigidBody *, const Vector3 &), Vector3 PendingState::*sum,
	                const Vector3 &value);
	void ApplyAt(void (IPhysicSystem::*action)(RigidBody *, const Vector3 &, const Vector3 &), const Vector3 &value,
	             const Vector3 &position, const char *warning);

	void *simulation_body = nullptr;
	mutable std::unique_ptr<PendingState> pending;
};

} // namespace vx::core

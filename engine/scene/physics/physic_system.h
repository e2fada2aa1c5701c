#pragma once

#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/math/matrix4.h"
#include "engine/math/vector3.h"
#include "engine/scene/physics/collision_pair.h"
#include "engine/scene/physics/joint.h"
#include "engine/scene/physics/physic_trace.h"
#include "engine/scene/physics/rigid_body.h"
#include "engine/scene/scene_system.h"

#include <atomic>
#include <cstdint>
#include <unordered_set>

namespace vx::core {

class Collision;
class Node;

// The scene system that simulates a scene's rigid bodies, collision shapes and joints. The engine
// keeps here what the simulation shares with scripts (body defaults, the timestep, the collision
// layer table, the change lists and the pairs of the last step); the physics plug-in derives the
// working system and implements the virtual operations.
//
// Threads: the setters only queue their change on the commit queue, which the system's commit
// runs. The layer table changes at once, on the caller's thread. Getters, GetGravity and Raycast
// run at once on the caller's thread, a logic worker included, also while a step runs. The pair
// buffer named by current_collision_pairs is read without a lock: the plug-in fills the other one
// and switches the index outside the scene's update step.
class IPhysicSystem : public SceneSystem {
public:
	static constexpr uint32_t layer_count = 8;

	bool GetDefaultRigidBodyStateIsSleeping() const { return default_is_sleeping; }
	void SetDefaultRigidBodyStateIsSleeping(bool value);
	uint8_t GetDefaultRigidBodyAxisLock() const { return default_axis_lock; }
	void SetDefaultRigidBodyAxisLock(uint8_t value);
	float GetTimestep() const { return timestep; }
	void SetTimestep(float value);
	void SetGravity(const Vector3 &gravity);

	const vector<CollisionPair> &GetCollisionPairs() const { return collision_pairs[current_collision_pairs]; }
	// Empties out, then copies every pair that has the node on either side, once.
	void GetCollisionPairs(const Node *node, vector<CollisionPair> &out) const;
	bool HasCollided(const Node *node) const;
	// Whether either node is in any pair (not whether the two met).
	bool HasCollided(const Node *a, const Node *b) const;

	// Layers past the table (8 and up) change nothing and reach no implementation; their state
	// reads as false.
	void SetCollisionLayerPairState(uint16_t a, uint16_t b, bool enable);
	bool GetCollisionLayerPairState(uint16_t a, uint16_t b) const;
	// The row of the table for one layer: bit j set when the layer collides with layer j.
	uint8_t GetCollisionLayerMask(uint16_t layer) const;

	// Called by the bodies of queued collision and joint setters, so inside the system's commit.
	void OnCollisionChanged(Collision *collision);
	void OnJointChanged(Joint *joint);

	virtual const string &GetImplementationName() const = 0;
	virtual Vector3 GetGravity() const = 0;
	virtual void SetGravityImpl(const Vector3 &gravity) = 0;
	virtual bool Raycast(const Vector3 &a, const Vector3 &b, PhysicTrace &trace, uint8_t layer_mask,
	                     float distance) = 0;

	virtual bool GetIsSleeping(const RigidBody *body) const = 0;
	virtual void SetIsSleeping(RigidBody *body, const bool &value) = 0;
	virtual Vector3 GetAngularVelocity(const RigidBody *body) const = 0;
	virtual void SetAngularVelocity(RigidBody *body, const Vector3 &value) = 0;
	virtual Vector3 GetLinearVelocity(const RigidBody *body) const = 0;
	virtual void SetLinearVelocity(RigidBody *body, const Vector3 &value) = 0;
	virtual float GetLinearDamping(const RigidBody *body) const = 0;
	virtual void SetLinearDamping(RigidBody *body, const float &value) = 0;
	virtual float GetAngularDamping(const RigidBody *body) const = 0;
	virtual void SetAngularDamping(RigidBody *body, const float &value) = 0;
	virtual float GetStaticFriction(const RigidBody *body) const = 0;
	virtual void SetStaticFriction(RigidBody *body, const float &value) = 0;
	virtual float GetDynamicFriction(const RigidBody *body) const = 0;
	virtual void SetDynamicFriction(RigidBody *body, const float &value) = 0;
	virtual float GetRestitution(const RigidBody *body) const = 0;
	virtual void SetRestitution(RigidBody *body, const float &value) = 0;
	// Beside the system's own registered type, which keeps its name.
	using SceneSystem::GetType;
	virtual RigidBodyType GetType(const RigidBody *body) const = 0;
	virtual void SetType(RigidBody *body, const RigidBodyType &value) = 0;
	virtual uint8_t GetAxisLock(const RigidBody *body) const = 0;
	virtual void SetAxisLock(RigidBody *body, const uint8_t &value) = 0;
	virtual uint8_t GetCollisionLayer(const RigidBody *body) const = 0;
	virtual void SetCollisionLayer(RigidBody *body, const uint8_t &value) = 0;

	virtual void ApplyLinearImpulse(RigidBody *body, const Vector3 &impulse) = 0;
	virtual void ApplyLinearForce(RigidBody *body, const Vector3 &force) = 0;
	virtual void ApplyTorque(RigidBody *body, const Vector3 &torque) = 0;
	virtual void ApplyImpulse(RigidBody *body, const Vector3 &impulse, const Vector3 &position) = 0;
	virtual void ApplyForce(RigidBody *body, const Vector3 &force, const Vector3 &position) = 0;
	virtual void ResetWorld(RigidBody *body, const Matrix4 &world) = 0;
	// Called at once by SetCollisionLayerPairState, on the caller's thread, after the table changed.
	virtual void SetCollisionLayerPairStateImpl(uint16_t a, uint16_t b) = 0;

protected:
	IPhysicSystem();
	~IPhysicSystem() override;

	// Hand the change lists to the plug-in and empty them; the taken bodies and joints keep their
	// reference in out until out lets them go.
	void TakeDirtyRigidBodies(shared_vector<RigidBody *> &out);
	void TakeDirtyJoints(shared_vector<Joint *> &out);
	// The buffer that readers do not use; switching makes it theirs.
	vector<CollisionPair> &GetNextCollisionPairs() { return collision_pairs[current_collision_pairs ^ 1]; }
	void SwitchCollisionPairs() { current_collision_pairs ^= 1; }

	bool default_is_sleeping = false;
	uint8_t default_axis_lock = 0;
	float timestep = 0;
	shared_vector<RigidBody *> dirty_rigid_bodies;
	// Each joint held: one removed from its node before the plug-in takes the list stays valid.
	shared_vector<Joint *> dirty_joints;
	vector<CollisionPair> collision_pairs[2];
	uint8_t current_collision_pairs = 0;
	// Bit j of byte i set: layers i and j collide. Changed by scripts while a step may read it.
	std::atomic<uint8_t> collision_layer_pairs[layer_count] = {};

private:
	void CommitSetDefaultIsSleeping(bool value) { default_is_sleeping = value; }
	void CommitSetDefaultAxisLock(uint8_t value) { default_axis_lock = value; }
	void CommitSetTimestep(float value) { timestep = value; }
	template <class V> void Queue(void (IPhysicSystem::*apply)(V), V value);

	// Membership of the change lists, so that keeping them free of duplicates stays linear.
	std::unordered_set<RigidBody *> dirty_rigid_body_index;
	std::unordered_set<Joint *> dirty_joint_index;
};

} // namespace vx::core

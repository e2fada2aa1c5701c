/*
 * Implements the part of the physics simulation that does not depend on the plug-in. Changes of
 * body defaults, timestep and gravity go through the commit queue, while the collision layer table
 * changes at once and the plug-in is told afterwards. Collision and joint changes gather in two
 * lists without duplicates, which the plug-in empties through the Take methods. Collision queries
 * scan the pair buffer currently open to readers.
 */
#include "engine/scene/physics/physic_system.h"

#include "engine/foundation/stored_call.h"
#include "engine/reflection/type_registration.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/physics/collision.h"
#include "engine/scene/physics/joint.h"
#include "engine/scene/physics/physics_types.h"

namespace vx::core {

// Beside the class rather than with the other registrations: the program that registers the type
// then carries the whole base class, which plug-ins derive from without linking the engine.
void RegisterPhysicSystemType(TypeRegistry &registry) {
	ReflectClass<IPhysicSystem>(registry, "vx::core::IPhysicSystem").Base<SceneSystem>("vx::core::SceneSystem");
}

IPhysicSystem::IPhysicSystem() : SceneSystem("vx::core::IPhysicSystem") {}

IPhysicSystem::~IPhysicSystem() = default;

template <class V> void IPhysicSystem::Queue(void (IPhysicSystem::*apply)(V), V value) {
	// Always queued, in a scene or not: the value applies when the system's commit runs.
	using call_type = member_call1<void, IPhysicSystem, V>;
	commit_queue.queue(static_cast<stored_call_rval<void> *>(new call_type(this, apply, value)));
}

void IPhysicSystem::SetDefaultRigidBodyStateIsSleeping(bool value) {
	Queue(&IPhysicSystem::CommitSetDefaultIsSleeping, value);
}
void IPhysicSystem::SetDefaultRigidBodyAxisLock(uint8_t value) {
	Queue(&IPhysicSystem::CommitSetDefaultAxisLock, value);
}
void IPhysicSystem::SetTimestep(float value) { Queue(&IPhysicSystem::CommitSetTimestep, value); }
void IPhysicSystem::SetGravity(const Vector3 &gravity) {
	// V is spelled out because the method would deduce it as const Vector3 & and the argument as
	// Vector3, which conflict.
	Queue<const Vector3 &>(&IPhysicSystem::SetGravityImpl, gravity);
}

void IPhysicSystem::GetCollisionPairs(const Node *node, vector<CollisionPair> &out) const {
	out.clear();
	for (const CollisionPair &pair : GetCollisionPairs())
		if (pair.Involves(node))
			out.push_back(pair);
}

// A null node is involved in no pair, so the answer is then false.
bool IPhysicSystem::HasCollided(const Node *node) const {
	for (const CollisionPair &pair : GetCollisionPairs())
		if (pair.Involves(node))
			return true;
	return false;
}

bool IPhysicSystem::HasCollided(const Node *a, const Node *b) const {
	for (const CollisionPair &pair : GetCollisionPairs())
		if (pair.Involves(a) || pair.Involves(b))
			return true;
	return false;
}

void IPhysicSystem::SetCollisionLayerPairState(uint16_t a, uint16_t b, bool enable) {
	// The table has eight rows of eight bits: other layers would write past it.
	if (a >= layer_count || b >= layer_count)
		return;
	if (enable) {
		// Both rows are written to keep the table symmetric: layers 1 and 3 set bit 3 (0x08) in
		// row 1 and bit 1 (0x02) in row 3. The atomic OR keeps bits that another thread sets in
		// the same row.
		collision_layer_pairs[a].fetch_or(uint8_t(1u << b));
		collision_layer_pairs[b].fetch_or(uint8_t(1u << a));
	} else {
		// For b = 3 the mask is 0xF7, which clears bit 3 and keeps the other seven.
		collision_layer_pairs[a].fetch_and(uint8_t(~(1u << b)));
		collision_layer_pairs[b].fetch_and(uint8_t(~(1u << a)));
	}
	SetCollisionLayerPairStateImpl(a, b);
}

bool IPhysicSystem::GetCollisionLayerPairState(uint16_t a, uint16_t b) const {
	if (a >= layer_count || b >= layer_count)
		return false;
	return (collision_layer_pairs[a].load() >> b) & 1u;
}

uint8_t IPhysicSystem::GetCollisionLayerMask(uint16_t layer) const {
	return layer < layer_count ? collision_layer_pairs[layer].load() : 0;
}

void IPhysicSystem::OnCollisionChanged(Collision *collision) {
	Node *node = collision ? collision->GetNode() : nullptr;
	if (!node)
		return;
	static const Type *const rigid_body_type = GetTypeRegistry().GetType("vx::core::RigidBody");
	for (Component *component : node->GetComponents()) {
		// The exact type match is what justifies the static_cast below; the search ends at the
		// first rigid body found.
		if (component->GetConcreteType() != rigid_body_type)
			continue;
		auto *body = static_cast<RigidBody *>(component);
		// insert reports false for a body already listed, so the list keeps the order of first
		// changes.
		if (dirty_rigid_body_index.insert(body).second)
			dirty_rigid_bodies.push_back(body);
		return;
	}
}

void IPhysicSystem::OnJointChanged(Joint *joint) {
	if (joint && dirty_joint_index.insert(joint).second)
		dirty_joints.push_back(joint);
}

void IPhysicSystem::TakeDirtyRigidBodies(shared_vector<RigidBody *> &out) {
	out = std::move(dirty_rigid_bodies);
	dirty_rigid_bodies.clear();
	// The index must be emptied with the list: a body left in it would be refused by the next
	// insert, and its later changes would never reach the plug-in.
	dirty_rigid_body_index.clear();
}

void IPhysicSystem::TakeDirtyJoints(shared_vector<Joint *> &out) {
	out = std::move(dirty_joints);
	dirty_joints.clear();
	dirty_joint_index.clear();
}

} // namespace vx::core

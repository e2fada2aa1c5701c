#pragma once

#include "engine/math/vector3.h"
#include "engine/scene/physics/physic_system.h"

#include <cstdint>

namespace vx::core {

// What one node sees of one collision of the last step: the other node and the contacts, their
// normals pointing from the other node towards this one.
struct CollisionSeen {
	Node *other = nullptr;
	uint32_t contact_count = 0;
	Vector3 positions[CollisionPair::max_contacts];
	Vector3 normals[CollisionPair::max_contacts];
};

// Fills what the node on one side of the pair sees of it.
inline void SeeFromSide(const CollisionPair &pair, bool as_a, CollisionSeen &seen) {
	const uint32_t count = pair.GetContactCount();
	seen.other = as_a ? pair.GetNodeB() : pair.GetNodeA();
	seen.contact_count = count;
	for (uint32_t i = 0; i < count; ++i) {
		seen.positions[i] = pair.GetContactPosition(i);
		const Vector3 normal = pair.GetContactNormal(i);
		seen.normals[i] = as_a ? normal : Vector3(-normal.x, -normal.y, -normal.z);
	}
}

// Hands deliver(const CollisionSeen &) each current pair of the system that involves the node and
// has contacts. Pairs hold their normal from B towards A, so the B side gets it negated; a pair of
// the node with itself is delivered once, as A. This is what a script's collision handler receives.
template <class F> void DeliverCollisions(const IPhysicSystem &system, const Node *node, F &&deliver) {
	if (!node)
		return;
	for (const CollisionPair &pair : system.GetCollisionPairs()) {
		const uint32_t count = pair.GetContactCount();
		if (count == 0 || !pair.Involves(node))
			continue;
		CollisionSeen seen;
		SeeFromSide(pair, pair.GetNodeA() == node, seen);
		deliver(seen);
	}
}

// Every node's view of every current pair with contacts, in one pass over the pairs:
// deliver(Node *node, const CollisionSeen &) for node A, then for node B unless it is A. What the
// script system uses to reach the handlers of all nodes in a time linear in the pairs.
template <class F> void DeliverAllCollisions(const IPhysicSystem &system, F &&deliver) {
	for (const CollisionPair &pair : system.GetCollisionPairs()) {
		if (pair.GetContactCount() == 0)
			continue;
		CollisionSeen seen;
		SeeFromSide(pair, true, seen);
		deliver(pair.GetNodeA(), seen);
		if (pair.GetNodeB() == pair.GetNodeA())
			continue;
		SeeFromSide(pair, false, seen);
		deliver(pair.GetNodeB(), seen);
	}
}

} // namespace vx::core

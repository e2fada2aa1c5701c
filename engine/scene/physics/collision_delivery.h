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
		const bool as_a = pair.GetNodeA() == node;
		CollisionSeen seen;
		seen.other = as_a ? pair.GetNodeB() : pair.GetNodeA();
		seen.contact_count = count;
		for (uint32_t i = 0; i < count; ++i) {
			seen.positions[i] = pair.GetContactPosition(i);
			const Vector3 normal = pair.GetContactNormal(i);
			seen.normals[i] = as_a ? normal : Vector3(-normal.x, -normal.y, -normal.z);
		}
		deliver(seen);
	}
}

} // namespace vx::core

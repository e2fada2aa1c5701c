#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/math/vector3.h"
#include "engine/scene/nodes/node.h"

#include <cstdint>

namespace vx::core {

// Two nodes whose bodies touched in the last simulation step, with up to four contact points. A
// fixed-size record: filling the pair buffers needs no allocation per pair. Each pair holds a
// reference on both nodes, so a node removed meanwhile stays valid for the readers of the buffer.
class CollisionPair {
public:
	static constexpr uint32_t max_contacts = 4;

	struct Contact {
		Vector3 position;
		Vector3 normal;
	};

	CollisionPair() = default;
	CollisionPair(Node *a, Node *b) : node_a(a), node_b(b) {}

	Node *GetNodeA() const { return node_a.get(); }
	Node *GetNodeB() const { return node_b.get(); }
	uint8_t GetContactCount() const { return contact_count; }
	// A zero vector past the contact count.
	Vector3 GetContactPosition(uint32_t i) const { return i < contact_count ? contacts[i].position : Vector3::Zero; }
	Vector3 GetContactNormal(uint32_t i) const { return i < contact_count ? contacts[i].normal : Vector3::Zero; }
	// False when the pair already holds four contacts.
	bool AddContact(const Vector3 &position, const Vector3 &normal) {
		if (contact_count >= max_contacts)
			return false;
		contacts[contact_count++] = {position, normal};
		return true;
	}
	bool Involves(const Node *node) const { return node && (node_a.get() == node || node_b.get() == node); }

private:
	shared_ptr<Node> node_a;
	shared_ptr<Node> node_b;
	uint8_t contact_count = 0;
	Contact contacts[max_contacts];
};

} // namespace vx::core

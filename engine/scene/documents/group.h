#pragma once

#include "engine/foundation/array_list.h"
#include "engine/foundation/shared_object.h"

#include <cstdint>

namespace vx::core {

class Node;

// The nodes an Instance brought into its scene, one reference per entry in the order added, with
// lookups by uid and by name. While a group lives its nodes live, also after their scene has
// dropped them. It has no lock: it is filled by the commit that instantiates and read afterwards.
class Group : public shared_object {
public:
	Group() = default;
	Group(const Group &) = delete;
	Group &operator=(const Group &) = delete;

	// Appends the node, also one already listed; a null node is not listed and answers null.
	Node *AddNode(Node *node);
	// The first node with that uid, in list order.
	Node *GetNode(uint32_t uid) const;
	// The first node with that name (byte for byte) whose Transform has the live parent given;
	// without a parent, the first node with that name.
	Node *GetNode(const char *name, Node *parent = nullptr) const;
	// Removes every entry of the node, keeping the order of the rest.
	void RemoveNode(Node *node);
	const shared_array_list<Node *> &GetNodes() const { return nodes; }

private:
	shared_array_list<Node *> nodes;
};

} // namespace vx::core

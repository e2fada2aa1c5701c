/*
 * Keeps a list of nodes in the order added and searches it from the front, so a lookup's cost
 * grows with the list and the earliest match wins.
 */
#include "engine/scene/documents/group.h"

#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"

#include <cstring>

namespace vx::core {

Node *Group::AddNode(Node *node) {
	if (node)
		nodes.push_back(node);
	return node;
}

Node *Group::GetNode(uint32_t uid) const {
	for (Node *node : nodes)
		if (node->GetUid() == uid)
			return node;
	return nullptr;
}

Node *Group::GetNode(const char *name, Node *parent) const {
	const char *wanted = text_or_empty(name);
	for (Node *node : nodes) {
		if (std::strcmp(node->GetName().text(), wanted) != 0)
			continue;
		if (!parent)
			return node;
		// Once a parent is asked for, a node without a Transform cannot match; the search goes on
		// to later nodes of that name.
		const Transform *transform = node->GetTransform();
		if (transform && transform->GetParent() == parent)
			return node;
	}
	return nullptr;
}

void Group::RemoveNode(Node *node) {
	if (node)
		nodes.remove(node);
}

} // namespace vx::core

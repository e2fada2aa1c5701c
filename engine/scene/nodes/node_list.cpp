/*
 * Keeps an array of references and an index from node to slot in step, so that each index entry
 * names the slot holding that node. Removal nulls a slot and leaves the other entries valid;
 * squeeze moves nodes down in order and rewrites the entries of those it moves.
 */
#include "engine/scene/nodes/node_list.h"

#include "engine/scene/nodes/node.h"

namespace vx::core {

bool NodeList::push_back(Node *node) {
	if (!node || !places_of.emplace(node, places.size()).second)
		return false;
	places.emplace_back(node);
	return true;
}

bool NodeList::remove(const Node *node) {
	auto found = places_of.find(node);
	if (found == places_of.end())
		return false;
	// The hole keeps the others' places; the reference goes after the bookkeeping, since it may be
	// the node's last.
	shared_ptr<Node> held = std::move(places[found->second]);
	places_of.erase(found);
	// With 65 slots and 32 nodes left the list is squeezed, as 65 > 64; with 33 nodes left, 65 is
	// not above 66 and only holes at the end go.
	if (places.size() > 64 && places.size() > 2 * places_of.size())
		squeeze();
	else
		while (!places.empty() && !places.back())
			places.pop_back();
	return true;
}

void NodeList::squeeze() {
	size_t kept = 0;
	for (size_t i = 0; i < places.size(); ++i) {
		if (!places[i])
			continue;
		if (i != kept) {
			places[kept] = std::move(places[i]);
			places_of[places[kept].get()] = kept;
		}
		++kept;
	}
	places.resize(kept);
}

// The references drop when gone leaves scope, after both members are empty, so a node's destructor
// that reaches this list finds nothing in it.
void NodeList::clear() {
	std::vector<shared_ptr<Node>> gone;
	gone.swap(places);
	places_of.clear();
}

std::vector<shared_ptr<Node>> NodeList::snapshot() const {
	std::vector<shared_ptr<Node>> copy;
	copy.reserve(places_of.size());
	for (Node *node : *this)
		copy.emplace_back(node);
	return copy;
}

} // namespace vx::core

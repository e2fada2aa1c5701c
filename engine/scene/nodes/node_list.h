#pragma once

#include "engine/foundation/shared_object.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vx::core {

class Node;

// A scene's nodes in insertion order, one reference each, with an index from node to place so
// that removing any node costs the same whatever the list's length. A removed node leaves a hole
// that iteration skips; holes are squeezed out once they outnumber the nodes.
class NodeList {
public:
	class iterator {
	public:
		iterator(const std::vector<shared_ptr<Node>> *places, size_t at) : places(places), at(at) { skip(); }
		Node *operator*() const { return (*places)[at].get(); }
		iterator &operator++() {
			++at;
			skip();
			return *this;
		}
		bool operator==(const iterator &other) const { return at == other.at; }
		bool operator!=(const iterator &other) const { return at != other.at; }

	private:
		void skip() {
			while (at < places->size() && !(*places)[at])
				++at;
		}
		const std::vector<shared_ptr<Node>> *places;
		size_t at;
	};

	uint32_t size() const { return uint32_t(places_of.size()); }
	bool empty() const { return places_of.empty(); }
	iterator begin() const { return {&places, 0}; }
	iterator end() const { return {&places, places.size()}; }
	bool contains(const Node *node) const { return places_of.count(node) != 0; }

	// False when the node is listed already.
	bool push_back(Node *node);
	// False when the node is not listed.
	bool remove(const Node *node);
	void clear();
	// The nodes in order, each with a reference: a list to walk while this one changes.
	std::vector<shared_ptr<Node>> snapshot() const;

private:
	void squeeze();

	std::vector<shared_ptr<Node>> places;
	std::unordered_map<const Node *, size_t> places_of;
};

} // namespace vx::core

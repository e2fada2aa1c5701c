/*
 * Keeps elements in separately allocated nodes linked both ways, so appending never moves an
 * element and a node's address holds until the list is cleared. One template does the linking, and
 * its policy says how a pointer is stored and let go; the three public lists differ only in that
 * policy. Copying rebuilds the chain node by node, while moving hands the chain over and leaves
 * the source empty.
 */
#pragma once

#include "engine/foundation/vector.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace vx {

// push_back fills the members by position, so their order here matters.
template <class T> struct list_node {
	T value;
	list_node *prev;
	list_node *next;
};

template <class N, class V> class list_iterator {
public:
	using iterator_category = std::bidirectional_iterator_tag;
	using value_type = std::remove_const_t<V>;
	using difference_type = std::ptrdiff_t;
	using pointer = V *;
	using reference = V &;

	// The end iterator holds a null node and must not be advanced. An iterator on the last node
	// reaches elements appended later, since next is read only on the step.
	list_iterator() = default;
	explicit list_iterator(N *node) : node(node) {}
	V &operator*() const { return node->value; }
	V *operator->() const { return &node->value; }
	list_iterator &operator++() {
		node = node->next;
		return *this;
	}
	list_iterator operator++(int) {
		list_iterator old = *this;
		node = node->next;
		return old;
	}
	friend bool operator==(const list_iterator &a, const list_iterator &b) { return a.node == b.node; }

	N *node = nullptr;
};

// Doubly linked list of heap nodes; the policy decides what holding an element means.
template <class T, class P> class list_t {
	static constexpr bool holds_values = std::is_same_v<P, default_ownership_policy<T>>;

public:
	using node = list_node<T>;
	using value_type = T;
	using iterator = list_iterator<node, T>;
	using const_iterator = list_iterator<const node, const T>;

	list_t() = default;
	list_t(const list_t &other) requires(!owns_pointers_v<P>) { append(other); }
	// The source must forget the chain, or both destructors would delete the same nodes.
	list_t(list_t &&other) noexcept : nodes(other.nodes), head(other.head), tail(other.tail) { other.forget(); }
	~list_t() { clear(); }

	list_t &operator=(const list_t &other) requires(!owns_pointers_v<P>) {
		// Clearing first would free the very nodes that are about to be copied.
		if (this != &other) {
			clear();
			append(other);
		}
		return *this;
	}
	list_t &operator=(list_t &&other) noexcept {
		if (this != &other) {
			clear();
			nodes = other.nodes;
			head = other.head;
			tail = other.tail;
			other.forget();
		}
		return *this;
	}

	int32_t count() const { return nodes; }
	bool empty() const { return nodes == 0; }
	node *first() { return head; }
	node *last() { return tail; }
	const node *first() const { return head; }
	const node *last() const { return tail; }
	iterator begin() { return iterator(head); }
	iterator end() { return iterator(nullptr); }
	const_iterator begin() const { return const_iterator(head); }
	const_iterator end() const { return const_iterator(nullptr); }

	node *push_back(const T &value) {
		node *added;
		if constexpr (holds_values)
			added = new node{value, tail, nullptr};
		else {
			// The slot starts as null so that place is handed a defined pointer.
			added = new node{nullptr, tail, nullptr};
			P::place(&added->value, value);
		}
		// In an empty list tail is null and the new node becomes the head too. tail moves only
		// afterwards, because the old last node must still be linked.
		if (tail)
			tail->next = added;
		else
			head = added;
		++nodes;
		tail = added;
		return added;
	}

	// Removes every node from the first on: values are destroyed, shared objects released, owned
	// objects deleted.
	void clear() {
		// The members keep their old values until the loop ends, so an element's destructor must
		// not use this list. The next pointer is read before its node is deleted.
		node *n = head;
		while (n) {
			node *next = n->next;
			if constexpr (!holds_values)
				P::remove(&n->value);
			delete n;
			n = next;
		}
		forget();
	}

private:
	// The other list must not be this one: the loop would chase the nodes it adds and never end.
	void append(const list_t &other) {
		for (const node *n = other.head; n; n = n->next)
			push_back(n->value);
	}
	// Frees nothing; the nodes must already be deleted or belong to another list.
	void forget() {
		nodes = 0;
		head = tail = nullptr;
	}

	int32_t nodes = 0;
	node *head = nullptr;
	node *tail = nullptr;
};

// Values.
template <class T> class list : public list_t<T, default_ownership_policy<T>> {
public:
	using list_t<T, default_ownership_policy<T>>::list_t;
};

// Pointers to shared objects, one reference each.
template <class T> class shared_list : public list_t<T, shared_ptr_ownership_policy<T>> {
	static_assert(std::is_pointer_v<T>, "shared_list holds pointers");

public:
	using list_t<T, shared_ptr_ownership_policy<T>>::list_t;
};

// Owned pointers, deleted with their node. Not copyable, since two lists would then delete the
// same objects.
template <class T> class auto_list : public list_t<T, auto_ptr_ownership_policy<T>> {
	static_assert(std::is_pointer_v<T>, "auto_list holds pointers");

public:
	using list_t<T, auto_ptr_ownership_policy<T>>::list_t;
};

} // namespace vx

/*
 * Lets reflection code that holds only a void pointer and an element type count, read, append and
 * overwrite the elements of a list. ListInterfaceFactory casts the pointer back to list<T> and
 * makes a read or a write interface over it; both find elements through detail::ListNodeAt, so the
 * cost of an access grows with its index. The interfaces point to the list rather than copy it, so
 * the list has to outlive them.
 */
#pragma once

#include "engine/foundation/list.h"
#include "engine/reflection/container_interface.h"
#include "engine/reflection/type.h"

namespace vx {

namespace detail {

// The node at a position, walking from the first; null past the end.
template <class Node> Node *ListNodeAt(Node *node, uint32_t index) {
	// In a list of three nodes, index 2 stops at the third node, and index 3 steps off the last
	// one and gives null.
	for (; node != nullptr && index > 0; --index)
		node = node->next;
	return node;
}

} // namespace detail

// Container interfaces over a vx::list of T (heap nodes, reached by walking from the first).
template <class T> class ListReadInterface_t final : public ContainerReadInterface {
public:
	ListReadInterface_t(const Type *element, const list<T> *container)
	    : ContainerReadInterface(element), list_(container) {}

	uint32_t GetSize() const override { return static_cast<uint32_t>(list_->count()); }
	TypeValue Get(uint32_t index) const override {
		const T *element = static_cast<const T *>(GetPtr(index));
		return element ? TypeValue(GetWrappedType(), element) : TypeValue();
	}
	const void *GetPtr(uint32_t index) const override {
		auto *node = detail::ListNodeAt(list_->first(), index);
		return node ? &node->value : nullptr;
	}

private:
	const list<T> *list_;
};

template <class T> class ListWriteInterface_t final : public ContainerWriteInterface {
public:
	ListWriteInterface_t(const Type *element, list<T> *container)
	    : ContainerWriteInterface(element), list_(container) {}

	// Appends count default elements; the existing ones stay.
	bool Reserve(uint32_t count) override {
		for (uint32_t i = 0; i < count; ++i)
			list_->push_back(T());
		return true;
	}
	bool Set(uint32_t index, const TypeValue &value) override {
		// The assignment below reads the value as a T, so the element type and non-null data are
		// checked first; a failed check leaves the list unchanged.
		if (value.GetType() == nullptr || !value.GetType()->IsSame(GetWrappedType()) || value.GetData() == nullptr)
			return false;
		T *element = static_cast<T *>(GetPtr(index));
		if (element == nullptr)
			return false;
		*element = *value.Get<const T>();
		return true;
	}
	void *GetPtr(uint32_t index) override {
		auto *node = detail::ListNodeAt(list_->first(), index);
		return node ? &node->value : nullptr;
	}

private:
	list<T> *list_;
};

template <class T> class ListInterfaceFactory final : public ContainerInterfaceFactory {
public:
	explicit ListInterfaceFactory(const Type *element) : element_(element) {}

	// The caller owns the returned interface. The pointer has to be a list of this same T, as the
	// cast checks nothing.
	ContainerReadInterface *MakeReadInterface(const void *container) const override {
		return new ListReadInterface_t<T>(element_, static_cast<const list<T> *>(container));
	}
	ContainerWriteInterface *MakeWriteInterface(void *container) const override {
		return new ListWriteInterface_t<T>(element_, static_cast<list<T> *>(container));
	}

private:
	const Type *element_;
};

} // namespace vx

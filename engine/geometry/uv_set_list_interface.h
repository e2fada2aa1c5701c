/*
 * Lets reflection code read and edit a geometry's list of UV sets through untyped pointers. The
 * factory holds the element type and wraps a container pointer in a reader or a writer. Both keep
 * only a pointer to the list, so it must outlive them, and their index checks use its current
 * size.
 */
#pragma once

#include "engine/foundation/array_list.h"
#include "engine/geometry/geometry_types.h"
#include "engine/reflection/container_interface.h"
#include "engine/reflection/type.h"

namespace vx::core {

// Element access by index to a geometry's UV channels, each seen as a "vx::array<vx::Vector2>".
class UVSetListReadInterface final : public ContainerReadInterface {
public:
	UVSetListReadInterface(const Type *element, const array_list<UVSet> *list)
	    : ContainerReadInterface(element), list_(list) {}

	uint32_t GetSize() const override { return list_->size(); }
	TypeValue Get(uint32_t index) const override {
		if (index >= list_->size())
			return TypeValue();
		return TypeValue(GetWrappedType(), static_cast<const array<Vector2> *>(&(*list_)[index]));
	}
	const void *GetPtr(uint32_t index) const override {
		// Casting to the array before the type is lost to void gives the address of that part,
		// wherever it lies in a UVSet.
		return index < list_->size() ? static_cast<const array<Vector2> *>(&(*list_)[index]) : nullptr;
	}

private:
	const array_list<UVSet> *list_;
};

class UVSetListWriteInterface final : public ContainerWriteInterface {
public:
	UVSetListWriteInterface(const Type *element, array_list<UVSet> *list)
	    : ContainerWriteInterface(element), list_(list) {}

	// Leaves exactly count channels: the first ones as they were, new ones empty.
	bool Reserve(uint32_t count) override {
		// Erasing from the back leaves lower indices alone: going from 5 channels to 3 removes
		// index 4, then 3.
		while (list_->size() > count)
			list_->erase(list_->size() - 1);
		while (list_->size() < count)
			list_->push_back(UVSet());
		return true;
	}
	bool Set(uint32_t index, const TypeValue &value) override {
		// A value without a type is refused before IsSame would be called through null.
		if (index >= list_->size() || value.GetType() == nullptr || !value.GetType()->IsSame(GetWrappedType()) ||
		    value.GetData() == nullptr)
			return false;
		// Assigns only the array part of the UVSet; the assignment's result is the answer.
		return static_cast<array<Vector2> &>((*list_)[index]) = *value.Get<const array<Vector2>>();
	}
	void *GetPtr(uint32_t index) override {
		return index < list_->size() ? static_cast<array<Vector2> *>(&(*list_)[index]) : nullptr;
	}

private:
	array_list<UVSet> *list_;
};

class UVSetListInterfaceFactory final : public ContainerInterfaceFactory {
public:
	explicit UVSetListInterfaceFactory(const Type *element) : element_(element) {}

	ContainerReadInterface *MakeReadInterface(const void *container) const override {
		// No reference is kept here, so the caller owns the new object.
		return new UVSetListReadInterface(element_, static_cast<const array_list<UVSet> *>(container));
	}
	ContainerWriteInterface *MakeWriteInterface(void *container) const override {
		return new UVSetListWriteInterface(element_, static_cast<array_list<UVSet> *>(container));
	}

private:
	const Type *element_;
};

} // namespace vx::core

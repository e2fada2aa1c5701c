#pragma once

#include "engine/foundation/array.h"
#include "engine/reflection/container_interface.h"
#include "engine/reflection/type.h"

#include <cstdint>

namespace vx {

// Container interfaces over a vx::array. One read and one write interface serve every element
// type through a few plain functions that ArrayInterfaceFactory<T> makes for T, instead of a
// class per type with a table of virtual functions each, which the loader would relocate at
// every start.
struct ArrayAccess {
	uint32_t (*count)(const void *container);
	// The element's address; the index is in range.
	void *(*element)(const void *container, uint32_t index);
	bool (*allocate)(void *container, uint32_t count);
	// Assigns an element from a value of the element type.
	void (*assign)(void *element, const void *value);

	template <class T> static ArrayAccess Of() {
		ArrayAccess access;
		access.count = Count<T>;
		access.element = Element<T>;
		access.allocate = Allocate<T>;
		access.assign = Assign<T>;
		return access;
	}

private:
	// Hidden, so that code takes their addresses directly rather than from relocated entries of
	// the global offset table.
	template <class T> [[gnu::visibility("hidden")]] static uint32_t Count(const void *container) {
		return static_cast<const array<T> *>(container)->count();
	}
	template <class T> [[gnu::visibility("hidden")]] static void *Element(const void *container, uint32_t index) {
		return const_cast<T *>(&(*static_cast<const array<T> *>(container))[index]);
	}
	template <class T> [[gnu::visibility("hidden")]] static bool Allocate(void *container, uint32_t count) {
		return static_cast<array<T> *>(container)->allocate(count);
	}
	template <class T> [[gnu::visibility("hidden")]] static void Assign(void *element, const void *value) {
		*static_cast<T *>(element) = *static_cast<const T *>(value);
	}
};

class ArrayReadInterface final : public ContainerReadInterface {
public:
	ArrayReadInterface(const Type *element, const void *container, const ArrayAccess &access)
	    : ContainerReadInterface(element), array_(container), access_(access) {}

	uint32_t GetSize() const override { return access_.count(array_); }
	TypeValue Get(uint32_t index) const override {
		if (index >= access_.count(array_))
			return TypeValue();
		return TypeValue(GetWrappedType(), access_.element(array_, index));
	}
	const void *GetPtr(uint32_t index) const override {
		return index < access_.count(array_) ? access_.element(array_, index) : nullptr;
	}

private:
	const void *array_;
	ArrayAccess access_;
};

class ArrayWriteInterface final : public ContainerWriteInterface {
public:
	ArrayWriteInterface(const Type *element, void *container, const ArrayAccess &access)
	    : ContainerWriteInterface(element), array_(container), access_(access) {}

	// The array's allocate: a block that is too large by at most 1023 elements is kept as it is;
	// otherwise the elements are released and count fresh ones made. Values are never kept.
	bool Reserve(uint32_t count) override { return access_.allocate(array_, count); }
	bool Set(uint32_t index, const TypeValue &value) override {
		if (index >= access_.count(array_) || value.GetType() == nullptr ||
		    !value.GetType()->IsSame(GetWrappedType()) || value.GetData() == nullptr)
			return false;
		access_.assign(access_.element(array_, index), value.GetData());
		return true;
	}
	void *GetPtr(uint32_t index) override {
		return index < access_.count(array_) ? access_.element(array_, index) : nullptr;
	}

private:
	void *array_;
	ArrayAccess access_;
};

template <class T> class ArrayInterfaceFactory final : public ContainerInterfaceFactory {
public:
	explicit ArrayInterfaceFactory(const Type *element) : element_(element) {}

	ContainerReadInterface *MakeReadInterface(const void *container) const override {
		return new ArrayReadInterface(element_, container, ArrayAccess::Of<T>());
	}
	ContainerWriteInterface *MakeWriteInterface(void *container) const override {
		return new ArrayWriteInterface(element_, container, ArrayAccess::Of<T>());
	}
	const Type *GetElementType() const { return element_; }

private:
	const Type *element_;
};

} // namespace vx

#pragma once

#include "engine/foundation/array.h"
#include "engine/reflection/container_interface.h"
#include "engine/reflection/type.h"

namespace vx {

// Container interfaces over a vx::array of T.
template <class T> class ArrayReadInterface final : public ContainerReadInterface {
public:
	ArrayReadInterface(const Type *element, const array<T> *container)
	    : ContainerReadInterface(element), array_(container) {}

	uint32_t GetSize() const override { return array_->count(); }
	TypeValue Get(uint32_t index) const override {
		if (index >= array_->count())
			return TypeValue();
		return TypeValue(GetWrappedType(), &(*array_)[index]);
	}
	const void *GetPtr(uint32_t index) const override { return index < array_->count() ? &(*array_)[index] : nullptr; }

private:
	const array<T> *array_;
};

template <class T> class ArrayWriteInterface final : public ContainerWriteInterface {
public:
	ArrayWriteInterface(const Type *element, array<T> *container)
	    : ContainerWriteInterface(element), array_(container) {}

	// The array's allocate: a block that is too large by at most 1023 elements is kept as it is;
	// otherwise the elements are released and count fresh ones made. Values are never kept.
	bool Reserve(uint32_t count) override { return array_->allocate(count); }
	bool Set(uint32_t index, const TypeValue &value) override {
		if (index >= array_->count() || value.GetType() == nullptr || !value.GetType()->IsSame(GetWrappedType()) ||
		    value.GetData() == nullptr)
			return false;
		(*array_)[index] = *value.Get<const T>();
		return true;
	}
	void *GetPtr(uint32_t index) override { return index < array_->count() ? &(*array_)[index] : nullptr; }

private:
	array<T> *array_;
};

template <class T> class ArrayInterfaceFactory final : public ContainerInterfaceFactory {
public:
	explicit ArrayInterfaceFactory(const Type *element) : element_(element) {}

	ContainerReadInterface *MakeReadInterface(const void *container) const override {
		return new ArrayReadInterface<T>(element_, static_cast<const array<T> *>(container));
	}
	ContainerWriteInterface *MakeWriteInterface(void *container) const override {
		return new ArrayWriteInterface<T>(element_, static_cast<array<T> *>(container));
	}
	const Type *GetElementType() const { return element_; }

private:
	const Type *element_;
};

} // namespace vx

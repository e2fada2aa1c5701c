#pragma once

#include "engine/reflection/type_value.h"

#include <cstdint>

namespace vx {

class Type;

// Element access to one container object whose element type is known only at run time. The
// interface does not own the container, which must outlive it. Indices and value types are
// checked: a bad index gives an empty value or a null address, a bad Set changes nothing.
class ContainerReadInterface {
public:
	explicit ContainerReadInterface(const Type *wrapped) : wrapped_(wrapped) {}
	virtual ~ContainerReadInterface() = default;

	// The element type.
	const Type *GetWrappedType() const { return wrapped_; }

	virtual uint32_t GetSize() const = 0;
	// A copy of the element (one reference for shared objects); empty when out of range.
	virtual TypeValue Get(uint32_t index) const = 0;
	// The element's address; null when out of range.
	virtual const void *GetPtr(uint32_t index) const = 0;

private:
	const Type *wrapped_;
};

class ContainerWriteInterface {
public:
	explicit ContainerWriteInterface(const Type *wrapped) : wrapped_(wrapped) {}
	virtual ~ContainerWriteInterface() = default;

	const Type *GetWrappedType() const { return wrapped_; }

	// Prepares the container to hold that many elements; false when memory runs out.
	virtual bool Reserve(uint32_t count) = 0;
	// Assigns the element from a value of the element type; false, with nothing changed, for an
	// index out of range or a value of another type.
	virtual bool Set(uint32_t index, const TypeValue &value) = 0;
	// The element's address, for filling it in place; null when out of range.
	virtual void *GetPtr(uint32_t index) = 0;

private:
	const Type *wrapped_;
};

// Installed on a container type; makes interfaces over its objects, owned by the caller.
class ContainerInterfaceFactory {
public:
	virtual ~ContainerInterfaceFactory() = default;
	virtual ContainerReadInterface *MakeReadInterface(const void *container) const = 0;
	virtual ContainerWriteInterface *MakeWriteInterface(void *container) const = 0;
};

} // namespace vx

#pragma once

#include "engine/foundation/shared_object.h"

namespace vx {

class Type;

// Lets reflection treat a shared-pointer type ("vx::core::sNode") as the object it points to.
class SharedPtrAccessor {
public:
	virtual ~SharedPtrAccessor() = default;
	// The object the shared pointer holds, null when empty.
	virtual void *Get(const void *pointer) const = 0;
	// Assigns the object to the shared pointer (reference counted); null empties it. The object
	// must be of the pointee type (or null).
	virtual void Set(void *pointer, shared_object *object) const = 0;
	// The pointee's type.
	virtual const Type *GetType() const = 0;
};

template <class T> class ConcreteSharedPtrAccessor final : public SharedPtrAccessor {
public:
	explicit ConcreteSharedPtrAccessor(const Type *pointee) : pointee_(pointee) {}

	void *Get(const void *pointer) const override {
		return const_cast<std::remove_const_t<T> *>(static_cast<const shared_ptr<T> *>(pointer)->get());
	}
	void Set(void *pointer, shared_object *object) const override {
		*static_cast<shared_ptr<T> *>(pointer) = static_cast<T *>(object);
	}
	const Type *GetType() const override { return pointee_; }

private:
	const Type *pointee_;
};

} // namespace vx

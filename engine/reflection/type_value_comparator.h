#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/shared_object.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_name.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_value.h"

#include <atomic>

namespace vx {

// Tells whether two type values hold equal values; fields use it to compare with their default.
class TypeValueComparator {
public:
	virtual ~TypeValueComparator() = default;
	virtual bool Equals(const TypeValue &a, const TypeValue &b) const = 0;
};

// Value equality as reflection sees it. Floats are equal unless one is less or greater than the
// other; shared pointers compare the object they hold; arrays compare their element storage, so
// two empty arrays are equal and a non-empty array equals only itself. Other types use their ==.
template <class T> bool ReflectedEquals(const T &a, const T &b) { return a == b; }
inline bool ReflectedEquals(const float &a, const float &b) { return !(a < b) && !(a > b); }
template <class E> bool ReflectedEquals(const array<E> &a, const array<E> &b) { return a.data() == b.data(); }
template <class E> bool ReflectedEquals(const shared_ptr<E> &a, const shared_ptr<E> &b) { return a.get() == b.get(); }

// Compares values of engine type T. Both values must carry the type registered under T's name in
// their registry; values of any other type are unequal.
template <class T> class ConcreteTypeValueComparator final : public TypeValueComparator {
public:
	bool Equals(const TypeValue &a, const TypeValue &b) const override {
		const Type *type = a.GetType();
		if (type == nullptr || type != b.GetType() || type != Registered(type))
			return false;
		if (a.GetData() == nullptr || b.GetData() == nullptr)
			return a.GetData() == b.GetData();
		return ReflectedEquals(*a.Get<const T>(), *b.Get<const T>());
	}

private:
	// T's type in the registry of the given type, kept for the next call.
	const Type *Registered(const Type *type) const {
		const Type *known = known_.load(std::memory_order_acquire);
		if (known != nullptr && known->GetRegistry() == type->GetRegistry())
			return known;
		known = type->GetRegistry()->GetType(TypeNameOf<T>());
		known_.store(known, std::memory_order_release);
		return known;
	}

	mutable std::atomic<const Type *> known_{nullptr};
};

} // namespace vx

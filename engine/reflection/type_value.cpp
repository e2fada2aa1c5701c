#include "engine/reflection/type_value.h"

#include "engine/foundation/shared_object.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_factory.h"
#include "engine/reflection/type_registry.h"

#include <utility>

namespace vx {

TypeValue::TypeValue(TypeValue &&other) noexcept
    : owner_(std::exchange(other.owner_, nullptr)), type_(std::exchange(other.type_, nullptr)),
      data_(std::exchange(other.data_, nullptr)) {}

TypeValue &TypeValue::operator=(const TypeValue &other) {
	if (this != &other)
		Set(other.type_, other.data_);
	return *this;
}

TypeValue &TypeValue::operator=(TypeValue &&other) noexcept {
	if (this != &other) {
		Clear();
		owner_ = std::exchange(other.owner_, nullptr);
		type_ = std::exchange(other.type_, nullptr);
		data_ = std::exchange(other.data_, nullptr);
	}
	return *this;
}

void TypeValue::Set(const Type *type, const void *source) {
	// The new value is made before the old one goes, so that a source inside the old value (or
	// the old value's object) stays alive while it is copied.
	shared_object *owner = nullptr;
	void *data = nullptr;
	if (type != nullptr) {
		if (type->Inherits(TypeOf<shared_object>())) {
			if (source != nullptr) {
				owner = static_cast<shared_object *>(type->Cast(const_cast<void *>(source), TypeOf<shared_object>()));
				if (owner == nullptr)
					type = nullptr; // the base chain has no caster: nothing can be held
				else {
					data = const_cast<void *>(source);
					owner->add_ref();
				}
			}
		} else if (ITypeFactory *factory = type->GetFactory()) {
			data = factory->New();
			if (source != nullptr)
				factory->Copy(data, source);
		} else
			type = nullptr;
	}
	Clear();
	owner_ = owner;
	type_ = type;
	data_ = data;
}

void TypeValue::Clear() {
	if (type_ != nullptr) {
		if (owner_ != nullptr)
			owner_->remove_ref();
		else if (data_ != nullptr)
			type_->GetFactory()->Delete(data_);
	}
	owner_ = nullptr;
	type_ = nullptr;
	data_ = nullptr;
}

} // namespace vx

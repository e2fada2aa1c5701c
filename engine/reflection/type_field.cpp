#include "engine/reflection/type_field.h"

#include "engine/reflection/enum_storage.h"
#include "engine/reflection/shared_ptr_accessor.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_factory.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_value_comparator.h"

namespace vx {

namespace {

// Fresh storage of a type for the length of one assignment.
class Scratch {
public:
	explicit Scratch(const ITypeFactory *factory) : factory_(factory), data_(factory->New()) {}
	~Scratch() { factory_->Delete(data_); }
	Scratch(const Scratch &) = delete;
	Scratch &operator=(const Scratch &) = delete;
	void *data() const { return data_; }

private:
	const ITypeFactory *factory_;
	void *data_;
};

} // namespace

TypeField::~TypeField() { delete comparator_; }

TypeValue TypeField::Get(const void *object) const {
	TypeValue value(type_, nullptr);
	if (value.GetData() != nullptr)
		Get(object, value.GetData());
	return value;
}

bool TypeField::Set(void *object, const TypeValue &value) const {
	if (type_ == nullptr)
		return false;
	const Type *value_type = value.GetType();
	SharedPtrAccessor *accessor = type_->GetSharedPtrAccessor();
	ITypeFactory *factory = type_->GetFactory();

	// An empty value clears a shared-pointer field.
	if (value_type == nullptr) {
		if (accessor == nullptr || factory == nullptr)
			return false;
		Scratch empty(factory);
		Set(object, empty.data());
		return true;
	}

	if (value_type->IsSame(type_)) {
		if (value.GetData() == nullptr)
			return false;
		Set(object, value.GetData());
		return true;
	}

	// An int sets an enumeration at the enumeration's own width.
	if (type_->IsEnum() && value_type->IsSame(TypeOf<int>())) {
		const uint64_t width = type_->GetSize();
		if (factory == nullptr || value.GetData() == nullptr || (width != 1 && width != 2 && width != 4))
			return false;
		Scratch narrowed(factory);
		const uint32_t word = static_cast<uint32_t>(*value.Get<const int>());
		if (width == 1)
			WriteEnumStorage<uint8_t>(narrowed.data(), word);
		else if (width == 2)
			WriteEnumStorage<uint16_t>(narrowed.data(), word);
		else
			WriteEnumStorage<uint32_t>(narrowed.data(), word);
		Set(object, narrowed.data());
		return true;
	}

	// An object of exactly the pointee type sets a shared-pointer field to it.
	if (accessor != nullptr && factory != nullptr && value_type->IsSame(accessor->GetType())) {
		// A held object that is not reached as a shared object cannot be counted.
		if (value.GetData() != nullptr && value.GetOwner() == nullptr)
			return false;
		Scratch pointer(factory);
		accessor->Set(pointer.data(), value.GetOwner());
		Set(object, pointer.data());
		return true;
	}
	return false;
}

bool TypeField::IsDefault(const void *object) const {
	if (comparator_ == nullptr)
		return false;
	return comparator_->Equals(Get(object), default_);
}

bool TypeField::SetDefault(const TypeValue &value, TypeValueComparator *comparator) {
	if (type_ == nullptr || value.GetType() != type_)
		return false;
	default_ = value;
	if (comparator_ != comparator)
		delete comparator_;
	comparator_ = comparator;
	return true;
}

} // namespace vx

#pragma once

#include "engine/reflection/type.h"
#include "engine/reflection/type_name.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_value.h"
#include "engine/reflection/type_value_comparator.h"

#include <cstdint>
#include <new>

namespace vx {

// A named member of a registered type: knows the type of its value and how to read and write it
// in an object whose address it is given. The object must be of the field's owning type (cast to
// it first when the field belongs to a base) and value storage of the field's type.
//
// A field keeps one plain function that does its kinds of access instead of a table of virtual
// functions: the program registers hundreds of fields of distinct kinds, and a table for each
// would be data that the loader relocates at every start. A kind of field hands its access
// function to the constructor and adds no state that needs destroying, so that deleting any
// field through this type is sound.
class TypeField {
public:
	~TypeField();
	void operator delete(TypeField *field, std::destroying_delete_t) {
		field->~TypeField();
		::operator delete(field);
	}
	TypeField(const TypeField &) = delete;
	TypeField &operator=(const TypeField &) = delete;

	// Copies the object's current value into the output storage.
	void Get(const void *object, void *value) const {
		access_(*this, FieldAccess::get, const_cast<void *>(object), value);
	}
	// Assigns the object's value from the value storage.
	void Set(void *object, const void *value) const {
		access_(*this, FieldAccess::set, object, const_cast<void *>(value));
	}
	// The value's address inside the object, or null when it can only be copied out.
	const void *GetConstPtr(const void *object) const {
		return access_(*this, FieldAccess::address, const_cast<void *>(object), nullptr);
	}
	void *GetPtr(void *object) const { return access_(*this, FieldAccess::address, object, nullptr); }

	// The value type, resolved when the field is added to its type.
	const Type *GetType() const { return type_; }
	const char *GetTypeName() const { return type_name_; }
	// The type that declares the field (objects given to Get and Set are of it); null until added.
	const Type *GetOwner() const { return owner_; }
	// Free-form text for tools ("file" marks a file path), or null.
	const char *GetHint() const { return hint_; }
	void SetHint(const char *hint) { hint_ = hint; }

	// A copy of the object's current value.
	TypeValue Get(const void *object) const;
	// Assigns the field from a value of an acceptable type: the field's own; "int" for an
	// enumeration field; the pointee type, or an empty value, for a shared-pointer field.
	// False, with the object unchanged, for any other value.
	bool Set(void *object, const TypeValue &value) const;

	// True when the field has a comparator that finds the current value equal to the default.
	bool IsDefault(const void *object) const;
	// Keeps a copy of a value of the field's type as the default and installs the comparator that
	// IsDefault uses (destroying a previous one). False, with nothing changed, for a value of
	// another type or before the field is added to its type.
	bool SetDefault(const TypeValue &value, TypeValueComparator *comparator);
	// The same from an engine value of the field's type, with that type's comparator.
	template <class V> bool SetDefault(const V &value);

	const TypeValue &GetDefault() const { return default_; }
	bool HasDefault() const { return !default_.IsEmpty(); }
	const TypeValueComparator *GetComparator() const { return comparator_; }

protected:
	enum class FieldAccess : uint8_t { get, set, address };
	// Does one access on the object: get copies its value into `value`, set assigns it from
	// `value`, address answers the value's address inside the object or null.
	using FieldAccessor = void *(*)(const TypeField &field, FieldAccess access, void *object, void *value);

	TypeField(const char *type_name, const char *hint, FieldAccessor access)
	    : type_name_(type_name), hint_(hint), access_(access) {}

private:
	friend class Type;

	const Type *type_ = nullptr;
	const Type *owner_ = nullptr;
	const char *type_name_;
	const char *hint_;
	TypeValue default_;
	TypeValueComparator *comparator_ = nullptr;
	FieldAccessor access_;
};

template <class V> bool TypeField::SetDefault(const V &value) {
	if (type_ == nullptr || type_ != type_->GetRegistry()->GetType(TypeNameOf<V>()))
		return false;
	TypeValueComparator *comparator = new ConcreteTypeValueComparator<V>();
	if (SetDefault(TypeValue(type_, &value), comparator))
		return true;
	delete comparator;
	return false;
}

} // namespace vx

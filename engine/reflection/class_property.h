#pragma once

#include "engine/reflection/type_field.h"

#include <type_traits>

namespace vx {

// A value of class C reached only through an accessor: accessor.Get(const C &) returns the value
// and accessor.Set(C &, const V &) assigns it (static or not). Every read copies the value out
// and every write goes through the setter, so a setter's own rules (deferral inside a scene)
// apply to reflected writes too.
template <class C, class V, class Accessor> class ClassProperty final : public TypeField {
public:
	ClassProperty(Accessor accessor, const char *hint = nullptr)
	    : TypeField(TypeNameOf<V>(), hint), accessor_(accessor) {}

	using TypeField::Get;
	using TypeField::Set;

	void Get(const void *object, void *value) const override {
		*static_cast<V *>(value) = accessor_.Get(*static_cast<const C *>(object));
	}
	void Set(void *object, const void *value) const override {
		accessor_.Set(*static_cast<C *>(object), *static_cast<const V *>(value));
	}

private:
	Accessor accessor_;
};

// The accessor of a getter and setter pair of member functions, such as
// &Component::GetEnabled and &Component::SetEnabled. The setter's result, if any, is dropped.
template <class C, class V, class Getter, class Setter> struct MemberFunctionAccessor {
	Getter getter;
	Setter setter;

	V Get(const C &object) const { return (object.*getter)(); }
	void Set(C &object, const V &value) const { (object.*setter)(value); }
};

// One bit of an integer member of C seen as a bool: Get tests the bit, Set sets or clears it and
// leaves the other bits as they are.
template <class C, class Bits, Bits C::*member> struct BitsetAccessor {
	Bits bit;

	bool Get(const C &object) const { return (object.*member & bit) != 0; }
	void Set(C &object, const bool &value) const {
		object.*member = value ? Bits(object.*member | bit) : Bits(object.*member & ~bit);
	}
};

} // namespace vx

#pragma once

#include "engine/reflection/type_field.h"

#include <type_traits>

namespace vx {

// A value of class C reached only through an accessor: accessor.Get(const C &) returns the value
// and accessor.Set(C &, const V &) assigns it (static or not). Every read copies the value out
// and every write goes through the setter, so a setter's own rules (deferral inside a scene)
// apply to reflected writes too.
template <class C, class V, class Accessor> class ClassProperty final : public TypeField {
	static_assert(std::is_trivially_destructible_v<Accessor>, "a field is deleted as a TypeField");

public:
	ClassProperty(Accessor accessor, const char *hint = nullptr)
	    : TypeField(TypeNameOf<V>(), hint, Access), accessor_(accessor) {}

private:
	// Hidden, so that code takes its address directly rather than from a relocated entry of the
	// global offset table.
	[[gnu::visibility("hidden")]] static void *Access(const TypeField &field, FieldAccess access, void *object,
	                                                  void *value) {
		const Accessor &accessor = static_cast<const ClassProperty &>(field).accessor_;
		switch (access) {
		case FieldAccess::get: *static_cast<V *>(value) = accessor.Get(*static_cast<const C *>(object)); return nullptr;
		case FieldAccess::set: accessor.Set(*static_cast<C *>(object), *static_cast<const V *>(value)); return nullptr;
		case FieldAccess::address: return nullptr;
		}
		return nullptr;
	}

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

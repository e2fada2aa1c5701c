#pragma once

#include "engine/reflection/type_field.h"

namespace vx {

// A plain data member of class C with value type V, read and written in place.
template <class C, class V> class ClassField final : public TypeField {
public:
	ClassField(V C::*member, const char *hint = nullptr) : TypeField(TypeNameOf<V>(), hint, Access), member_(member) {}

	uint64_t GetSize() const { return sizeof(V); }

private:
	// Hidden, so that code takes its address directly rather than from a relocated entry of the
	// global offset table.
	[[gnu::visibility("hidden")]] static void *Access(const TypeField &field, FieldAccess access, void *object,
	                                                  void *value) {
		V &in_object = static_cast<C *>(object)->*static_cast<const ClassField &>(field).member_;
		switch (access) {
		case FieldAccess::get: *static_cast<V *>(value) = in_object; return nullptr;
		case FieldAccess::set: in_object = *static_cast<const V *>(value); return nullptr;
		case FieldAccess::address: return &in_object;
		}
		return nullptr;
	}

	V C::*member_;
};

} // namespace vx

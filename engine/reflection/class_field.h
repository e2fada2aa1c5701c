#pragma once

#include "engine/reflection/type_field.h"

namespace vx {

// A plain data member of class C with value type V, read and written in place.
template <class C, class V> class ClassField final : public TypeField {
public:
	ClassField(V C::*member, const char *hint = nullptr) : TypeField(TypeNameOf<V>(), hint), member_(member) {}

	using TypeField::Get;
	using TypeField::Set;

	void Get(const void *object, void *value) const override {
		*static_cast<V *>(value) = static_cast<const C *>(object)->*member_;
	}
	void Set(void *object, const void *value) const override {
		static_cast<C *>(object)->*member_ = *static_cast<const V *>(value);
	}
	const void *GetConstPtr(const void *object) const override { return &(static_cast<const C *>(object)->*member_); }
	void *GetPtr(void *object) const override { return &(static_cast<C *>(object)->*member_); }

	uint64_t GetSize() const { return sizeof(V); }

private:
	V C::*member_;
};

} // namespace vx

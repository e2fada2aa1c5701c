#pragma once

#include "engine/reflection/enum_storage.h"
#include "engine/reflection/type_value.h"

namespace vx {

class Type;

// Converts between plain ints and type values of one enumeration (the Lua binding passes
// enumerations as numbers).
class EnumCast {
public:
	virtual ~EnumCast() = default;
	// A value of the enumeration holding v, cut to the enumeration's width.
	virtual TypeValue FromInt(int value) const = 0;
	// The held value at the enumeration's width, zero-extended. The value must be of the
	// enumeration (unchecked).
	virtual int ToInt(const TypeValue &value) const = 0;
};

// The cast of enumeration E. It keeps the enumeration's type pointer.
template <class E> class ConcreteEnumCast final : public EnumCast {
public:
	explicit ConcreteEnumCast(const Type *type) : type_(type) {}

	TypeValue FromInt(int value) const override {
		E stored{};
		WriteEnumStorage<E>(&stored, static_cast<uint32_t>(value));
		return TypeValue(type_, &stored);
	}
	int ToInt(const TypeValue &value) const override {
		if (value.GetData() == nullptr)
			return 0;
		return static_cast<int>(ReadEnumStorage<E>(value.GetData()));
	}

private:
	const Type *type_;
};

} // namespace vx

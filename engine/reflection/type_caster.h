#pragma once

#include "engine/reflection/type.h"

#include <type_traits>

namespace vx {

// Converts object pointers between a derived type and its base. Type::Cast calls ToBase,
// Type::CastForScript calls ToBaseForScript; the conversions toward the derived type are there
// for symmetry and no engine code needs them.
class Type::TypeCaster {
public:
	virtual void *ToDerived(void *base) const = 0;
	virtual void *ToBase(void *derived) const = 0;
	virtual void *ToDerivedForScript(void *base) const = 0;
	virtual void *ToBaseForScript(void *derived) const = 0;
	virtual ~TypeCaster() = default;
};

// The compiler's own base conversion, so that a base that does not lie at the start of the
// object still gets the right address. Null stays null.
template <class Derived, class Base> class Type::ConcreteTypeCaster final : public Type::TypeCaster {
	static_assert(std::is_base_of_v<Base, Derived>, "the base must be a base class of the derived type");

public:
	void *ToDerived(void *base) const override { return static_cast<Derived *>(static_cast<Base *>(base)); }
	void *ToBase(void *derived) const override { return static_cast<Base *>(static_cast<Derived *>(derived)); }
	void *ToDerivedForScript(void *base) const override { return ToDerived(base); }
	void *ToBaseForScript(void *derived) const override { return ToBase(derived); }
};

} // namespace vx

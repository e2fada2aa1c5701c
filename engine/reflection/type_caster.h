#pragma once

#include "engine/reflection/type.h"

#include <cstdint>
#include <new>
#include <type_traits>

namespace vx {

// Converts object pointers between a derived type and its base. Type::Cast calls ToBase,
// Type::CastForScript calls ToBaseForScript; the conversions toward the derived type are there
// for symmetry and no engine code needs them.
//
// A caster keeps one plain conversion function instead of a table of virtual functions: every
// registered base has a caster of its own kind, and a table for each would be data that the
// loader relocates at every start. Deleting a caster through this type is sound for every kind,
// since no kind adds state (the deletion below ends the object as this type).
class Type::TypeCaster {
public:
	void *ToDerived(void *base) const { return convert_(base, Toward::derived); }
	void *ToBase(void *derived) const { return convert_(derived, Toward::base); }
	void *ToDerivedForScript(void *base) const { return ToDerived(base); }
	void *ToBaseForScript(void *derived) const { return ToBase(derived); }

	void operator delete(TypeCaster *caster, std::destroying_delete_t) {
		caster->~TypeCaster();
		::operator delete(caster);
	}
	~TypeCaster() = default;

protected:
	enum class Toward : uint8_t { derived, base };
	using Converter = void *(*)(void *, Toward);
	explicit TypeCaster(Converter convert) : convert_(convert) {}
	TypeCaster(const TypeCaster &) = delete;
	TypeCaster &operator=(const TypeCaster &) = delete;

private:
	Converter convert_;
};

// The compiler's own base conversion, so that a base that does not lie at the start of the
// object still gets the right address. Null stays null.
template <class Derived, class Base> class Type::ConcreteTypeCaster final : public Type::TypeCaster {
	static_assert(std::is_base_of_v<Base, Derived>, "the base must be a base class of the derived type");

public:
	ConcreteTypeCaster() : TypeCaster(Convert) {}

private:
	// Hidden, so that code takes its address directly rather than from a relocated entry of the
	// global offset table.
	[[gnu::visibility("hidden")]] static void *Convert(void *object, Toward toward) {
		if (toward == Toward::derived)
			return static_cast<Derived *>(static_cast<Base *>(object));
		return static_cast<Base *>(static_cast<Derived *>(object));
	}
};

} // namespace vx

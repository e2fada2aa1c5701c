#pragma once

// The members every bit set class shares (IntBitflag, ComponentCompatibilityBitflag). The members
// that change the set answer the same box, so that calls chain (f:raise(1):drop(4)) and the answer
// keeps the set alive. A bit set argument selects the set's form; anything else goes to the
// value's form.
//   using IntBitflagClass = vb::Class<vx::bitflag<int>, vb::BitflagMembers<int>::Members>;

#include "binding/runtime/class_declaration.h"
#include "binding/runtime/results.h"
#include "engine/foundation/bitflag.h"

namespace vx::binding {

template <class Bits> struct BitflagMembers {
	using Flags = bitflag<Bits>;

	// The object is Lua argument 1 of every member.
	static Pushed Self(lua_State *L) {
		lua_pushvalue(L, 1);
		return {1};
	}

	static Pushed Raise(Flags &flags, Bits bits, lua_State *L) {
		flags.raise(bits);
		return Self(L);
	}
	static Pushed Drop(Flags &flags, Bits bits, lua_State *L) {
		flags.drop(bits);
		return Self(L);
	}
	static Pushed Set(Flags &flags, Bits bits, bool on, lua_State *L) {
		flags.set(bits, on);
		return Self(L);
	}
	static Pushed AndBits(Flags &flags, Bits bits, lua_State *L) {
		flags &= bits;
		return Self(L);
	}
	static Pushed AndFlags(Flags &flags, const Flags &other, lua_State *L) {
		flags &= other;
		return Self(L);
	}
	static Pushed OrBits(Flags &flags, Bits bits, lua_State *L) {
		flags |= bits;
		return Self(L);
	}
	static Pushed OrFlags(Flags &flags, const Flags &other, lua_State *L) {
		flags |= other;
		return Self(L);
	}
	static bool TestBits(const Flags &flags, Bits bits) { return flags.test(bits); }
	static bool TestFlags(const Flags &flags, const Flags &other) { return flags.test(other); }

	static Flags *FromBits(Bits bits) { return new Flags(bits); }
	static Flags *Copied(const Flags &other) { return new Flags(other); }

	using IsFlags = When<Converts<Flags>(2)>;

	using Members = Family<Constructors<Form<&Copied, When<Converts<Flags>(1)>>, Form<&FromBits, Otherwise>, Args<>>,
	                       Method<"clear", &Flags::clear>,
	                       Method<"raise", &Raise>,
	                       Method<"drop", &Drop>,
	                       Method<"set", &Set>,
	                       NamedOverloads<"l_and", "operator &=", Form<&AndBits, Otherwise>, Form<&AndFlags, IsFlags>>,
	                       NamedOverloads<"l_or", "operator |=", Form<&OrBits, Otherwise>, Form<&OrFlags, IsFlags>>,
	                       Overloads<"test", Form<&TestFlags, IsFlags>, Form<&TestBits, Otherwise>>,
	                       Method<"get", &Flags::get>,
	                       Method<"any", &Flags::any>,
	                       Method<"none", &Flags::none>,
	                       Operator<"__eq", (&Flags::operator==)>>;
};

} // namespace vx::binding

// The Lua class IntBitflag: a 32-bit set of flag bits. The members that change the set answer the
// same box, so that calls chain (f:raise(1):drop(4)) and the answer keeps the set alive.
#include "binding/foundation/foundation_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/results.h"

namespace vx::binding {
namespace {

using IntBitflag = bitflag<int>;

// The object is Lua argument 1 of every member.
Pushed Self(lua_State* L) {
	lua_pushvalue(L, 1);
	return {1};
}

Pushed Raise(IntBitflag& flags, int bits, lua_State* L) {
	flags.raise(bits);
	return Self(L);
}
Pushed Drop(IntBitflag& flags, int bits, lua_State* L) {
	flags.drop(bits);
	return Self(L);
}
Pushed Set(IntBitflag& flags, int bits, bool on, lua_State* L) {
	flags.set(bits, on);
	return Self(L);
}
Pushed AndBits(IntBitflag& flags, int bits, lua_State* L) {
	flags &= bits;
	return Self(L);
}
Pushed AndFlags(IntBitflag& flags, const IntBitflag& other, lua_State* L) {
	flags &= other;
	return Self(L);
}
Pushed OrBits(IntBitflag& flags, int bits, lua_State* L) {
	flags |= bits;
	return Self(L);
}
Pushed OrFlags(IntBitflag& flags, const IntBitflag& other, lua_State* L) {
	flags |= other;
	return Self(L);
}
bool TestBits(const IntBitflag& flags, int bits) { return flags.test(bits); }
bool TestFlags(const IntBitflag& flags, const IntBitflag& other) { return flags.test(other); }

IntBitflag* FromBits(int bits) { return new IntBitflag(bits); }
IntBitflag* Copied(const IntBitflag& other) { return new IntBitflag(other); }

// A bit set argument selects the set's form; anything else goes to the number's form.
using IsFlags = When<Converts<IntBitflag>(2)>;

using IntBitflagClass = Class<IntBitflag,
    Constructors<Form<&Copied, When<Converts<IntBitflag>(1)>>, Form<&FromBits, Otherwise>, Args<>>,
    Method<"clear", &IntBitflag::clear>,
    Method<"raise", &Raise>,
    Method<"drop", &Drop>,
    Method<"set", &Set>,
    NamedOverloads<"l_and", "operator &=", Form<&AndBits, Otherwise>, Form<&AndFlags, IsFlags>>,
    NamedOverloads<"l_or", "operator |=", Form<&OrBits, Otherwise>, Form<&OrFlags, IsFlags>>,
    Overloads<"test", Form<&TestFlags, IsFlags>, Form<&TestBits, Otherwise>>,
    Method<"get", &IntBitflag::get>,
    Method<"any", &IntBitflag::any>,
    Method<"none", &IntBitflag::none>,
    Operator<"__eq", &IntBitflag::operator==>>;

} // namespace

ClassRecord& int_bitflag_class = IntBitflagClass::record;

} // namespace vx::binding

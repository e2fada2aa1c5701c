// The Lua class ComponentCompatibilityBitflag: where a kind of component may be attached, as a set
// of bits. The members that change the set answer the same box, so that calls chain and the
// answer keeps the set alive.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/results.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {
namespace {

using core::ComponentCompatibility;
using Flags = bitflag<ComponentCompatibility>;

// The object is Lua argument 1 of every member.
Pushed Self(lua_State* L) {
	lua_pushvalue(L, 1);
	return {1};
}

Pushed Raise(Flags& flags, ComponentCompatibility bits, lua_State* L) {
	flags.raise(bits);
	return Self(L);
}
Pushed Drop(Flags& flags, ComponentCompatibility bits, lua_State* L) {
	flags.drop(bits);
	return Self(L);
}
Pushed Set(Flags& flags, ComponentCompatibility bits, bool on, lua_State* L) {
	flags.set(bits, on);
	return Self(L);
}
Pushed AndBits(Flags& flags, ComponentCompatibility bits, lua_State* L) {
	flags &= bits;
	return Self(L);
}
Pushed AndFlags(Flags& flags, const Flags& other, lua_State* L) {
	flags &= other;
	return Self(L);
}
Pushed OrBits(Flags& flags, ComponentCompatibility bits, lua_State* L) {
	flags |= bits;
	return Self(L);
}
Pushed OrFlags(Flags& flags, const Flags& other, lua_State* L) {
	flags |= other;
	return Self(L);
}
bool TestBits(const Flags& flags, ComponentCompatibility bits) { return flags.test(bits); }
bool TestFlags(const Flags& flags, const Flags& other) { return flags.test(other); }
bool Equal(const Flags& flags, const Flags& other) { return flags == other; }

Flags* FromBits(ComponentCompatibility bits) { return new Flags(bits); }
Flags* Copied(const Flags& other) { return new Flags(other); }

// A bit set argument selects the set's form; anything else goes to the value's form.
using IsFlags = When<Converts<Flags>(2)>;

using ComponentCompatibilityBitflagClass = Class<Flags,
    Constructors<Form<&Copied, When<Converts<Flags>(1)>>, Form<&FromBits, Otherwise>, Args<>>,
    Method<"raise", &Raise>,
    Method<"drop", &Drop>,
    Method<"set", &Set>,
    Method<"clear", &Flags::clear>,
    Method<"get", &Flags::get>,
    Overloads<"test", Form<&TestFlags, IsFlags>, Form<&TestBits, Otherwise>>,
    Method<"any", &Flags::any>,
    Method<"none", &Flags::none>,
    NamedOverloads<"l_or", "operator |=", Form<&OrBits, Otherwise>, Form<&OrFlags, IsFlags>>,
    NamedOverloads<"l_and", "operator &=", Form<&AndBits, Otherwise>, Form<&AndFlags, IsFlags>>,
    Operator<"__eq", &Equal>>;

} // namespace

ClassRecord& component_compatibility_bitflag_class = ComponentCompatibilityBitflagClass::record;

} // namespace vx::binding

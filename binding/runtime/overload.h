#pragma once

// Overload sets: one Lua function standing for several engine prototypes of one name.
//
//   inline constexpr vb::OverloadSet foo_set{"Foo_Set",
//       vb::Candidate{2, {vb::Converts<vx::Foo>(2)}, vb::Wrap<foo_set_copy>, "vx::Foo::Set(vx::Foo const &)"},
//       vb::Candidate{2, {}, vb::Wrap<foo_set_number>, "vx::Foo::Set(float)"},
//       vb::Candidate{1, {}, vb::Wrap<foo_reset>, "vx::Foo::Set()"}};
//   ... {"Set", vb::Dispatch<foo_set>} ...
//
// The candidates taking the given number of arguments are tried in table order; each one runs
// when its tests pass, and the last one of that count runs untested, so that its own checks
// report a wrong argument. A candidate marked as fallback instead runs, untested, when no other
// one of its count passes, wherever it stands in the table (the table order is also the order of
// the prototypes in the error, which need not be the order of the tests). Only a count that no candidate takes raises "Wrong arguments for
// overloaded function", listing every prototype in table order.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/stack_guard.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <lua.hpp>

namespace vx::binding {

enum class ArgTestKind : uint8_t {
	None,
	Converts,      // a box whose type converts to the class
	ConvertsOrNil, // the same, or nil
	Exactly,       // a box of exactly that type
	Number,        // Lua's number test (numeric strings pass)
	String,        // a string or a number
	Table,
	Boolean,
	Nil,
	NotUserdata,
	TableOrExactly, // a table, or a box of exactly that type (a value read from either)
	NumbersFrom,    // every argument from this one on passes the number test (true when none)
};

struct ArgTest {
	ArgTestKind kind = ArgTestKind::None;
	int arg = 0;
	const TypeInfo *type = nullptr;
};

template <class T> constexpr ArgTest Converts(int arg) { return {ArgTestKind::Converts, arg, &Bound<T>::info}; }
template <class T> constexpr ArgTest ConvertsOrNil(int arg) {
	return {ArgTestKind::ConvertsOrNil, arg, &Bound<T>::info};
}
template <class T> constexpr ArgTest Exactly(int arg) { return {ArgTestKind::Exactly, arg, &Bound<T>::info}; }
constexpr ArgTest IsNumber(int arg) { return {ArgTestKind::Number, arg}; }
constexpr ArgTest IsString(int arg) { return {ArgTestKind::String, arg}; }
constexpr ArgTest IsTable(int arg) { return {ArgTestKind::Table, arg}; }
constexpr ArgTest IsBoolean(int arg) { return {ArgTestKind::Boolean, arg}; }
constexpr ArgTest IsNil(int arg) { return {ArgTestKind::Nil, arg}; }
constexpr ArgTest NotUserdata(int arg) { return {ArgTestKind::NotUserdata, arg}; }
constexpr ArgTest NumbersFrom(int arg) { return {ArgTestKind::NumbersFrom, arg}; }
template <class T> constexpr ArgTest TableOrExactly(int arg) {
	return {ArgTestKind::TableOrExactly, arg, &Bound<T>::info};
}

inline constexpr int kMaxArgTests = 4;

struct Candidate {
	int count;
	std::array<ArgTest, kMaxArgTests> tests;
	lua_CFunction body;
	const char *prototype;
	bool fallback = false;
};

template <std::size_t N> struct OverloadSet {
	const char *symbol;
	std::array<Candidate, N> candidates;

	template <class... C>
	constexpr OverloadSet(const char *lua_symbol, C... list) : symbol(lua_symbol), candidates{list...} {}
	constexpr OverloadSet(const char *lua_symbol, const std::array<Candidate, N> &list)
	    : symbol(lua_symbol), candidates(list) {}
};
template <class... C> OverloadSet(const char *, C...) -> OverloadSet<sizeof...(C)>;
template <std::size_t N> OverloadSet(const char *, const std::array<Candidate, N> &) -> OverloadSet<N>;

bool PassesArgTest(lua_State *L, const ArgTest &test);
int DispatchOverload(lua_State *L, std::span<const Candidate> candidates, const char *symbol,
                     std::span<const char *const> prototypes);

template <const auto &Set> int Dispatch(lua_State *L) {
	static constexpr auto prototypes = [] {
		std::array<const char *, Set.candidates.size()> texts{};
		for (std::size_t i = 0; i < texts.size(); ++i)
			texts[i] = Set.candidates[i].prototype;
		return texts;
	}();
	return DispatchOverload(L, Set.candidates, Set.symbol, prototypes);
}

} // namespace vx::binding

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
// the prototypes in the error, which need not be the order of the tests). Only a count that no
// candidate takes raises "Wrong arguments for overloaded function", listing every prototype in
// table order. Which forms a count tries is worked out at compile time, and each argument a test
// looks at is classified once per call (its Lua type, and the box it is), however many forms
// test it.

#include "binding/runtime/bound_type.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/fixed_string.h"
#include "binding/runtime/stack_guard.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <lua.hpp>
#include <span>

namespace vx::binding {

enum class ArgTestKind : uint8_t {
	None,
	Converts,      // a box whose type converts to the class
	ConvertsOrNil, // the same, or nil
	Exactly,       // a box of exactly that type
	Number,        // Lua's number test (numeric strings pass)
	String,        // a string or a number
	Text,          // a string itself, never a number (a name beside a number's form)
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
constexpr ArgTest IsText(int arg) { return {ArgTestKind::Text, arg}; }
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

// Where a call with a given number of arguments goes, worked out once per set: the forms of that
// count to test, in table order (a run of DispatchPlan::order), then the form that runs untested
// when none passes (the fallback, else the last form of the count; -1 when the count has none).
struct CountPlan {
	uint16_t first = 0;
	uint16_t tested = 0;
	int16_t untested = -1;
};

// A tested form, with a screen for its first test, so that a form whose first test cannot pass
// is passed over without running it: the Lua types of argument `arg` that test can pass (bit t + 1
// for lua_type t, LUA_TNONE included), or 0 for a test that wants a box (passed over once the
// argument is known to be none). arg 0: no screen.
struct PlannedForm {
	uint16_t candidate = 0;
	uint16_t arg = 0;
	uint16_t types = 0;
};

template <std::size_t N, std::size_t Counts> struct DispatchPlan {
	std::array<CountPlan, Counts> by_count{};
	std::array<PlannedForm, N> order{};
};

constexpr uint16_t TypeBit(int lua_type) { return static_cast<uint16_t>(1u << (lua_type + 1)); }

// The Lua types of its argument that a test can pass; 0 for a test that wants a box.
constexpr uint16_t PassingTypes(ArgTestKind kind) {
	constexpr uint16_t any = 0xfff; // LUA_TNONE..LUA_TTHREAD, and 10, LuaJIT's type of an FFI cdata
	constexpr uint16_t userdata = TypeBit(LUA_TUSERDATA) | TypeBit(LUA_TLIGHTUSERDATA);
	constexpr uint16_t number_or_string = TypeBit(LUA_TNUMBER) | TypeBit(LUA_TSTRING);
	switch (kind) {
	case ArgTestKind::None: return any;
	case ArgTestKind::Converts:
	case ArgTestKind::Exactly: return 0; // the box lookup answers without the type
	case ArgTestKind::ConvertsOrNil: return userdata | TypeBit(LUA_TNIL);
	case ArgTestKind::TableOrExactly: return userdata | TypeBit(LUA_TTABLE);
	case ArgTestKind::Number:
	case ArgTestKind::String: return number_or_string;
	case ArgTestKind::Text: return TypeBit(LUA_TSTRING);
	case ArgTestKind::Table: return TypeBit(LUA_TTABLE);
	case ArgTestKind::Boolean: return TypeBit(LUA_TBOOLEAN);
	case ArgTestKind::Nil: return TypeBit(LUA_TNIL);
	case ArgTestKind::NotUserdata: return any & ~userdata;
	case ArgTestKind::NumbersFrom: return number_or_string | TypeBit(LUA_TNONE); // none from there on passes
	}
	return any;
}

constexpr PlannedForm PlanForm(const Candidate &candidate, std::size_t index) {
	PlannedForm form{static_cast<uint16_t>(index), 0, 0};
	for (const ArgTest &test : candidate.tests)
		if (test.kind != ArgTestKind::None && test.arg >= 1 && test.arg <= 0xffff) {
			form.arg = static_cast<uint16_t>(test.arg);
			form.types = PassingTypes(test.kind);
			break;
		}
	return form;
}

// One more than the largest count a candidate takes (a listed prototype takes none).
template <std::size_t N> constexpr std::size_t PlannedCounts(const std::array<Candidate, N> &candidates) {
	int largest = -1;
	for (const Candidate &candidate : candidates)
		largest = candidate.count > largest ? candidate.count : largest;
	return static_cast<std::size_t>(largest + 1);
}

template <std::size_t Counts, std::size_t N>
constexpr DispatchPlan<N, Counts> PlanDispatch(const std::array<Candidate, N> &candidates) {
	static_assert(N < 0x7fff, "too many forms in one overload set");
	DispatchPlan<N, Counts> plan{};
	std::size_t next = 0;
	for (std::size_t count = 0; count < Counts; ++count) {
		int fallback = -1, last = -1;
		for (std::size_t i = 0; i < N; ++i)
			if (candidates[i].count == static_cast<int>(count))
				(candidates[i].fallback ? fallback : last) = static_cast<int>(i);
		CountPlan &entry = plan.by_count[count];
		entry.first = static_cast<uint16_t>(next);
		// With a fallback every other form of the count is tested; without, the last one is not.
		for (std::size_t i = 0; i < N; ++i)
			if (candidates[i].count == static_cast<int>(count) && !candidates[i].fallback &&
			    (fallback >= 0 || static_cast<int>(i) != last))
				plan.order[next++] = PlanForm(candidates[i], i);
		entry.tested = static_cast<uint16_t>(next - entry.first);
		entry.untested = static_cast<int16_t>(fallback >= 0 ? fallback : last);
	}
	return plan;
}

// The prototypes of the candidates as one text, each ended by a zero (RaiseOverloadError): a
// constant the code reaches by address, where an array of their addresses would be data relocated
// when the program starts. Length is PrototypesLength of the same candidates.
template <class Candidates> constexpr std::size_t PrototypesLength(const Candidates &candidates) {
	std::size_t length = 0;
	for (const Candidate &candidate : candidates) {
		for (const char *c = candidate.prototype; *c; ++c)
			++length;
		++length;
	}
	return length;
}
template <std::size_t Length, class Candidates>
constexpr FixedString<Length + 1> PrototypesText(const Candidates &candidates) {
	FixedString<Length + 1> text;
	std::size_t at = 0;
	for (const Candidate &candidate : candidates) {
		for (const char *c = candidate.prototype; *c; ++c)
			text.text[at++] = *c;
		text.text[at++] = '\0';
	}
	return text;
}

int DispatchOverload(lua_State *L, const Candidate *candidates, std::span<const CountPlan> by_count,
                     const PlannedForm *order, const char *symbol, const char *prototypes, std::size_t prototype_count);

template <const auto &Set> int Dispatch(lua_State *L) {
	static constexpr auto prototypes = PrototypesText<PrototypesLength(Set.candidates)>(Set.candidates);
	static constexpr auto plan = PlanDispatch<PlannedCounts(Set.candidates)>(Set.candidates);
	return DispatchOverload(L, Set.candidates.data(), plan.by_count, plan.order.data(), Set.symbol, prototypes.text,
	                        Set.candidates.size());
}

} // namespace vx::binding

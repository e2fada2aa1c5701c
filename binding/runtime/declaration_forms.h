#pragma once

// The options of a declared member and the forms they make of its callable: texts, prototypes,
// shorter forms for default values, and the dispatch of a list of forms (class_declaration.h tells
// how a class is declared).

#include "binding/runtime/class_record.h"
#include "binding/runtime/destructors.h"
#include "binding/runtime/errors.h"
#include "binding/runtime/fixed_string.h"
#include "binding/runtime/overload.h"
#include "binding/runtime/type_text.h"
#include "binding/runtime/wrapper.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace vx::binding {

// --- Options ---------------------------------------------------------------------------------

template <std::size_t Index, FixedString Text> struct Spell {};
template <std::size_t... Index> struct Outs {};
template <auto... Values> struct Defaults {};
struct Owned {};
struct Unowned {};
// The tests that select a form among those of its count, given instead of the derived one:
// When<Converts<vx::Foo>(2), Converts<vx::Foo>(3)>.
template <ArgTest... Tests> struct When {};
// The form of its count that runs when no other one's tests pass, wherever it is listed.
struct Otherwise {};
struct Writable {};
struct ReadOnly {};
template <auto F> struct Destructor {};

// One C++ overload of a member, chosen by its signature: Pick<void(float)>(&Foo::Set),
// Pick<float() const>(&Foo::Length), Pick<int(int)>(&Function).
template <class Sig, class C> constexpr Sig C::*Pick(Sig C::*member) { return member; }
template <class Sig> constexpr Sig *Pick(Sig *function) { return function; }

namespace declaration {

template <class O> struct OptionTraits {
	static constexpr bool Spelled(std::size_t) { return false; }
	static constexpr const char *Spelling(std::size_t) { return nullptr; }
	static constexpr bool Out(std::size_t) { return false; }
	static constexpr int defaults = 0;
	static constexpr bool spells = false;
	static constexpr std::size_t spelled_index = 0;
	static constexpr Ownership ownership = Ownership::Auto;
	static constexpr bool fallback = false;
	static constexpr std::array<ArgTest, 0> tests{};
};
template <ArgTest... T> struct OptionTraits<When<T...>> : OptionTraits<void> {
	static_assert(sizeof...(T) <= kMaxArgTests, "too many tests for one form");
	static constexpr std::array<ArgTest, sizeof...(T)> tests{T...};
};
template <> struct OptionTraits<Otherwise> : OptionTraits<void> { static constexpr bool fallback = true; };
template <std::size_t J, FixedString T> struct OptionTraits<Spell<J, T>> : OptionTraits<void> {
	static constexpr bool Spelled(std::size_t i) { return i == J; }
	static constexpr const char *Spelling(std::size_t i) { return i == J ? stored<T> : nullptr; }
	static constexpr bool spells = true;
	static constexpr std::size_t spelled_index = J;
};
template <std::size_t... J> struct OptionTraits<Outs<J...>> : OptionTraits<void> {
	static constexpr bool Out(std::size_t i) { return ((i == J) || ...); }
};
template <auto... V> struct OptionTraits<Defaults<V...>> : OptionTraits<void> {
	static constexpr int defaults = sizeof...(V);
};
template <> struct OptionTraits<Owned> : OptionTraits<void> {
	static constexpr Ownership ownership = Ownership::Owned;
};
template <> struct OptionTraits<Unowned> : OptionTraits<void> {
	static constexpr Ownership ownership = Ownership::Unowned;
};

template <class... O> struct Options {
	static constexpr bool Spelled([[maybe_unused]] std::size_t i) {
		return (false || ... || OptionTraits<O>::Spelled(i));
	}
	static constexpr const char *Spelling([[maybe_unused]] std::size_t i) {
		const char *found = nullptr;
		((found = OptionTraits<O>::Spelled(i) ? OptionTraits<O>::Spelling(i) : found), ...);
		return found;
	}
	static constexpr bool Out([[maybe_unused]] std::size_t i) { return (false || ... || OptionTraits<O>::Out(i)); }
	static constexpr int defaults = (0 + ... + OptionTraits<O>::defaults);
	// One past the last parameter index spelled, and whether one index is spelled twice.
	static constexpr std::size_t spelled_end =
	    std::max({std::size_t(0), (OptionTraits<O>::spells ? OptionTraits<O>::spelled_index + 1 : 0)...});
	static constexpr bool spelled_twice = [] {
		constexpr std::size_t none = ~std::size_t(0);
		const std::size_t indices[] = {(OptionTraits<O>::spells ? OptionTraits<O>::spelled_index : none)..., none};
		for (std::size_t i = 0; i < sizeof...(O); ++i)
			for (std::size_t j = i + 1; j < sizeof...(O); ++j)
				if (indices[i] != none && indices[i] == indices[j])
					return true;
		return false;
	}();
	static constexpr bool fallback = (false || ... || OptionTraits<O>::fallback);
	static constexpr auto tests = [] {
		std::array<ArgTest, kMaxArgTests> all{};
		std::size_t at = 0;
		((std::copy(OptionTraits<O>::tests.begin(), OptionTraits<O>::tests.end(), all.begin() + at),
		  at += OptionTraits<O>::tests.size()),
		 ...);
		return all;
	}();
	static constexpr bool tested = (false || ... || (OptionTraits<O>::tests.size() > 0));
	static constexpr Ownership ownership = [] {
		Ownership rule = Ownership::Auto;
		((rule = OptionTraits<O>::ownership != Ownership::Auto ? OptionTraits<O>::ownership : rule), ...);
		return rule;
	}();
};

template <class O> struct DefaultValues { static constexpr auto values = std::tuple<>{}; };
template <auto... V> struct DefaultValues<Defaults<V...>> { static constexpr auto values = std::tuple{V...}; };
template <class... O> constexpr auto AllDefaults() { return std::tuple_cat(DefaultValues<O>::values...); }

// The callable of a form that takes the first Keep parameters of F and fills the rest from the
// last values of the default list.
template <auto F, class Params, class Kept, class Filled, class Values> struct Shortened;
template <auto F, class Params, std::size_t... K, std::size_t... D, class Values>
struct Shortened<F, Params, std::index_sequence<K...>, std::index_sequence<D...>, Values> {
	static constexpr std::size_t first_default = std::tuple_size_v<decltype(Values::values)> - sizeof...(D);
	static decltype(auto) Call(std::tuple_element_t<K, Params>... args) {
		return Invoke(F, std::forward<std::tuple_element_t<K, Params>>(args)...,
		              std::get<first_default + D>(Values::values)...);
	}
};

template <auto F, int Dropped, class Values> constexpr auto ShortForm() {
	if constexpr (Dropped == 0) {
		return F;
	} else {
		using Params = typename Signature<std::remove_cvref_t<decltype(F)>>::params;
		constexpr std::size_t keep = std::tuple_size_v<Params> - Dropped;
		return &Shortened<F, Params, std::make_index_sequence<keep>, std::make_index_sequence<Dropped>, Values>::Call;
	}
}

// How a form names its object: methods take it first, statics and functions do not.
enum class Role { Method, Static, Constructor };

// The object's text from its constness: "vx::Foo const *" or "vx::Foo *".
template <class Object> constexpr auto ObjectText() {
	using B = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<Object>>>;
	if constexpr (std::is_const_v<std::remove_pointer_t<std::remove_reference_t<Object>>>)
		return Join<TypeText<B>(), " const *">();
	else
		return Join<TypeText<B>(), " *">();
}

// The type texts of a callable's parameters (the state excluded), options applied.
template <auto F, Role R, class Opts> struct Texts {
	using Sig = Signature<std::remove_cvref_t<decltype(F)>>;
	using Params = typename Sig::params;
	static constexpr std::size_t arity = std::tuple_size_v<Params>;

	template <std::size_t I> static constexpr const char *Text() {
		using P = std::tuple_element_t<I, Params>;
		if constexpr (Opts::Spelled(I))
			return Opts::Spelling(I);
		else if constexpr (I == 0 && R == Role::Method)
			return stored<ObjectText<P>()>;
		else
			return stored<TypeText<P>()>;
	}
	template <std::size_t... I> static constexpr std::size_t Count(std::index_sequence<I...>) {
		return (0 + ... + (std::is_same_v<std::tuple_element_t<I, Params>, lua_State *> ? 0 : 1));
	}
	static constexpr std::size_t count = Count(std::make_index_sequence<arity>{});

	template <std::size_t... I> static constexpr auto Make(std::index_sequence<I...>) {
		std::array<ArgText, count> texts{};
		std::size_t next = 0;
		[[maybe_unused]] auto add = [&]<std::size_t J>(std::integral_constant<std::size_t, J>) {
			if constexpr (!std::is_same_v<std::tuple_element_t<J, Params>, lua_State *>) {
				if constexpr (Opts::Out(J))
					texts[next] = Opts::Spelled(J) ? ArgText(out, Opts::Spelling(J)) : ArgText(out);
				else
					texts[next] = ArgText(Text<J>());
				++next;
			}
		};
		(add(std::integral_constant<std::size_t, I>{}), ...);
		return texts;
	}
	static constexpr auto list = Make(std::make_index_sequence<arity>{});
};

// The prototype of a form as the overload error lists it: "vx::Foo::Set(float)", with " const"
// after a const method. The object is not listed, nor an output parameter unless it is spelled
// (the interface lists the pointers a member writes its results through).
template <FixedString Name, auto F, Role R, class Opts> struct Prototype {
	using T = Texts<F, R, Opts>;
	static constexpr bool is_const = [] {
		if constexpr (R == Role::Method && T::arity > 0)
			return std::is_const_v<std::remove_reference_t<std::tuple_element_t<0, typename T::Params>>>;
		else
			return false;
	}();
	template <class Emit> static constexpr void Spell(Emit emit) {
		for (std::size_t i = 0; i < Name.length; ++i)
			emit(Name.text[i]);
		emit('(');
		bool first = true;
		for (std::size_t i = R == Role::Method ? 1 : 0; i < T::list.size(); ++i) {
			if (!T::list[i].listed)
				continue;
			if (!first)
				emit(',');
			first = false;
			for (const char *c = T::list[i].text; *c; ++c)
				emit(*c);
		}
		emit(')');
		if (is_const)
			for (const char *c = " const"; *c; ++c)
				emit(*c);
	}
	static constexpr std::size_t length = [] {
		std::size_t n = 0;
		Spell([&](char) { ++n; });
		return n;
	}();
	static constexpr auto text = [] {
		FixedString<length + 1> result;
		std::size_t at = 0;
		Spell([&](char c) { result.text[at++] = c; });
		return result;
	}();
};

// One form: a callable with its name, symbol and texts, as a wrapper descriptor.
template <FixedString Name, FixedString Symbol, auto F, Role R, class Opts> struct FormFn {
	static constexpr auto fn = Fn<std::remove_cvref_t<decltype(F)>, Texts<F, R, Opts>::count>(
	    stored<Name>, stored<Symbol>, F, Texts<F, R, Opts>::list,
	    R == Role::Constructor ? Ownership::Owned : Opts::ownership);
	static constexpr lua_CFunction function = &Wrapper<fn>::Function;
	template <class Facts> static int Known(lua_State *L, const Facts &facts) { return Wrapper<fn>::Known(L, facts); }
	static constexpr int count = Wrapper<fn>::lua_count;
	static constexpr const char *Text() { return Prototype<Name, F, R, Opts>::text.text; }
	static constexpr const auto &Tests() { return Wrapper<fn>::kind_tests; }
	static constexpr bool fallback = Opts::fallback;
	static constexpr bool tested = Opts::tested;
	static constexpr std::array<ArgTest, kMaxArgTests> given_tests = Opts::tests;
};

// A list of forms with their candidate entries; the tests of forms taking the same count are
// derived from the first Lua argument where they differ, in declaration order.
template <class... Forms> struct FormList {
	static constexpr std::size_t size = sizeof...(Forms);
	using Tuple = std::tuple<Forms...>;
	using First = std::tuple_element_t<0, Tuple>;
	struct Entry {
		int count;
		std::array<ArgTest, kMaxLuaArgs> kinds;
		lua_CFunction body;
		const char *prototype;
		bool fallback;
		bool tested;
		std::array<ArgTest, kMaxArgTests> given;
	};
	static constexpr std::array<Entry, size> entries = {Entry{Forms::count, Forms::Tests(), Forms::function,
	                                                          Forms::Text(), Forms::fallback, Forms::tested,
	                                                          Forms::given_tests}...};

	// Type records are inline variables, whose addresses the compiler does not compare with
	// another address or null (they might be interposed or weak); only a record compared with
	// itself, or null with null, gives a constant.
	static constexpr bool SameType(const TypeInfo *a, const TypeInfo *b) {
		return __builtin_constant_p(a == b) && a == b;
	}
	static constexpr bool SameTest(const ArgTest &a, const ArgTest &b) {
		return a.kind == b.kind && SameType(a.type, b.type);
	}

	static constexpr std::array<Candidate, size> candidates = [] {
		std::array<Candidate, size> result{};
		for (std::size_t i = 0; i < size; ++i) {
			result[i] = Candidate{entries[i].count, {}, entries[i].body, entries[i].prototype, entries[i].fallback};
			if (entries[i].tested) {
				result[i].tests = entries[i].given;
				continue;
			}
			for (std::size_t j = i + 1; j < size; ++j) {
				if (entries[j].count != entries[i].count)
					continue;
				for (int p = 0; p < entries[i].count && p < kMaxLuaArgs; ++p) {
					if (!SameTest(entries[i].kinds[p], entries[j].kinds[p])) {
						if (entries[i].kinds[p].kind != ArgTestKind::None)
							result[i].tests[0] = entries[i].kinds[p];
						break;
					}
				}
				break;
			}
		}
		return result;
	}();
};

// The forms of one callable with trailing defaults: the full form first, then each shorter one.
template <FixedString Name, FixedString Symbol, auto F, Role R, class Opts, class Values, class Seq>
struct DefaultForms;
template <FixedString Name, FixedString Symbol, auto F, Role R, class Opts, class Values, std::size_t... Dropped>
struct DefaultForms<Name, Symbol, F, R, Opts, Values, std::index_sequence<Dropped...>> {
	using type = std::tuple<FormFn<Name, Symbol, ShortForm<F, int(Dropped), Values>(), R, Opts>...>;
};

template <class... O> struct DefaultsOf { static constexpr auto values = AllDefaults<O...>(); };

template <FixedString Name, FixedString Symbol, auto F, Role R, class... O> struct FormsOf {
	using Opts = Options<O...>;
	// Parameter indices count from 0, the object of a method first.
	static constexpr std::size_t arity =
	    std::tuple_size_v<typename Signature<std::remove_cvref_t<decltype(F)>>::params>;
	static_assert(Opts::spelled_end <= arity, "Spell<I, ...> names a parameter index past the callable's parameters");
	static_assert(!Opts::spelled_twice, "Spell<I, ...> is given twice for the same parameter index");
	static_assert(Opts::defaults <= int(arity) - (R == Role::Method ? 1 : 0),
	              "Defaults<...> holds more values than the callable has parameters after its object");
	using type = typename DefaultForms<Name, Symbol, F, R, Opts, DefaultsOf<O...>,
	                                   std::make_index_sequence<Opts::defaults + 1>>::type;
};

template <class Tuple> struct ListOfTuple;
template <class... Forms> struct ListOfTuple<std::tuple<Forms...>> { using type = FormList<Forms...>; };
template <class... Tuples>
using JoinedForms = typename ListOfTuple<decltype(std::tuple_cat(std::declval<Tuples>()...))>::type;

// The dispatcher of a list of forms, unrolled at compile time: Dispatch's plan and rules, with each
// form's tests and body known to the compiler (no loop over the plan, no switch on the kind of a
// test, a direct call of the chosen wrapper), and the boxes the tests found handed to that wrapper.
template <FixedString Symbol, class List> struct UnrolledDispatch {
	static constexpr const auto &candidates = List::candidates;
	static constexpr std::size_t counts = PlannedCounts(candidates);
	static constexpr auto plan = PlanDispatch<counts>(candidates);
	static constexpr auto prototypes = PrototypesText<PrototypesLength(candidates)>(candidates);
	using Facts = ArgumentFacts<ToBoxInCall>;

	template <std::size_t C> static int Body(lua_State *L, const Facts &facts) {
		return std::tuple_element_t<C, typename List::Tuple>::Known(L, facts);
	}

	// The screen of a planned form (see PlannedForm), then every test of its candidate.
	template <std::size_t K> static bool Passes(Facts &facts) {
		constexpr PlannedForm form = plan.order[K];
		if constexpr (form.arg != 0) {
			if constexpr (form.types != 0) {
				if (!(form.types & TypeBit(facts.Type(form.arg))))
					return false;
			} else if (!facts.Box(form.arg)) {
				return false;
			}
		}
		return PassesTests<form.candidate>(facts, std::make_index_sequence<kMaxArgTests>{});
	}
	template <std::size_t C, std::size_t... J> static bool PassesTests(Facts &facts, std::index_sequence<J...>) {
		return (PassesTest<candidates[C].tests[J]>(facts) && ...);
	}
	template <ArgTest Test> static bool PassesTest(Facts &facts) {
		if constexpr (Test.kind == ArgTestKind::None)
			return true;
		else
			return facts.Passes(Test);
	}

	template <std::size_t K> static bool Try(lua_State *L, Facts &facts, int &results) {
		if (!Passes<K>(facts))
			return false;
		results = Body<plan.order[K].candidate>(L, facts);
		return true;
	}

	template <std::size_t Count, std::size_t... K> static int ForCount(lua_State *L, std::index_sequence<K...>) {
		constexpr CountPlan entry = plan.by_count[Count];
		Facts facts(L);
		int results = 0;
		if ((Try<entry.first + K>(L, facts, results) || ...))
			return results;
		if constexpr (entry.untested >= 0)
			return Body<static_cast<std::size_t>(entry.untested)>(L, facts);
		else
			RaiseOverloadError(L, stored<Symbol>, prototypes.text, List::size);
	}

	template <std::size_t... Count> static int ByCount(lua_State *L, int count, std::index_sequence<Count...>) {
		int results = 0;
		if (((count == static_cast<int>(Count) &&
		      (results = ForCount<Count>(L, std::make_index_sequence<plan.by_count[Count].tested>{}), true)) ||
		     ...))
			return results;
		RaiseOverloadError(L, stored<Symbol>, prototypes.text, List::size);
	}

	static int Function(lua_State *L) { return ByCount(L, lua_gettop(L), std::make_index_sequence<counts>{}); }
};

// The Lua function of a list of forms: the wrapper itself when there is one, else a dispatcher.
template <FixedString Symbol, class List> struct Dispatcher {
	static_assert(List::size > 1 || List::First::count >= 0, "a listed prototype needs a form beside it");
	static constexpr OverloadSet<List::size> set{stored<Symbol>, List::candidates};
	// A single form needs neither prototypes nor tests: only overload sets compute them.
	static constexpr lua_CFunction function = [] {
		if constexpr (List::size == 1)
			return List::First::function;
		else
			return &UnrolledDispatch<Symbol, List>::Function;
	}();
};

} // namespace declaration

} // namespace vx::binding

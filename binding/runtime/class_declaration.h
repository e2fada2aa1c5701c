#pragma once

// Declaring a bound class as one list of its members, each on one line; every text its wrappers
// show follows from the C++ declaration and the class's two names (see BoundAs):
//
//   template <> struct vb::Bound<vx::Foo> : vb::BoundAs<vx::Foo, "vx::Foo", "Foo"> {};
//   using FooClass = vb::Class<vx::Foo,
//       vb::Constructors<vb::Args<>, vb::Args<float>>,
//       vb::Method<"Scale", &vx::Foo::Scale, vb::Defaults<1.0f>>,   // also the form Scale()
//       vb::Method<"Set", vb::Pick<void(float)>(&vx::Foo::Set)>,    // one of several C++ overloads
//       vb::Overloads<"Add", vb::Form<&vx::Foo::AddFoo>, vb::Form<&vx::Foo::AddNumber>>,
//       vb::Operator<"__add", &vx::Foo::operator+>,
//       vb::Attribute<"x", &vx::Foo::x>,
//       vb::Static<"Make", &vx::Foo::Make>,
//       vb::StaticOverloads<"Random", vb::Form<&RandomIn>, vb::Form<&RandomBetween>>,
//       vb::StaticValue<"Zero", &vx::Foo::Zero>,
//       vb::Constant<"Corners", 4>>;
//   ... classes[] = {&FooClass::record, ...}
//
// Derived texts: the engine's qualified name ("vx::Foo::Scale", operators "vx::Foo::operator +",
// constructors "vx::Foo::Foo"), the Lua symbol ("Foo_Scale", "Foo___add", "new_Foo"), the object
// text from the member's constness ("vx::Foo const *" or "vx::Foo *"), parameter texts from
// TypeText, prototypes ("vx::Foo::Scale(float)") and candidate counts from the forms. Options of a
// member: Spell<I, "text"> for the interface's own spelling of C++ parameter I (the object is 0 for
// methods), Outs<I...> for output parameters (listed in prototypes only when spelled), Defaults<v...> for trailing default values, Owned
// or Unowned for a returned pointer; a form of an overload set may also give When<tests...> (the
// tests that select it) or Otherwise (it runs when no other form of its count is selected), and
// Listed<"(params)"> stands for a prototype the error lists but no call reaches. Operators are entered in ".fn" as well as the metatable;
// statics and static values also become module members "<Class>_<name>"; the destructor follows
// from the type (shared object, list, array, virtual, value) unless given with Destructor<f>.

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
	using First = std::tuple_element_t<0, std::tuple<Forms...>>;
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
	using type = typename DefaultForms<Name, Symbol, F, R, Opts, DefaultsOf<O...>,
	                                   std::make_index_sequence<Opts::defaults + 1>>::type;
};

template <class Tuple> struct ListOfTuple;
template <class... Forms> struct ListOfTuple<std::tuple<Forms...>> { using type = FormList<Forms...>; };
template <class... Tuples>
using JoinedForms = typename ListOfTuple<decltype(std::tuple_cat(std::declval<Tuples>()...))>::type;

// The Lua function of a list of forms: the wrapper itself when there is one, else a dispatcher.
template <FixedString Symbol, class List> struct Dispatcher {
	static_assert(List::size > 1 || List::First::count >= 0, "a listed prototype needs a form beside it");
	static constexpr OverloadSet<List::size> set{stored<Symbol>, List::candidates};
	// A single form needs neither prototypes nor tests: only overload sets compute them.
	static constexpr lua_CFunction function = [] {
		if constexpr (List::size == 1)
			return List::First::function;
		else
			return &Dispatch<set>;
	}();
};

// --- What each member adds to its class -----------------------------------------------------

struct Contribution {
	static constexpr std::array<MethodEntry, 0> methods{};
	static constexpr std::array<AttributeEntry, 0> attributes{};
	static constexpr std::array<MethodEntry, 0> metamethods{};
	static constexpr std::array<MethodEntry, 0> statics{};
	static constexpr std::array<AttributeEntry, 0> static_variables{};
	static constexpr std::array<ConstantRecord, 0> constants{};
	static constexpr lua_CFunction constructor = nullptr;
	static constexpr bool has_constructor = false;
	static constexpr void (*destructor)(void *) = nullptr;
	static constexpr bool has_destructor = false;
};

template <class T> constexpr auto ClassName() { return Bound<T>::qualified; }

// The text of a value an attribute or variable setter takes: a class by its pointer type.
template <class V> constexpr auto ValueText() {
	if constexpr (BoundClass<std::remove_cv_t<V>>)
		return Join<TypeText<std::remove_cv_t<V>>(), " *">();
	else
		return TypeText<std::remove_cv_t<V>>();
}
template <class T> constexpr auto LuaName() { return Bound<T>::lua_name; }

} // namespace declaration

// --- Members ---------------------------------------------------------------------------------

// An instance method (a member function, or a function or lambda taking the object first).
template <FixedString Name, auto F, class... O> struct Method {
	template <class T> struct For : declaration::Contribution {
		static constexpr auto qualified = Join<declaration::ClassName<T>(), "::", Name>();
		static constexpr auto symbol = Join<declaration::LuaName<T>(), "_", Name>();
		using List = typename declaration::ListOfTuple<
		    typename declaration::FormsOf<qualified, symbol, F, declaration::Role::Method, O...>::type>::type;
		static constexpr std::array<MethodEntry, 1> methods{
		    MethodEntry{stored<Name>, declaration::Dispatcher<symbol, List>::function}};
	};
};

// One form of an overload set; its options as for Method.
template <auto F, class... O> struct Form {};

template <class F, declaration::Role R, FixedString Qualified, FixedString Symbol> struct FormsFor;
template <auto F, class... O, declaration::Role R, FixedString Qualified, FixedString Symbol>
struct FormsFor<Form<F, O...>, R, Qualified, Symbol> {
	using type = typename declaration::FormsOf<Qualified, Symbol, F, R, O...>::type;
};

// A prototype the overload error lists although no Lua value can select it (an engine overload
// taking what the binding never hands out, such as a raw float pointer): Listed<"(float const *)">
// beside the forms, in its place in the list.
template <FixedString Parameters> struct Listed {};

namespace declaration {
template <FixedString Qualified, FixedString Parameters> struct ListedForm {
	static constexpr lua_CFunction function = nullptr;
	static constexpr int count = -1; // no call has it
	static constexpr const char *Text() { return stored<Join<Qualified, Parameters>()>; }
	static constexpr std::array<ArgTest, kMaxLuaArgs> kinds{};
	static constexpr const auto &Tests() { return kinds; }
	static constexpr bool fallback = false;
	static constexpr bool tested = false;
	static constexpr std::array<ArgTest, kMaxArgTests> given_tests{};
};
} // namespace declaration

template <FixedString Parameters, declaration::Role R, FixedString Qualified, FixedString Symbol>
struct FormsFor<Listed<Parameters>, R, Qualified, Symbol> {
	using type = std::tuple<declaration::ListedForm<Qualified, Parameters>>;
};

// Several C++ members under one Lua name, dispatched by count and then by the first argument
// that tells same-count forms apart (in the order given).
namespace declaration {
// The Lua function of a class's overload set, methods or statics.
template <class T, FixedString Name, Role R, class... Forms> struct ClassOverloads {
	static constexpr auto qualified = Join<ClassName<T>(), "::", Name>();
	static constexpr auto symbol = Join<LuaName<T>(), "_", Name>();
	using List = JoinedForms<typename FormsFor<Forms, R, qualified, symbol>::type...>;
	static constexpr std::array<MethodEntry, 1> entry{MethodEntry{stored<Name>, Dispatcher<symbol, List>::function}};
};
} // namespace declaration

// An overload set whose engine member has another name than its Lua one (an operator reached as a
// method): NamedOverloads<"l_or", "operator |=", forms...> reads "vx::Foo::operator |=" in its
// errors and "Foo_l_or" as its symbol.
template <FixedString Name, FixedString Member, class... Forms> struct NamedOverloads {
	template <class T> struct For : declaration::Contribution {
		static constexpr auto qualified = Join<declaration::ClassName<T>(), "::", Member>();
		static constexpr auto symbol = Join<declaration::LuaName<T>(), "_", Name>();
		using List =
		    declaration::JoinedForms<typename FormsFor<Forms, declaration::Role::Method, qualified, symbol>::type...>;
		static constexpr std::array<MethodEntry, 1> methods{
		    MethodEntry{stored<Name>, declaration::Dispatcher<symbol, List>::function}};
	};
};

template <FixedString Name, class... Forms> struct Overloads {
	template <class T> struct For : declaration::Contribution {
		using Set = declaration::ClassOverloads<T, Name, declaration::Role::Method, Forms...>;
		using List = typename Set::List;
		static constexpr auto methods = Set::entry;
	};
};

namespace declaration {
template <FixedString Op> constexpr auto OperatorSpelling() {
	if constexpr (Op.Equals("__add"))
		return FixedString("+");
	else if constexpr (Op.Equals("__sub") || Op.Equals("__unm"))
		return FixedString("-");
	else if constexpr (Op.Equals("__mul"))
		return FixedString("*");
	else if constexpr (Op.Equals("__div"))
		return FixedString("/");
	else if constexpr (Op.Equals("__mod"))
		return FixedString("%");
	else if constexpr (Op.Equals("__eq"))
		return FixedString("==");
	else if constexpr (Op.Equals("__lt"))
		return FixedString("<");
	else if constexpr (Op.Equals("__le"))
		return FixedString("<=");
	else if constexpr (Op.Equals("__call"))
		return FixedString("()");
	else if constexpr (Op.Equals("__getitem") || Op.Equals("__setitem"))
		return FixedString("[]");
	else
		static_assert(Op.Empty(), "no C++ operator for this metamethod");
}
} // namespace declaration

// An operator: the metamethod name ("__add"), and one member or several forms.
template <FixedString Op, class... Forms> struct Operators {
	template <class T> struct For : declaration::Contribution {
		static constexpr auto qualified =
		    Join<declaration::ClassName<T>(), "::operator ", declaration::OperatorSpelling<Op>()>();
		static constexpr auto symbol = Join<declaration::LuaName<T>(), "_", Op>();
		using List =
		    declaration::JoinedForms<typename FormsFor<Forms, declaration::Role::Method, qualified, symbol>::type...>;
		static constexpr lua_CFunction function = declaration::Dispatcher<symbol, List>::function;
		static constexpr std::array<MethodEntry, 1> methods{MethodEntry{stored<Op>, function}};
		static constexpr std::array<MethodEntry, 1> metamethods{MethodEntry{stored<Op>, function}};
	};
};
template <FixedString Op, auto F, class... O> using Operator = Operators<Op, Form<F, O...>>;

// A static member function: in the class table and as the module member "<Class>_<name>".
template <FixedString Name, auto F, class... O> struct Static {
	template <class T> struct For : declaration::Contribution {
		static constexpr auto qualified = Join<declaration::ClassName<T>(), "::", Name>();
		static constexpr auto symbol = Join<declaration::LuaName<T>(), "_", Name>();
		using List = typename declaration::ListOfTuple<
		    typename declaration::FormsOf<qualified, symbol, F, declaration::Role::Static, O...>::type>::type;
		static constexpr std::array<MethodEntry, 1> statics{
		    MethodEntry{stored<Name>, declaration::Dispatcher<symbol, List>::function}};
	};
};

// Several static member functions under one name, dispatched as Overloads.
template <FixedString Name, class... Forms> struct StaticOverloads {
	template <class T> struct For : declaration::Contribution {
		using Set = declaration::ClassOverloads<T, Name, declaration::Role::Static, Forms...>;
		using List = typename Set::List;
		static constexpr auto statics = Set::entry;
	};
};

// Constructors: the forms' argument lists, or Form<&factory, options...> for a form whose texts
// differ from the C++ declaration.
template <class... A> struct Args {};

namespace declaration {
template <class T, class A, FixedString Qualified, FixedString Symbol> struct ConstructForms;
template <class T, class... A, FixedString Qualified, FixedString Symbol>
struct ConstructForms<T, Args<A...>, Qualified, Symbol> {
	using type = std::tuple<FormFn<Qualified, Symbol, &Construct<T, A...>, Role::Constructor, Options<>>>;
};
// A factory returning a new object, with options (Spell for the interface's parameter texts,
// Defaults for its shorter forms, When or Otherwise for its choice).
template <class T, auto F, class... O, FixedString Qualified, FixedString Symbol>
struct ConstructForms<T, Form<F, O...>, Qualified, Symbol> {
	using type = typename FormsOf<Qualified, Symbol, F, Role::Constructor, O...>::type;
};
template <class T, FixedString Parameters, FixedString Qualified, FixedString Symbol>
struct ConstructForms<T, Listed<Parameters>, Qualified, Symbol> {
	using type = std::tuple<ListedForm<Qualified, Parameters>>;
};
} // namespace declaration

template <class... Lists> struct Constructors {
	template <class T> struct For : declaration::Contribution {
		static constexpr auto qualified =
		    Join<declaration::ClassName<T>(), "::", LastName<TemplateName<declaration::ClassName<T>()>()>()>();
		static constexpr auto symbol = Join<"new_", declaration::LuaName<T>()>();
		using List =
		    declaration::JoinedForms<typename declaration::ConstructForms<T, Lists, qualified, symbol>::type...>;
		static constexpr lua_CFunction constructor = declaration::Dispatcher<symbol, List>::function;
		static constexpr bool has_constructor = true;
	};
};
template <class... A> using Constructor = Constructors<Args<A...>>;

// A data member: read through its object (a member of a class type as a reference into it),
// written by copy unless the member is const or ReadOnly is given.
namespace declaration {
// The value text an attribute's options spell (Spell<1, "text">), else the derived one.
template <class V, class... O> struct AttributeValueText { static constexpr auto text = ValueText<V>(); };
template <class V, FixedString S, class... Rest> struct AttributeValueText<V, Spell<1, S>, Rest...> {
	static constexpr auto text = S;
};
template <class V, class F, class... Rest> struct AttributeValueText<V, F, Rest...> : AttributeValueText<V, Rest...> {};
} // namespace declaration

template <FixedString Name, auto Pointer, class... O> struct Attribute {
	template <class T> struct For : declaration::Contribution {
		using V = typename MemberTraits<std::remove_cvref_t<decltype(Pointer)>>::Value;
		static constexpr auto qualified = Join<declaration::ClassName<T>(), "::", Name>();
		static constexpr auto symbol = Join<declaration::LuaName<T>(), "_", Name>();
		static constexpr auto value_text = declaration::AttributeValueText<V, O...>::text;
		static constexpr Member<decltype(Pointer)> member{stored<qualified>, stored<symbol>, Pointer,
		                                                  stored<Join<declaration::ClassName<T>(), " *">()>,
		                                                  stored<value_text>};
		static constexpr bool writable = !std::is_const_v<V> && !(std::is_same_v<O, ReadOnly> || ...);
		static constexpr std::array<AttributeEntry, 1> attributes{
		    AttributeEntry{stored<Name>, &Getter<member>, writable ? &Setter<member> : nullptr}};
	};
};

namespace declaration {
// The getter and setter of a variable: a const one (or one not declared Writable) refuses writes.
template <class V, const auto &D, bool writable> constexpr AttributeEntry VariableEntry(const char *name) {
	if constexpr (writable && !std::is_const_v<V>)
		return {name, &VariableGetter<D>, &VariableSetter<D>};
	else
		return {name, &VariableGetter<D>, &SetImmutable};
}
} // namespace declaration

// A static variable of the class (an engine constant such as Vector3::Zero): in the class table
// and as the module member "<Class>_<name>". Read-only unless Writable is given.
template <FixedString Name, auto Address, class... O> struct StaticValue {
	template <class T> struct For : declaration::Contribution {
		using V = std::remove_pointer_t<decltype(Address)>;
		static constexpr auto qualified = Join<declaration::ClassName<T>(), "::", Name>();
		static constexpr auto symbol = Join<declaration::LuaName<T>(), "_", Name>();
		static constexpr Variable<V> variable{stored<qualified>, stored<symbol>, Address,
		                                      stored<declaration::ValueText<V>()>};
		static constexpr std::array<AttributeEntry, 1> static_variables{
		    declaration::VariableEntry<V, variable, (std::is_same_v<O, Writable> || ...)>(stored<Name>)};
	};
};

// An integer constant of the class table.
template <FixedString Name, long long Value> struct Constant {
	template <class T> struct For : declaration::Contribution {
		static constexpr std::array<ConstantRecord, 1> constants{IntegerConstant(stored<Name>, Value)};
	};
};

// --- The class record ------------------------------------------------------------------------

namespace declaration {
template <class T> constexpr void (*DefaultDestructor())(void *) {
	if constexpr (std::is_base_of_v<shared_object, T>)
		return &ReleaseSharedObject<T>;
	else if constexpr (!std::is_destructible_v<T>)
		return nullptr;
	else if constexpr (requires(T & list) { list.clear(true); })
		return &DeleteList<T>;
	else if constexpr (requires(T & array) { array.resize(0u); })
		return &DeleteArray<T>;
	else if constexpr (std::has_virtual_destructor_v<T>)
		return &DeleteVirtual<T>;
	else
		return &DeleteValue<T>;
}

template <class E, std::size_t... N> constexpr auto Concat(const std::array<E, N> &...parts) {
	std::array<E, (0 + ... + N)> result{};
	std::size_t at = 0;
	((std::copy(parts.begin(), parts.end(), result.begin() + at), at += N), ...);
	return result;
}

template <class M, class T> struct Of { using type = typename M::template For<T>; };
template <auto F, class T> struct Of<Destructor<F>, T> {
	struct type : Contribution {
		static constexpr void (*destructor)(void *) = F;
		static constexpr bool has_destructor = true;
	};
};
} // namespace declaration

// A family of members declared apart (in its own file) and listed in a Class as one entry:
// Class<Renderer, RendererLifecycle, RendererTextures> where each is a Family<...>.
template <class... Listed> struct Family {
	template <class T> struct For : declaration::Contribution {
		template <class M> using C = typename declaration::Of<M, T>::type;
		static constexpr auto methods = declaration::Concat(declaration::Contribution::methods, C<Listed>::methods...);
		static constexpr auto attributes =
		    declaration::Concat(declaration::Contribution::attributes, C<Listed>::attributes...);
		static constexpr auto metamethods =
		    declaration::Concat(declaration::Contribution::metamethods, C<Listed>::metamethods...);
		static constexpr auto statics = declaration::Concat(declaration::Contribution::statics, C<Listed>::statics...);
		static constexpr auto static_variables =
		    declaration::Concat(declaration::Contribution::static_variables, C<Listed>::static_variables...);
		static constexpr auto constants =
		    declaration::Concat(declaration::Contribution::constants, C<Listed>::constants...);
		static constexpr bool has_constructor = (false || ... || C<Listed>::has_constructor);
		static constexpr lua_CFunction constructor = [] {
			lua_CFunction found = nullptr;
			((found = C<Listed>::has_constructor ? C<Listed>::constructor : found), ...);
			return found;
		}();
		static constexpr bool has_destructor = (false || ... || C<Listed>::has_destructor);
		static constexpr void (*destructor)(void *) = [] {
			void (*found)(void *) = nullptr;
			((found = C<Listed>::has_destructor ? C<Listed>::destructor : found), ...);
			return found;
		}();
	};
};

// A class whose static table holds only its own constants, not copies of its bases' ones.
struct NoBaseConstants {
	template <class T> struct For : declaration::Contribution {};
};

template <class T, class... Members> struct Class {
	// The members joined as one family: the class is the family of all its lines.
	using All = typename Family<Members...>::template For<T>;

	static constexpr auto methods = All::methods;
	static constexpr auto attributes = All::attributes;
	static constexpr auto metamethods = All::metamethods;
	static constexpr auto statics = All::statics;
	static constexpr auto static_variables = All::static_variables;
	static constexpr auto constants = All::constants;
	static constexpr lua_CFunction constructor = All::constructor;
	static constexpr void (*destructor)(void *) = All::has_destructor ? All::destructor
	                                                                  : declaration::DefaultDestructor<T>();

	static inline ClassRecord record{
	    .name = stored<Bound<T>::lua_name>,
	    .qualified_name = stored<Bound<T>::lua_name>,
	    .type = TypeOf<T>(),
	    .constructor = constructor,
	    .destructor = destructor,
	    .methods = methods,
	    .attributes = attributes,
	    .statics = {.name = stored<Bound<T>::lua_name>,
	                .functions = statics,
	                .variables = static_variables,
	                .constants = constants},
	    .metamethods = metamethods,
	    .base_names = Bound<T>::base_names,
	    .copies_base_constants = !(std::is_same_v<Members, NoBaseConstants> || ...),
	};
};

// --- Namespace members -----------------------------------------------------------------------

// A function of a namespace, named by its qualified name ("vx::core::LoadPlugins"); the Lua name
// is the last part.
template <FixedString Qualified, auto F, class... O> struct Function {
	template <class T> struct For : declaration::Contribution {
		static constexpr auto name = LastName<Qualified>();
		using List = typename declaration::ListOfTuple<
		    typename declaration::FormsOf<Qualified, name, F, declaration::Role::Static, O...>::type>::type;
		static constexpr std::array<MethodEntry, 1> statics{
		    MethodEntry{stored<name>, declaration::Dispatcher<name, List>::function}};
	};
};

// Several functions under one name, as Overloads.
template <FixedString Qualified, class... Forms> struct FunctionOverloads {
	template <class T> struct For : declaration::Contribution {
		static constexpr auto name = LastName<Qualified>();
		using List =
		    declaration::JoinedForms<typename FormsFor<Forms, declaration::Role::Static, Qualified, name>::type...>;
		static constexpr std::array<MethodEntry, 1> statics{
		    MethodEntry{stored<name>, declaration::Dispatcher<name, List>::function}};
	};
};

// Several functions under a Lua name other than the engine's: NamedFunctionOverloads<"log_error",
// "vx::error", forms...> is the Lua function log_error whose prototypes read "vx::error(...)".
template <FixedString Name, FixedString Qualified, class... Forms> struct NamedFunctionOverloads {
	template <class T> struct For : declaration::Contribution {
		using List =
		    declaration::JoinedForms<typename FormsFor<Forms, declaration::Role::Static, Qualified, Name>::type...>;
		static constexpr std::array<MethodEntry, 1> statics{
		    MethodEntry{stored<Name>, declaration::Dispatcher<Name, List>::function}};
	};
};

// A variable of a namespace, read-only unless Writable is given (a const one always is).
template <FixedString Qualified, auto Address, class... O> struct NamespaceVariable {
	template <class T> struct For : declaration::Contribution {
		using V = std::remove_pointer_t<decltype(Address)>;
		static constexpr auto name = LastName<Qualified>();
		static constexpr Variable<V> variable{stored<Qualified>, stored<name>, Address,
		                                      stored<declaration::ValueText<V>()>};
		static constexpr std::array<AttributeEntry, 1> static_variables{
		    declaration::VariableEntry<V, variable, (std::is_same_v<O, Writable> || ...)>(stored<name>)};
	};
};

// The functions, variables and constants of a namespace, as spans for its NamespaceRecord.
template <class... Members> struct NamespaceMembers {
	template <class M> using C = typename declaration::Of<M, void>::type;
	static constexpr auto functions = declaration::Concat(declaration::Contribution::statics, C<Members>::statics...);
	static constexpr auto variables =
	    declaration::Concat(declaration::Contribution::static_variables, C<Members>::static_variables...);
	static constexpr auto constants =
	    declaration::Concat(declaration::Contribution::constants, C<Members>::constants...);
};

} // namespace vx::binding

#pragma once

// The members a declared class lists, and what each adds to its class record (class_declaration.h
// tells how a class is declared).

#include "binding/runtime/declaration_forms.h"

#include <array>
#include <cstddef>
#include <type_traits>

namespace vx::binding {

// --- What each member adds to its class -----------------------------------------------------

namespace declaration {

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

} // namespace vx::binding

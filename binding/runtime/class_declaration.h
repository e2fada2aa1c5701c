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
// A class with many members may list them in families declared apart, each in its own header, and
// name the families in the class like members (their lines join in the order listed):
//
//   using FooDrawing = vb::Family<vb::Method<"Draw", &vx::Foo::Draw>, vb::Method<"Clear", ...>>;
//   using FooClass = vb::Class<vx::Foo, vb::Constructors<vb::Args<>>, FooDrawing, FooLoading>;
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
// Declaration mistakes stop the build with a plain message: a Spell index past the callable's
// parameters or spelled twice, more Defaults than parameters after the object.
//
// The toolkit's files: declaration_forms.h holds the options of a member and the forms they make,
// declaration_members.h the members (Method, Overloads, Operators, Static, Constructors,
// Attribute, StaticValue, Constant) and what each adds, this file the class record made of them.

#include "binding/runtime/declaration_members.h"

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

// The functions, variables and constants of a namespace, as tables for its NamespaceRecord.
template <class... Members> struct NamespaceMembers {
	template <class M> using C = typename declaration::Of<M, void>::type;
	static constexpr auto function_entries =
	    declaration::Concat(declaration::Contribution::statics, C<Members>::statics...);
	static constexpr auto variable_entries =
	    declaration::Concat(declaration::Contribution::static_variables, C<Members>::static_variables...);
	static constexpr auto constant_entries =
	    declaration::Concat(declaration::Contribution::constants, C<Members>::constants...);
	static constexpr MethodTable functions = function_entries;
	static constexpr AttributeTable variables = variable_entries;
	static constexpr ConstantTable constants = constant_entries;
};

} // namespace vx::binding

/*
 * Builds the text of a C++ type as a constant expression. TypeText peels off one reference,
 * pointer or shared pointer layer per call, calls itself on what is left and joins the layer's
 * text to the result. BaseTypeText ends the recursion with a declared name, a bound class's
 * qualified name or a built-in spelling. A type with none of these stops the build, so a missing
 * name cannot reach an error message.
 */
#pragma once

// The text of a C++ type as the engine interface writes it, which the wrappers' kind errors show:
// "float", "int", "bool", "char const *", "vx::Vector3 const &", "vx::Node *". Bound classes
// spell their qualified name; enumerations and other named types declare theirs once:
//   template <> struct vx::binding::TypeName<vx::DocumentFormat> : Named<"vx::DocumentFormat"> {};

#include "binding/runtime/bound_type.h"
#include "binding/runtime/fixed_string.h"
#include "engine/foundation/shared_object.h"
#include "engine/foundation/string.h"

#include <type_traits>

namespace vx::binding {

// Without a name member NamedType is false, so a type that declares nothing falls through to the
// other spellings.
template <class T> struct TypeName {};
template <FixedString S> struct Named { static constexpr auto name = S; };

template <class T>
concept NamedType = requires {
	TypeName<T>::name;
};

template <class T>
concept NamedClass = requires {
	Bound<T>::qualified;
};

// The name of a type without cv-qualifiers, pointers or references.
template <class T> constexpr auto BaseTypeText() {
	// Declared names are tested first, so a specialisation wins over a bound class's name and over
	// the built-in spellings.
	if constexpr (NamedType<T>)
		return TypeName<T>::name;
	else if constexpr (NamedClass<T>)
		return Bound<T>::qualified;
	else if constexpr (std::is_same_v<T, bool>)
		return FixedString("bool");
	else if constexpr (std::is_same_v<T, char>)
		return FixedString("char");
	else if constexpr (std::is_same_v<T, signed char>)
		return FixedString("signed char");
	else if constexpr (std::is_same_v<T, unsigned char>)
		return FixedString("unsigned char");
	else if constexpr (std::is_same_v<T, short>)
		return FixedString("short");
	else if constexpr (std::is_same_v<T, unsigned short>)
		return FixedString("unsigned short");
	else if constexpr (std::is_same_v<T, int>)
		return FixedString("int");
	else if constexpr (std::is_same_v<T, unsigned int>)
		return FixedString("unsigned int");
	else if constexpr (std::is_same_v<T, long>)
		return FixedString("long");
	else if constexpr (std::is_same_v<T, unsigned long>)
		return FixedString("unsigned long");
	else if constexpr (std::is_same_v<T, long long>)
		return FixedString("long long");
	else if constexpr (std::is_same_v<T, unsigned long long>)
		return FixedString("unsigned long long");
	else if constexpr (std::is_same_v<T, float>)
		return FixedString("float");
	else if constexpr (std::is_same_v<T, double>)
		return FixedString("double");
	else if constexpr (std::is_void_v<T>)
		return FixedString("void");
	else if constexpr (std::is_same_v<T, vx::string>)
		return FixedString("vx::string");
	else
		static_assert(sizeof(T) == 0, "no type text: declare TypeName<T> or spell the parameter");
}

template <class T>
concept SharedPointer = requires {
	typename T::element_type;
}
&&std::is_same_v<T, vx::shared_ptr<typename T::element_type>>;

template <class T> constexpr auto TypeText() {
	if constexpr (std::is_reference_v<T>) {
		using R = std::remove_reference_t<T>;
		// The const is taken off before recursing, because SharedPointer compares exact types and
		// would not match a const shared pointer. Layers come off from the outside: char const *
		// const & recurses on char const *, then on char.
		if constexpr (std::is_const_v<R>)
			return Join<TypeText<std::remove_const_t<R>>(), " const &">();
		else
			return Join<TypeText<R>(), " &">();
	} else if constexpr (std::is_pointer_v<T>) {
		using R = std::remove_pointer_t<T>;
		if constexpr (std::is_const_v<R>)
			return Join<TypeText<std::remove_const_t<R>>(), " const *">();
		else
			return Join<TypeText<R>(), " *">();
	} else if constexpr (SharedPointer<T>) {
		return Join<"vx::shared_ptr< ", TypeText<typename T::element_type>(), " >">();
	} else {
		// A const on the value itself is dropped here: const int gives "int".
		return BaseTypeText<std::remove_cv_t<T>>();
	}
}

} // namespace vx::binding

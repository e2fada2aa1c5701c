#pragma once

// The bound type of a C++ class: declared once per class, it carries the type record (mangled and
// display names) and the cast entries to every ancestor, which the module links when it opens.
//
//   template <> struct vx::binding::Bound<vx::Foo> : BoundType<vx::Foo, "_p_vx__Foo", "vx::Foo *"> {};
//   template <> struct vx::binding::Bound<vx::Bar> : BoundType<vx::Bar, "_p_vx__Bar", "vx::Bar *", vx::Foo> {};

#include "binding/runtime/fixed_string.h"
#include "binding/runtime/type_info.h"

#include <array>
#include <cstddef>
#include <span>
#include <type_traits>

namespace vx::binding {

template <class... T> struct TypeList { static constexpr std::size_t size = sizeof...(T); };

template <class... Lists> struct Concat;
template <> struct Concat<> { using type = TypeList<>; };
template <class... A> struct Concat<TypeList<A...>> { using type = TypeList<A...>; };
template <class... A, class... B, class... Rest> struct Concat<TypeList<A...>, TypeList<B...>, Rest...> {
	using type = typename Concat<TypeList<A..., B...>, Rest...>::type;
};

template <class T> using Bare = std::remove_cvref_t<T>;

// Specialised for every bound class (see above); the primary template means "not bound".
template <class T> struct Bound {};

template <class T>
concept BoundClass = requires {
	Bound<std::remove_cv_t<T>>::info;
};

template <class T> constexpr TypeInfo *TypeOf() { return &Bound<std::remove_cv_t<T>>::info; }

// Every ancestor of the given bases, nearest first (a shared ancestor may appear twice; the module
// keeps one entry per source type).
template <class... Bases> struct AncestorsOf {
	using type = typename Concat<TypeList<Bases...>, typename Bound<Bases>::ancestors...>::type;
};

template <class Derived, class Ancestor> void *Upcast(void *pointer, int *) {
	return static_cast<Ancestor *>(static_cast<Derived *>(pointer));
}

template <class Self, FixedString Mangled, FixedString Display, class... Bases> struct BoundType {
	using ancestors = typename AncestorsOf<Bases...>::type;
	static constexpr const char *mangled_name = Mangled.text;
	// The bases' type names, for the class record.
	static constexpr std::array<const char *, sizeof...(Bases)> base_names = {Bound<Bases>::mangled_name...};

private:
	template <class... A> static constexpr auto MakeUpcasts(TypeList<A...>) {
		return std::array<UpcastEntry, sizeof...(A)>{
		    UpcastEntry{&Bound<A>::info, CastInfo{&BoundType::info, &Upcast<Self, A>, nullptr,
		                                          std::is_pointer_interconvertible_base_of_v<A, Self>}}...};
	}

public:
	static inline std::array<UpcastEntry, ancestors::size> upcasts = MakeUpcasts(ancestors{});
	static inline TypeInfo info{Mangled.text, Display.text, std::span<UpcastEntry>(upcasts)};
};

// The bound type of a class from its two names: the engine's qualified name ("vx::Vector3") and
// the Lua name ("Vector3"). The type record's names follow from the first ("_p_vx__Vector3",
// "vx::Vector3 *"); every text of the class's wrappers follows from both.
//   template <> struct vx::binding::Bound<vx::Foo> : BoundAs<vx::Foo, "vx::Foo", "Foo"> {};
template <class Self, FixedString Qualified, FixedString LuaName, class... Bases>
struct BoundAs : BoundType<Self, MangledPointerName<Qualified>(), Join<Qualified, " *">(), Bases...> {
	static constexpr auto qualified = Qualified;
	static constexpr auto lua_name = LuaName;
};

// The bound type of one instance of a class template, whose type record the interface names by
// both spellings ("vx::Vector2 *|vx::tVector2< float > *"); the qualified name is the template's
// ("vx::tVector2< float >"), which every wrapper text shows.
template <class Self, FixedString Qualified, FixedString LuaName, FixedString Display, class... Bases>
struct BoundInstance : BoundType<Self, MangledPointerName<Qualified>(), Display, Bases...> {
	static constexpr auto qualified = Qualified;
	static constexpr auto lua_name = LuaName;
};

// A type record without a class (for pointer types of plain values and the like).
template <FixedString Mangled, FixedString Display> struct PlainType {
	static inline TypeInfo info{Mangled.text, Display.text};
};

} // namespace vx::binding

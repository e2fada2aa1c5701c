#pragma once

#include "engine/foundation/string.h"

#include <concepts>

namespace vx {

class shared_object;
class Type;

// The type of a value that carries nothing (Lua's nil). One byte; copying it copies nothing.
struct TypeNone {};

// Carries an engine type to ReflectedTypeName. Each reflected engine type names itself with an
// overload found by argument-dependent lookup, declared in the type's own namespace:
//   constexpr const char *ReflectedTypeName(vx::TypeTag<Color>) { return "vx::Color"; }
// Registrations and TypeOf take a type's registered name from there.
template <typename T> struct TypeTag {};

constexpr const char *ReflectedTypeName(TypeTag<bool>) { return "bool"; }
constexpr const char *ReflectedTypeName(TypeTag<char>) { return "char"; }
constexpr const char *ReflectedTypeName(TypeTag<short>) { return "short"; }
constexpr const char *ReflectedTypeName(TypeTag<int>) { return "int"; }
constexpr const char *ReflectedTypeName(TypeTag<unsigned char>) { return "unsigned char"; }
constexpr const char *ReflectedTypeName(TypeTag<unsigned short>) { return "unsigned short"; }
constexpr const char *ReflectedTypeName(TypeTag<unsigned int>) { return "unsigned int"; }
constexpr const char *ReflectedTypeName(TypeTag<float>) { return "float"; }
constexpr const char *ReflectedTypeName(TypeTag<string>) { return "vx::string"; }
constexpr const char *ReflectedTypeName(TypeTag<TypeNone>) { return "none"; }
constexpr const char *ReflectedTypeName(TypeTag<shared_object>) { return "vx::shared_object"; }

template <typename T>
concept ReflectedType = requires {
	{ ReflectedTypeName(TypeTag<T>{}) } -> std::convertible_to<const char *>;
};

// The registered name of an engine type.
template <typename T> const char *TypeNameOf() {
	static_assert(ReflectedType<T>, "no ReflectedTypeName(vx::TypeTag<T>) overload names this type");
	return ReflectedTypeName(TypeTag<T>{});
}

// The type of an engine type in the process registry, looked up once by its registered name and
// kept (created empty when no registration has filled it yet; the pointer never changes).
template <typename T> const Type *TypeOf();

} // namespace vx

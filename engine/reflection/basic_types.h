#pragma once

#include "engine/foundation/array.h"
#include "engine/reflection/type_name.h"

namespace vx {

class TypeRegistry;

constexpr const char *ReflectedTypeName(TypeTag<array<bool>>) { return "vx::array<bool>"; }
// The array of "char" has no name built from its element.
constexpr const char *ReflectedTypeName(TypeTag<ByteArray>) { return "vx::ByteArray"; }
constexpr const char *ReflectedTypeName(TypeTag<array<short>>) { return "vx::array<short>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<int>>) { return "vx::array<int>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<unsigned char>>) { return "vx::array<unsigned char>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<unsigned short>>) { return "vx::array<unsigned short>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<unsigned int>>) { return "vx::array<unsigned int>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<float>>) { return "vx::array<float>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<string>>) { return "vx::array<vx::string>"; }

// The numbers, "bool", "vx::string" and "none": the first registration start-up runs.
void RegisterBasicTypes(TypeRegistry &registry);
// The arrays of the basic types, run right after the basic types.
void RegisterBasicArrayTypes(TypeRegistry &registry);

} // namespace vx

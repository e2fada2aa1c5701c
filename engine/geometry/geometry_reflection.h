#pragma once

#include "engine/foundation/array.h"
#include "engine/foundation/array_list.h"
#include "engine/geometry/core_material.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/geometry_types.h"
#include "engine/reflection/type_name.h"

namespace vx {
class TypeRegistry;
}

namespace vx::core {

constexpr const char *ReflectedTypeName(TypeTag<TangentFrame>) { return "vx::core::TangentFrame"; }
constexpr const char *ReflectedTypeName(TypeTag<Polygon>) { return "vx::core::Polygon"; }
constexpr const char *ReflectedTypeName(TypeTag<GeometrySkin>) { return "vx::core::GeometrySkin"; }
constexpr const char *ReflectedTypeName(TypeTag<Geometry>) { return "vx::core::Geometry"; }
constexpr const char *ReflectedTypeName(TypeTag<sGeometry>) { return "vx::core::sGeometry"; }
constexpr const char *ReflectedTypeName(TypeTag<Material>) { return "vx::core::Material"; }

// Declares the core geometry and material types, the picture and the shader value types, in
// that order, with their fields, defaults, container interfaces and accessors.
void RegisterGeometryTypes(TypeRegistry &registry);
// Hands whole geometries and materials to their document serializers.
void RegisterGeometrySerializers(TypeRegistry &registry);

} // namespace vx::core

namespace vx {

constexpr const char *ReflectedTypeName(TypeTag<array<core::TangentFrame>>) {
	return "vx::array<vx::core::TangentFrame>";
}
constexpr const char *ReflectedTypeName(TypeTag<array<core::Polygon>>) { return "vx::array<vx::core::Polygon>"; }
constexpr const char *ReflectedTypeName(TypeTag<array<core::GeometrySkin>>) {
	return "vx::array<vx::core::GeometrySkin>";
}
constexpr const char *ReflectedTypeName(TypeTag<array_list<core::UVSet>>) { return "vx::array_list<vx::core::UVSet>"; }

} // namespace vx

#pragma once

// The Plus members of resources: loading materials and geometries through the render system's
// caches and turning core geometries into render geometries (one group of the class's method
// table), then the clock and the generated primitives (another, further down). The shorter Lua
// forms of a generator pass the engine's defaults for what they leave out.

#include "binding/geometry/geometry_types.h"
#include "binding/plus/plus_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"

namespace vx::binding::plus_resources {

inline constexpr const char *kNoText = nullptr;

// The heights of a heightmap: a table of numbers (a non-number entry reads as 0), read after every
// other argument has passed its test; anything else raises "Expected a table of float, got ...".
struct Heights : array<float> {
	using table_or_value_argument = void;
	static bool read(lua_State *L, int idx, Heights &heights) { return ReadTableFloat(L, idx, heights); }
	static constexpr const char *text = "vx::array< float > const &";
};

inline core::Geometry *CreateGeometryFromHeightmap(
    Plus &plus, int width, int height, Heights heights, float scale, const char *material, const char *name) {
	return plus.CreateGeometryFromHeightmap(width, height, heights, scale, material, name);
}

} // namespace vx::binding::plus_resources

template <> struct vx::binding::TypeName<vx::binding::plus_resources::Heights> : Named<"vx::array< float > const &"> {};

namespace vx::binding {

// CreateGeometry hands its result on counted, so the box takes its reference before the
// temporary one drops: a geometry made outside the cache may have no other holder.
using PlusResources = Family<Method<"LoadMaterial", &Plus::LoadMaterial>,
                             Method<"LoadGeometry", &Plus::LoadGeometry>,
                             Method<"CreateGeometry", &Plus::CreateGeometry, Defaults<true>>>;

using PlusPrimitives = Family<
    Method<"GetClock", &Plus::GetClock>,
    Method<"CreateCapsule",
           &Plus::CreateCapsule,
           Defaults<0.5f, 2.f, 6, 16, plus_resources::kNoText, plus_resources::kNoText>>,
    Method<"CreateCone", &Plus::CreateCone, Defaults<0.5f, 1.f, 16, plus_resources::kNoText, plus_resources::kNoText>>,
    Method<"CreateCube", &Plus::CreateCube, Defaults<1.f, 1.f, 1.f, plus_resources::kNoText, plus_resources::kNoText>>,
    Method<"CreateCylinder",
           &Plus::CreateCylinder,
           Defaults<0.5f, 1.f, 16, plus_resources::kNoText, plus_resources::kNoText>>,
    Method<"CreatePlane", &Plus::CreatePlane, Defaults<1.f, 1.f, 1, plus_resources::kNoText, plus_resources::kNoText>>,
    Method<"CreateSphere",
           &Plus::CreateSphere,
           Defaults<0.5f, 6, 16, plus_resources::kNoText, plus_resources::kNoText>>,
    Method<"CreateGeometryFromHeightmap",
           &plus_resources::CreateGeometryFromHeightmap,
           Defaults<1.f, plus_resources::kNoText, plus_resources::kNoText>>>;

} // namespace vx::binding

#pragma once

// The bound types of the geometry area: editable meshes, iso-surfaces, plain lists of mesh
// pointers, and material documents with their named values.

#include "binding/document/document_types.h"
#include "binding/foundation/foundation_types.h"
#include "binding/foundation/future_types.h"
#include "binding/math/math_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "engine/document/document_format.h"
#include "engine/foundation/array.h"
#include "engine/foundation/binary_blob.h"
#include "engine/geometry/core_material.h"
#include "engine/geometry/geometry.h"
#include "engine/geometry/iso_surface.h"

#include <lua.hpp>

template <>
struct vx::binding::Bound<vx::core::Geometry>
    : BoundAs<vx::core::Geometry, "vx::core::Geometry", "CoreGeometry", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::core::IsoSurface>
    : BoundAs<vx::core::IsoSurface, "vx::core::IsoSurface", "IsoSurface", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::array<vx::core::Geometry *>>
    : BoundAs<vx::array<vx::core::Geometry *>, "vx::array< vx::core::Geometry * >", "GeometryArray"> {};

namespace vx::binding {

// A script's MaterialValue: a value of its own (constructed from Lua), or the value at a position of
// a material's list, looked up on each use.
struct MaterialValueRef {
	shared_ptr<core::Material> owner;
	uint32_t index = 0;
	core::MaterialValue own;
};

} // namespace vx::binding

template <>
struct vx::binding::Bound<vx::core::Material>
    : BoundAs<vx::core::Material, "vx::core::Material", "CoreMaterial", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::binding::MaterialValueRef>
    : BoundAs<vx::binding::MaterialValueRef, "vx::core::MaterialValue", "MaterialValue"> {};

namespace vx::binding {

extern ClassRecord &core_material_class;
extern ClassRecord &material_value_class;
// Raises, without a position, "SWIG_ValueError:Invalid BinaryBlob size: ..." with the blob's size,
// the three sizes and their exact product.
[[noreturn]] void RaiseBlobSize(lua_State *L, const BinaryBlob &blob, uint64_t a, uint64_t b, uint64_t c);
// Raises that error unless the blob holds the floats of a field of w x h x d cubes.
void CheckField(lua_State *L, const BinaryBlob &field, uint32_t w, uint32_t h, uint32_t d);

extern ClassRecord &core_geometry_class;
extern ClassRecord &iso_surface_class;
extern ClassRecord &geometry_array_class;

} // namespace vx::binding

// Shader values: a script's own, and those of a core material's values.
#include "engine/renderer/shader_language/shader_value.h"

template <>
struct vx::binding::Bound<vx::core::ShaderValue>
    : BoundAs<vx::core::ShaderValue, "vx::core::ShaderValue", "ShaderValue"> {};

namespace vx::binding {

// The shader value of a value held in a core material's list: the material and the value's
// position, looked up each time a ShaderValue member uses it, so that a list that grew (and moved)
// meanwhile is never read through a stale address. Once the position is gone the members refuse
// it as an argument of the wrong class.
struct MaterialShaderValue {
	shared_ptr<core::Material> owner;
	uint32_t index = 0;
};
extern ClassRecord &material_shader_value_class;

// The value at the handle's position, or null when its material no longer has one there.
template <> void *Upcast<MaterialShaderValue, core::ShaderValue>(void *handle, int *);

} // namespace vx::binding

template <>
struct vx::binding::Bound<vx::binding::MaterialShaderValue> : BoundAs<vx::binding::MaterialShaderValue,
                                                                      "vx::core::MaterialShaderValue",
                                                                      "MaterialShaderValue",
                                                                      vx::core::ShaderValue> {};

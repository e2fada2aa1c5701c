/*
 * Ties engine render types to the binding runtime at compile time. A Bound specialization gives a
 * type its C++ type text, its Lua class name and, where one is passed, a base type, while a
 * TypeName specialization gives a text alone. The ClassRecord references let other units use a
 * class without seeing its member list, which stays in a source file. A specialization has to be
 * declared before the first use that would instantiate the template for that type, so wrappers
 * taking or giving these types include this header first. The one parameter reader here, for
 * NoLightSystem, accepts nil alone.
 */
#pragma once

// The bound types of the render system that other areas' wrappers take or give.

#include "binding/document/document_types.h"
#include "binding/foundation/foundation_types.h"
#include "binding/geometry/geometry_types.h"
#include "binding/math/math_types.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/type_text.h"
#include "engine/document/document_format.h"
#include "engine/foundation/array_list.h"
#include "engine/foundation/future.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_system.h"
#include "engine/render_system/render_system_async.h"
#include "engine/render_system/simple_graphic_engine.h"
#include "engine/render_system/surface_shader.h"
#include "engine/render_system/view_state.h"

template <>
struct vx::binding::Bound<vx::render::RenderSystem>
    : BoundAs<vx::render::RenderSystem, "vx::render::RenderSystem", "RenderSystem", vx::shared_object> {};
template <>
struct vx::binding::Bound<vx::render::RenderSystemAsync>
    : BoundAs<vx::render::RenderSystemAsync, "vx::render::RenderSystemAsync", "RenderSystemAsync", vx::shared_object> {
};
// The last text holds two spellings of the same pointer type, separated by a bar, one with the
// word enum and one without. The class name FutureRenderSystemTechnique does not follow from the
// C++ type, so it is written out here.
template <>
struct vx::binding::Bound<vx::future<vx::render::RenderSystem::RenderTechnique>>
    : BoundInstance<vx::future<vx::render::RenderSystem::RenderTechnique>,
                    "vx::future< vx::render::RenderSystem::RenderTechnique >",
                    "FutureRenderSystemTechnique",
                    "vx::future< vx::render::RenderSystem::RenderTechnique > *|"
                    "vx::future< enum vx::render::RenderSystem::RenderTechnique > *"> {};
// The fourth argument makes gpu::Resource the base, as it does for Geometry and Material, so the
// methods bound on GpuResource, such as IsReady, belong to these classes too.
template <>
struct vx::binding::Bound<vx::render::SurfaceShader>
    : BoundAs<vx::render::SurfaceShader, "vx::render::SurfaceShader", "SurfaceShader", vx::gpu::Resource> {};
template <>
struct vx::binding::Bound<vx::render::Geometry>
    : BoundAs<vx::render::Geometry, "vx::render::Geometry", "RenderGeometry", vx::gpu::Resource> {};
// No base is passed here, unlike the resource types above, so the class has only the members its
// own record lists.
template <>
struct vx::binding::Bound<vx::render::ViewState>
    : BoundAs<vx::render::ViewState, "vx::render::ViewState", "ViewState"> {};
template <>
struct vx::binding::Bound<vx::shared_array_list<vx::render::Geometry *>>
    : BoundAs<vx::shared_array_list<vx::render::Geometry *>,
              "vx::shared_array_list< vx::render::Geometry * >",
              "RenderGeometryList"> {};
template <>
struct vx::binding::Bound<vx::shared_array_list<vx::render::SurfaceShader *>>
    : BoundAs<vx::shared_array_list<vx::render::SurfaceShader *>,
              "vx::shared_array_list< vx::render::SurfaceShader * >",
              "SurfaceShaderList"> {};

// Eye and RenderTechnique get a type text but no Bound, and so no Lua class name of their own.
template <> struct vx::binding::TypeName<vx::render::Eye> : Named<"vx::render::Eye"> {};
template <>
struct vx::binding::TypeName<vx::render::RenderSystem::RenderTechnique>
    : Named<"vx::render::RenderSystem::RenderTechnique"> {};

namespace vx::binding {

// These are references to records defined in source files. The future's record, for instance, is
// the one of FutureClass<RenderTechnique>, bound to this name in render_technique_future.cpp.
extern ClassRecord &render_system_class;
extern ClassRecord &render_technique_future_class;
extern ClassRecord &render_system_async_class;

} // namespace vx::binding

// Render materials, which the geometry area's functions fill and take.
#include "engine/render_system/render_material.h"

template <>
struct vx::binding::Bound<vx::render::Material>
    : BoundAs<vx::render::Material, "vx::render::Material", "RenderMaterial", vx::gpu::Resource> {};

namespace vx::binding {

extern ClassRecord &render_material_class;
extern ClassRecord &surface_shader_class;
extern ClassRecord &render_geometry_class;
extern ClassRecord &view_state_class;
extern ClassRecord &shader_value_class;
extern ClassRecord &render_geometry_list_class;
extern ClassRecord &surface_shader_list_class;

} // namespace vx::binding

// Scripts know the engine by this type, although the objects their constructor makes are of a
// class derived from it in simple_graphic_engine.cpp.
template <>
struct vx::binding::Bound<vx::render::SimpleGraphicEngine>
    : BoundAs<vx::render::SimpleGraphicEngine, "vx::render::SimpleGraphicEngine", "SimpleGraphicEngine"> {};
template <> struct vx::binding::TypeName<vx::render::BlendMode> : Named<"vx::render::BlendMode"> {};

namespace vx::binding {

extern ClassRecord &simple_graphic_engine_class;
// The debug-shape functions and blend-mode constants of the module.
extern const NamespaceRecord debug_shape_functions;

} // namespace vx::binding

// Render materials by list, the renderables a frame draws and the pass a draw belongs to.
#include "binding/runtime/parameters.h"
#include "engine/render_system/render_pass.h"

template <>
struct vx::binding::Bound<vx::shared_array_list<vx::render::Material *>>
    : BoundAs<vx::shared_array_list<vx::render::Material *>,
              "vx::shared_array_list< vx::render::Material * >",
              "RenderMaterialList"> {};
// The type text is the single name vx::render::IRenderableList, not the spelled-out template that
// the other lists use. Code that compares type texts has to expect this form.
template <>
struct vx::binding::Bound<vx::shared_array_list<vx::render::IRenderable *>>
    : BoundAs<vx::shared_array_list<vx::render::IRenderable *>, "vx::render::IRenderableList", "RenderableList"> {};
template <>
struct vx::binding::Bound<vx::render::RenderPass>
    : BoundAs<vx::render::RenderPass, "vx::render::RenderPass", "RenderPass"> {};

namespace vx::binding {

using RenderableList = shared_array_list<render::IRenderable *>;

// The light system of a frame. No script object is one: only nil passes, any box is refused as
// the wrong class.
struct NoLightSystem {};
// Being an inline variable, this is one object for the whole program, so the address that Wanted
// returns is the same in every unit that includes the header.
inline PlainType<"_p_vx__core__LightSystem", "vx::core::LightSystem *"> light_system_type;
// Gives the placeholder the text of the engine's pointer type, so a signature built from it reads
// vx::core::LightSystem * and not NoLightSystem.
template <> struct TypeName<NoLightSystem> : Named<"vx::core::LightSystem *"> {};
template <class P>
requires std::is_same_v<Bare<P>, NoLightSystem>
struct Param<P> : ReaderDefaults {
	using Storage = NoLightSystem;
	// The loose first test: nil and any userdata, full or light, pass. A number or string fails
	// here, and so does an absent argument, since lua_isnil is false for a missing one.
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_isuserdata(L, idx) || lua_isnil(L, idx); }
	// The strict second test, which decides between what Kind let through: nil gives true, a box
	// of whatever class gives false. The storage is left untouched, as NoLightSystem has nothing
	// to fill.
	static bool Convert(lua_State *L, int idx, Storage &) { return lua_isnil(L, idx); }
	static Storage &Get(Storage &s) { return s; }
	static const TypeInfo *Wanted() { return &light_system_type.info; }
};

extern ClassRecord &render_material_list_class;
extern ClassRecord &renderable_list_class;
extern ClassRecord &render_pass_class;
// RenderGeometry's module functions: conversion from core geometry and saving.
extern const NamespaceRecord render_geometry_functions;
// SaveRenderMaterial.
extern const NamespaceRecord render_material_functions;

} // namespace vx::binding

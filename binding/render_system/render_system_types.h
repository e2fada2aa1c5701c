#pragma once

// The bound types of the render system that other areas' wrappers take or give.

#include "binding/foundation/foundation_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "engine/foundation/future.h"
#include "engine/render_system/render_system.h"
#include "engine/render_system/render_system_async.h"

template <> struct vx::binding::Bound<vx::render::RenderSystem>
    : BoundAs<vx::render::RenderSystem, "vx::render::RenderSystem", "RenderSystem", vx::shared_object> {};
template <> struct vx::binding::Bound<vx::render::RenderSystemAsync>
    : BoundAs<vx::render::RenderSystemAsync, "vx::render::RenderSystemAsync", "RenderSystemAsync", vx::shared_object> {};
template <> struct vx::binding::Bound<vx::future<vx::render::RenderSystem::RenderTechnique>>
    : BoundInstance<vx::future<vx::render::RenderSystem::RenderTechnique>,
                    "vx::future< vx::render::RenderSystem::RenderTechnique >", "FutureRenderSystemTechnique",
                    "vx::future< vx::render::RenderSystem::RenderTechnique > *|"
                    "vx::future< enum vx::render::RenderSystem::RenderTechnique > *"> {};

namespace vx::binding {

extern ClassRecord& render_system_class;
extern ClassRecord& render_technique_future_class;
extern ClassRecord& render_system_async_class;

} // namespace vx::binding

// Render geometries and materials, which the geometry area's functions fill and take.
#include "binding/renderer/renderer_types.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"

template <> struct vx::binding::Bound<vx::render::Geometry>
    : BoundAs<vx::render::Geometry, "vx::render::Geometry", "RenderGeometry", vx::gpu::Resource> {};
template <> struct vx::binding::Bound<vx::render::Material>
    : BoundAs<vx::render::Material, "vx::render::Material", "RenderMaterial", vx::gpu::Resource> {};

namespace vx::binding {

extern ClassRecord& render_material_class;

} // namespace vx::binding

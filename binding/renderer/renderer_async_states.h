/*
 * Builds the list of members through which a script sets drawing state on the asynchronous front
 * and draws with it. The state setters come from a template that takes the front as its parameter,
 * while the getters, the sources and the draw call are bound straight to the front's own methods.
 * Only the clipping plane passes through a function written here. A draw call may leave out its
 * last two arguments, which then mean unsigned short indices and triangles.
 */
#pragma once

// The GpuRendererAsync members that set render states, clipping, the viewport and the matrices,
// set the vertex and index sources and draw; its getters answer with futures.

#include "binding/math/math_future_types.h"
#include "binding/renderer/renderer_states.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding::renderer_async_states {

using A = gpu::RendererAsync;

// The binding reads a function's arguments by its parameter types, so this wrapper is what makes
// both the point and the normal arrive as Corner values.
inline void SetClippingPlane(A &front, renderer_states::Corner point, renderer_states::Corner normal) {
	front.SetClippingPlane(point, normal);
}

} // namespace vx::binding::renderer_async_states

namespace vx::binding {

using GpuRendererAsyncStates =
    Family<RendererStateSetters<gpu::RendererAsync>,
           Method<"SetClippingPlane", &renderer_async_states::SetClippingPlane>,
           Method<"ClearClippingPlane", &gpu::RendererAsync::ClearClippingPlane>,
           Method<"GetClippingRect", &gpu::RendererAsync::GetClippingRect>,
           Method<"GetViewport", &gpu::RendererAsync::GetViewport>,
           // It reads the renderer only.
           Method<"GetAspectRatio", &gpu::RendererAsync::GetAspectRatio, Spell<0, "vx::gpu::RendererAsync const *">>,
           Method<"GetViewMatrix", &gpu::RendererAsync::GetViewMatrix>,
           Method<"GetInverseViewMatrix", &gpu::RendererAsync::GetInverseViewMatrix>,
           Method<"GetWorldMatrix", &gpu::RendererAsync::GetWorldMatrix>,
           Method<"GetInverseWorldMatrix", &gpu::RendererAsync::GetInverseWorldMatrix>,
           Method<"GetProjectionMatrix", &gpu::RendererAsync::GetProjectionMatrix>,
           Method<"SetIndexSource", &gpu::RendererAsync::SetIndexSource>,
           Method<"SetVertexSource", &gpu::RendererAsync::SetVertexSource>,
           Method<"DrawBuffers",
                  &gpu::RendererAsync::DrawBuffers,
                  Spell<1, "uint">,
                  Spell<4, "vx::gpu::VertexLayout &">,
                  Defaults<gpu::ValueUShort, gpu::PrimitiveTriangle>>>;

} // namespace vx::binding

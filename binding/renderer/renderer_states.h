/*
 * Assembles compile-time lists of script methods, each entry pairing a Lua name with the function
 * that answers it. Most entries point straight at a member of the renderer; the small functions in
 * renderer_states stand in where an argument or result needs another type than the member has.
 * RendererStateSetters is a template over the front's class, and GpuRendererStates nests its
 * gpu::Renderer instance, then adds entries written for that class alone.
 */
#pragma once

// The GpuRenderer members that set render states, clipping, the viewport and the matrices, clear
// the frame, draw quads and show frames. Getters hand out copies, never views of the renderer.
// What both fronts (the renderer and its asynchronous front) set alike is written once.

#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding::renderer_states {

using R = gpu::Renderer;
using Corner = Vector3ArgOf<"vx::Vector3 const &">;

// The wrapper lets the color arrive as a ColorArgOf. The two Defaults of its entry belong to the
// last two parameters, so a script that passes only a color clears with depth 1.0 and ClearAll;
// the color itself has no default.
template <class Front> void Clear(Front &renderer, ColorArgOf<"vx::Color"> color, float depth, R::ClearFunction flags) {
	renderer.Clear(color, depth, flags);
}

// Spell counts the script's arguments from 1 and leaves the renderer out: corners a to d are 1 to
// 4, so uv_a to uv_d are the 5 to 8 spelled in the Quad entry. A parameter added before them
// shifts those numbers.
inline void Quad(R &renderer,
                 Corner a,
                 Corner b,
                 Corner c,
                 Corner d,
                 const Vector2 &uv_a,
                 const Vector2 &uv_b,
                 const Vector2 &uv_c,
                 const Vector2 &uv_d) {
	renderer.Quad(a, b, c, d, uv_a, uv_b, uv_c, uv_d);
}

// Matrix44Arg accepts userdata only, so nil or a table is turned away before the renderer is
// called.
template <class Front> void SetProjectionMatrix(Front &renderer, Matrix44Arg m) { renderer.SetProjectionMatrix(m); }
// A new Matrix44 (nil while no module binds that class).
inline Pushed GetProjectionMatrix(const R &renderer, lua_State *L) {
	// One value is left on the stack in either case, matrix or nil, so the count returned is 1 for
	// both.
	PushMatrix44(L, renderer.GetProjectionMatrix());
	return {1};
}

// The return type makes the copy: Get yields a reference, and returning Matrix4 by value detaches
// the result from it.
template <const Matrix4 &(R::*Get)() const> Matrix4 MatrixCopy(const R &renderer) { return (renderer.*Get)(); }

} // namespace vx::binding::renderer_states

namespace vx::binding {

// What both fronts set alike.
template <class R>
using RendererStateSetters =
    Family<Method<"EnableAlphaToCoverage", &R::EnableAlphaToCoverage>,
           Method<"EnableBlending", &R::EnableBlending>,
           Method<"EnableCulling", &R::EnableCulling>,
           Method<"EnableDepthTest", &R::EnableDepthTest>,
           Method<"EnableDepthWrite", &R::EnableDepthWrite>,
           Method<"SetBlendFunc", &R::SetBlendFunc>,
           Method<"SetCullFunc", &R::SetCullFunc>,
           Method<"SetDepthFunc", &R::SetDepthFunc>,
           Method<"SetFillMode", &R::SetFillMode>,
           Method<"SetDefaultStates", &R::SetDefaultStates>,
           Method<"SetClippingRect", &R::SetClippingRect, Spell<1, "vx::fRect const &">>,
           Method<"ClearClippingRect", &R::ClearClippingRect>,
           Method<"SetViewport", &R::SetViewport, Spell<1, "vx::fRect const &">>,
           Method<"SetViewMatrix", &R::SetViewMatrix>,
           Method<"SetWorldMatrix", &R::SetWorldMatrix>,
           Method<"SetProjectionMatrix", &renderer_states::SetProjectionMatrix<R>>,
           Method<"SetIdentityMatrices", &R::SetIdentityMatrices>,
           Method<"Set2DMatrices", &R::Set2DMatrices, Defaults<true>>,
           Method<"Clear", &renderer_states::Clear<R>, Defaults<1.0f, gpu::Renderer::ClearAll>>,
           Method<"DrawFrame", &R::DrawFrame>,
           Method<"ShowFrame", &R::ShowFrame>,
           Method<"SetVSync", &R::SetVSync>>;

using GpuRendererStates =
    Family<RendererStateSetters<gpu::Renderer>,
           Method<"SetColorMask", &gpu::Renderer::SetColorMask>,
           Method<"SetPolygonDepthOffset", &gpu::Renderer::SetPolygonDepthOffset>,
           Method<"GetClippingRect", &gpu::Renderer::GetClippingRect>,
           Method<"GetViewport", &gpu::Renderer::GetViewport>,
           Method<"GetAspectRatio", &gpu::Renderer::GetAspectRatio>,
           Method<"GetViewMatrix", &renderer_states::MatrixCopy<&gpu::Renderer::GetViewMatrix>>,
           Method<"GetInverseViewMatrix", &renderer_states::MatrixCopy<&gpu::Renderer::GetInverseViewMatrix>>,
           Method<"GetWorldMatrix", &renderer_states::MatrixCopy<&gpu::Renderer::GetWorldMatrix>>,
           Method<"GetInverseWorldMatrix", &renderer_states::MatrixCopy<&gpu::Renderer::GetInverseWorldMatrix>>,
           Method<"GetProjectionMatrix", &renderer_states::GetProjectionMatrix>,
           Method<"Quad",
                  &renderer_states::Quad,
                  Spell<5, "vx::Vector2 const &">,
                  Spell<6, "vx::Vector2 const &">,
                  Spell<7, "vx::Vector2 const &">,
                  Spell<8, "vx::Vector2 const &">>>;

} // namespace vx::binding

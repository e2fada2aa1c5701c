#pragma once

// The GpuRenderer members that set render states, clipping, the viewport and the matrices, clear
// the frame, draw quads and show frames. Getters hand out copies, never views of the renderer.

#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding::renderer_states {

using R = gpu::Renderer;
using Corner = Vector3ArgOf<"vx::Vector3 const &">;

inline void Clear(R &renderer, ColorArgOf<"vx::Color"> color, float depth, R::ClearFunction flags) {
	renderer.Clear(color, depth, flags);
}

inline void Quad(R &renderer, Corner a, Corner b, Corner c, Corner d, const Vector2 &uv_a, const Vector2 &uv_b,
                 const Vector2 &uv_c, const Vector2 &uv_d) {
	renderer.Quad(a, b, c, d, uv_a, uv_b, uv_c, uv_d);
}

inline void SetProjectionMatrix(R &renderer, Matrix44Arg m) { renderer.SetProjectionMatrix(m); }
// A new Matrix44 (nil while no module binds that class).
inline Pushed GetProjectionMatrix(const R &renderer, lua_State *L) {
	PushMatrix44(L, renderer.GetProjectionMatrix());
	return {1};
}

template <const Matrix4 &(R::*Get)() const> Matrix4 MatrixCopy(const R &renderer) { return (renderer.*Get)(); }

} // namespace vx::binding::renderer_states

namespace vx::binding {

using GpuRendererStates = Family<
    Method<"EnableAlphaToCoverage", &gpu::Renderer::EnableAlphaToCoverage>,
    Method<"EnableBlending", &gpu::Renderer::EnableBlending>,
    Method<"EnableCulling", &gpu::Renderer::EnableCulling>,
    Method<"EnableDepthTest", &gpu::Renderer::EnableDepthTest>,
    Method<"EnableDepthWrite", &gpu::Renderer::EnableDepthWrite>,
    Method<"SetBlendFunc", &gpu::Renderer::SetBlendFunc>,
    Method<"SetCullFunc", &gpu::Renderer::SetCullFunc>,
    Method<"SetDepthFunc", &gpu::Renderer::SetDepthFunc>,
    Method<"SetFillMode", &gpu::Renderer::SetFillMode>,
    Method<"SetColorMask", &gpu::Renderer::SetColorMask>,
    Method<"SetPolygonDepthOffset", &gpu::Renderer::SetPolygonDepthOffset>,
    Method<"SetDefaultStates", &gpu::Renderer::SetDefaultStates>,
    Method<"SetClippingRect", &gpu::Renderer::SetClippingRect, Spell<1, "vx::fRect const &">>,
    Method<"GetClippingRect", &gpu::Renderer::GetClippingRect>,
    Method<"ClearClippingRect", &gpu::Renderer::ClearClippingRect>,
    Method<"SetViewport", &gpu::Renderer::SetViewport, Spell<1, "vx::fRect const &">>,
    Method<"GetViewport", &gpu::Renderer::GetViewport>,
    Method<"GetAspectRatio", &gpu::Renderer::GetAspectRatio>,
    Method<"SetViewMatrix", &gpu::Renderer::SetViewMatrix>,
    Method<"GetViewMatrix", &renderer_states::MatrixCopy<&gpu::Renderer::GetViewMatrix>>,
    Method<"GetInverseViewMatrix", &renderer_states::MatrixCopy<&gpu::Renderer::GetInverseViewMatrix>>,
    Method<"SetWorldMatrix", &gpu::Renderer::SetWorldMatrix>,
    Method<"GetWorldMatrix", &renderer_states::MatrixCopy<&gpu::Renderer::GetWorldMatrix>>,
    Method<"GetInverseWorldMatrix", &renderer_states::MatrixCopy<&gpu::Renderer::GetInverseWorldMatrix>>,
    Method<"SetProjectionMatrix", &renderer_states::SetProjectionMatrix>,
    Method<"GetProjectionMatrix", &renderer_states::GetProjectionMatrix>,
    Method<"SetIdentityMatrices", &gpu::Renderer::SetIdentityMatrices>,
    Method<"Set2DMatrices", &gpu::Renderer::Set2DMatrices, Defaults<true>>,
    Method<"Clear", &renderer_states::Clear, Defaults<1.0f, gpu::Renderer::ClearAll>>,
    Method<"Quad", &renderer_states::Quad, Spell<5, "vx::Vector2 const &">, Spell<6, "vx::Vector2 const &">,
        Spell<7, "vx::Vector2 const &">, Spell<8, "vx::Vector2 const &">>,
    Method<"DrawFrame", &gpu::Renderer::DrawFrame>,
    Method<"ShowFrame", &gpu::Renderer::ShowFrame>,
    Method<"SetVSync", &gpu::Renderer::SetVSync>>;

} // namespace vx::binding

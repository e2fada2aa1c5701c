#pragma once

// The GpuRenderer members that create, load and free GPU shaders, make one current and set the
// values of its variables by name. Loading and freeing are written once for both fronts.

#include "binding/renderer/cache_content.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/foundation/string.h"

namespace vx::binding::renderer_shaders {

using R = gpu::Renderer;

inline gpu::Shader *NewShaderNamed(R &renderer, const char *name) {
	return renderer.NewShader(string(text_or_empty(name)));
}
inline gpu::Shader *NewShaderUnnamed(R &renderer) { return NewShaderNamed(renderer, nullptr); }

// The loaded shader is pushed while the returned pointer still holds it (an uncached one has no
// other owner).
template <class Front> Pushed LoadFile(Front &renderer, lua_State *L, const char *path, bool cache) {
	shared_ptr<gpu::Shader> shader = renderer.LoadShader(path, cache);
	PushObject(L, shader.get(), Ownership::Auto);
	return {1};
}
inline Pushed LoadSource(R &renderer, lua_State *L, const char *name, const char *source, bool cache) {
	shared_ptr<gpu::Shader> shader = renderer.LoadShader(name, source, cache);
	PushObject(L, shader.get(), Ownership::Auto);
	return {1};
}

// A null shader is no shader to free.
template <class Front> void FreeShader(Front &renderer, gpu::Shader *shader) {
	if (shader)
		renderer.FreeShader(shader);
}

// Every setter finds the variable of that name in the current program, then sets one value; an
// unknown name gives a handle that sets nothing.
template <class V, std::size_t N, void (R::*Set)(const gpu::ShaderVariable &, const V *, uint32_t)> struct ByName {
	template <class... A> static void Call(R &renderer, const char *name, A... values) {
		static_assert(sizeof...(A) == N);
		const V list[N] = {V(values)...};
		(renderer.*Set)(renderer.GetShaderVariable(name), list, 1);
	}
};
template <class V, std::size_t N, void (R::*Set)(const gpu::ShaderVariable &, const V *, uint32_t)>
inline constexpr auto by_name = [] {
	if constexpr (N == 1)
		return &ByName<V, N, Set>::template Call<V>;
	else if constexpr (N == 2)
		return &ByName<V, N, Set>::template Call<V, V>;
	else if constexpr (N == 3)
		return &ByName<V, N, Set>::template Call<V, V, V>;
	else
		return &ByName<V, N, Set>::template Call<V, V, V, V>;
}();

inline void SetShaderMatrix3(R &renderer, const char *name, const Matrix3 &m) {
	renderer.SetShaderMatrix3(renderer.GetShaderVariable(name), &m, 1);
}
inline void SetShaderMatrix4(R &renderer, const char *name, const Matrix4 &m) {
	renderer.SetShaderMatrix4(renderer.GetShaderVariable(name), &m, 1);
}
inline void SetShaderTexture(R &renderer, const char *name, gpu::Texture *texture) {
	renderer.SetShaderTexture(renderer.GetShaderVariable(name), texture);
}

inline Pushed GetShaderCacheContent(R &renderer, lua_State *L) {
	return PushCacheContent<gpu::Shader>(L, renderer.GetShaderCache());
}

} // namespace vx::binding::renderer_shaders

namespace vx::binding {

namespace rs = renderer_shaders;

// Freeing a shader and making one current, on both fronts.
template <class R>
using RendererShaderUse = Family<Method<"FreeShader", &rs::FreeShader<R>>, Method<"SetShader", &R::SetShader>>;

using GpuRendererShaders = Family<
    Overloads<"NewShader", Form<&rs::NewShaderNamed>, Form<&rs::NewShaderUnnamed>>,
    Overloads<"LoadShader", Form<&rs::LoadFile<gpu::Renderer>, Defaults<true>>, Form<&rs::LoadSource, Defaults<true>>>,
    RendererShaderUse<gpu::Renderer>,
    Method<"SetShaderInt", rs::by_name<int32_t, 1, &gpu::Renderer::SetShaderInt>>,
    Method<"SetShaderInt2", rs::by_name<int32_t, 2, &gpu::Renderer::SetShaderInt2>>,
    Method<"SetShaderInt3", rs::by_name<int32_t, 3, &gpu::Renderer::SetShaderInt3>>,
    Method<"SetShaderInt4", rs::by_name<int32_t, 4, &gpu::Renderer::SetShaderInt4>>,
    Method<"SetShaderUnsigned", rs::by_name<uint32_t, 1, &gpu::Renderer::SetShaderUnsigned>, Spell<2, "uint">>,
    Method<"SetShaderUnsigned2",
           rs::by_name<uint32_t, 2, &gpu::Renderer::SetShaderUnsigned2>,
           Spell<2, "uint">,
           Spell<3, "uint">>,
    Method<"SetShaderUnsigned3",
           rs::by_name<uint32_t, 3, &gpu::Renderer::SetShaderUnsigned3>,
           Spell<2, "uint">,
           Spell<3, "uint">,
           Spell<4, "uint">>,
    Method<"SetShaderUnsigned4",
           rs::by_name<uint32_t, 4, &gpu::Renderer::SetShaderUnsigned4>,
           Spell<2, "uint">,
           Spell<3, "uint">,
           Spell<4, "uint">,
           Spell<5, "uint">>,
    Method<"SetShaderFloat", rs::by_name<float, 1, &gpu::Renderer::SetShaderFloat>>,
    Method<"SetShaderFloat2", rs::by_name<float, 2, &gpu::Renderer::SetShaderFloat2>>,
    Method<"SetShaderFloat3", rs::by_name<float, 3, &gpu::Renderer::SetShaderFloat3>>,
    Method<"SetShaderFloat4", rs::by_name<float, 4, &gpu::Renderer::SetShaderFloat4>>,
    Method<"SetShaderMatrix3", &rs::SetShaderMatrix3>,
    Method<"SetShaderMatrix4", &rs::SetShaderMatrix4>,
    Method<"SetShaderTexture", &rs::SetShaderTexture>,
    Method<"GetShaderCacheContent", &rs::GetShaderCacheContent>>;

} // namespace vx::binding

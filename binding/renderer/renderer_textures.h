#pragma once

// The GpuRenderer members that make, fill, copy into, read back, load and free textures, and the
// texture cache. What both fronts (the renderer and its asynchronous front) do alike is written
// once, for either.

#include "binding/io/io_types.h"
#include "binding/picture/picture_types.h"
#include "binding/renderer/cache_content.h"
#include "binding/renderer/refused_call.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/renderer/renderer_async.h"

#include <lua.hpp>

namespace vx::binding::renderer_textures {

using R = gpu::Renderer;
using T = gpu::Texture;

template <class Front> T *NewUnnamed(Front &renderer) { return renderer.NewTexture(nullptr); }
template <class Front> T *NewNamed(Front &renderer, const char *name) { return renderer.NewTexture(name); }
// The texture whatever the creation answered: a refused one has no storage.
inline T *NewOfSize(R &renderer,
                    const char *name,
                    int32_t width,
                    int32_t height,
                    T::Format format,
                    T::AA aa,
                    T::Usage usage,
                    bool mipmaps) {
	T *texture = renderer.NewTexture(name);
	renderer.CreateTexture(texture, nullptr, 0, width, height, format, aa, usage, mipmaps);
	return texture;
}
// No picture, no storage.
inline T *NewFromPicture(R &renderer, const char *name, const Picture *picture, T::Usage usage, bool mipmaps) {
	T *texture = renderer.NewTexture(name);
	if (picture)
		renderer.CreateTexture(texture, *picture, usage, mipmaps);
	return texture;
}

// Creation without data: the renderer takes no bytes, its front a configuration.
inline bool CreateSized(
    R &renderer, T *texture, int32_t width, int32_t height, T::Format format, T::AA aa, T::Usage usage, bool mipmaps) {
	return renderer.CreateTexture(texture, nullptr, 0, width, height, format, aa, usage, mipmaps);
}
inline future<bool> CreateSized(gpu::RendererAsync &renderer,
                                T *texture,
                                int32_t width,
                                int32_t height,
                                T::Format format,
                                T::AA aa,
                                T::Usage usage,
                                bool mipmaps) {
	return renderer.CreateTexture(texture, width, height, format, aa, usage, mipmaps);
}
inline bool CreatePictured(R &renderer, T *texture, Picture *picture, T::Usage usage, bool mipmaps) {
	return picture && renderer.CreateTexture(texture, *picture, usage, mipmaps);
}
// The queued call holds the picture and answers false without one.
inline future<bool>
CreatePictured(gpu::RendererAsync &renderer, T *texture, Picture *picture, T::Usage usage, bool mipmaps) {
	return renderer.CreateTexture(texture, picture, usage, mipmaps);
}

// No texture, nothing created: false (or a ready future of false).
template <class Front>
auto CreateOfSize(Front &renderer,
                  T *texture,
                  int32_t width,
                  int32_t height,
                  T::Format format,
                  T::AA aa,
                  T::Usage usage,
                  bool mipmaps) {
	using Answer = decltype(CreateSized(renderer, texture, width, height, format, aa, usage, mipmaps));
	return texture ? CreateSized(renderer, texture, width, height, format, aa, usage, mipmaps) : Refused<Answer>();
}
template <class Front>
auto CreateFromPicture(Front &renderer, T *texture, Picture *picture, T::Usage usage, bool mipmaps) {
	using Answer = decltype(CreatePictured(renderer, texture, picture, usage, mipmaps));
	return texture ? CreatePictured(renderer, texture, picture, usage, mipmaps) : Refused<Answer>();
}

// A null texture is no texture to work on.
template <class Front, void (Front::*Operation)(T *)> void IfTexture(Front &renderer, T *texture) {
	if (texture)
		(renderer.*Operation)(texture);
}
template <class Front> void ResizeTexture(Front &renderer, T *texture, uint32_t width, uint32_t height) {
	if (texture)
		renderer.ResizeTexture(texture, width, height);
}

// The renderer checks the region against the texture and the bytes given against the region, so
// a picture or blob too small for its width and height is refused there.
inline void BlitPicture(R &renderer, T *texture, const Picture &picture, uint32_t x, uint32_t y) {
	if (texture)
		renderer.BlitTexture(texture, picture, x, y);
}
inline void
BlitBlob(R &renderer, T *texture, const BinaryBlob &blob, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
	if (texture)
		renderer.BlitTexture(texture, blob, width, height, x, y);
}
// The bytes are always copied before the background upload: the script may change or drop the
// picture or blob at once.
inline int CopiedFlags(int flags) { return flags & ~int(R::BlitTextureBackgroundNoDataCopy); }
inline void
BlitPictureBackground(R &renderer, T *texture, const Picture &picture, uint32_t x, uint32_t y, int32_t flags) {
	if (texture)
		renderer.BlitTextureBackground(texture, picture, x, y, CopiedFlags(flags));
}
inline void BlitBlobBackground(R &renderer,
                               T *texture,
                               const BinaryBlob &blob,
                               uint32_t width,
                               uint32_t height,
                               uint32_t x,
                               uint32_t y,
                               int32_t flags) {
	if (texture)
		renderer.BlitTextureBackground(texture, blob, width, height, x, y, CopiedFlags(flags));
}

inline bool CaptureTexture(R &renderer, const T *texture, Picture *picture) {
	return texture && picture && renderer.CaptureTexture(texture, *picture);
}

// The loaded texture is pushed while the returned pointer still holds it.
template <class Front> Pushed LoadTexture(Front &renderer, lua_State *L, const char *path, bool cache) {
	shared_ptr<T> texture = renderer.LoadTexture(path, cache);
	PushObject(L, texture.get(), Ownership::Auto);
	return {1};
}

inline Pushed GetTextureCacheContent(R &renderer, lua_State *L) {
	return PushCacheContent<T>(L, renderer.GetTextureCache());
}

inline constexpr T::Format default_format = T::RGBA8;
inline constexpr T::AA default_aa = T::NoAA;
inline constexpr T::Usage default_usage = T::UsageDefault;

} // namespace vx::binding::renderer_textures

namespace vx::binding {

namespace rx = renderer_textures;

// Creating, working on and loading textures, on both fronts.
template <class R>
using RendererTextureWork =
    Family<Overloads<"CreateTexture",
                     Form<&rx::CreateOfSize<R>, Defaults<rx::default_format, rx::default_aa, rx::default_usage, true>>,
                     Form<&rx::CreateFromPicture<R>, Defaults<rx::default_usage, true>>>,
           Method<"FreeTexture", &rx::IfTexture<R, &R::FreeTexture>>,
           Method<"ConfigureTextureAsShadowMap", &rx::IfTexture<R, &R::ConfigureTextureAsShadowMap>>,
           Method<"GenerateTextureMipmap", &rx::IfTexture<R, &R::GenerateTextureMipmap>>,
           Method<"ResizeTexture", &rx::ResizeTexture<R>, Spell<2, "uint">, Spell<3, "uint">>,
           Overloads<"LoadTexture", Form<&rx::LoadTexture<R>, Defaults<true>>>,
           Method<"PurgeCache", &R::PurgeCache>>;

using GpuRendererTextures = Family<
    Overloads<"NewTexture",
              Form<&rx::NewNamed<gpu::Renderer>>,
              Form<&rx::NewUnnamed<gpu::Renderer>>,
              Form<&rx::NewOfSize, Defaults<rx::default_format, rx::default_aa, rx::default_usage, true>>,
              Form<&rx::NewFromPicture, Defaults<rx::default_usage, true>>>,
    RendererTextureWork<gpu::Renderer>,
    Overloads<
        "BlitTexture",
        Form<&rx::BlitPicture, Spell<3, "uint">, Spell<4, "uint">, Defaults<0u, 0u>>,
        Form<&rx::BlitBlob, Spell<3, "uint">, Spell<4, "uint">, Spell<5, "uint">, Spell<6, "uint">, Defaults<0u, 0u>>>,
    Overloads<"BlitTextureBackground",
              Form<&rx::BlitPictureBackground, Spell<3, "uint">, Spell<4, "uint">, Defaults<0u, 0u, 0>>,
              Form<&rx::BlitBlobBackground,
                   Spell<3, "uint">,
                   Spell<4, "uint">,
                   Spell<5, "uint">,
                   Spell<6, "uint">,
                   Defaults<0u, 0u, 0>>>,
    Method<"CaptureTexture", &rx::CaptureTexture>,
    Method<"GetNativeTextureExt", &gpu::Renderer::GetNativeTextureExt>,
    Method<"GetTextureCacheContent", &rx::GetTextureCacheContent>>;

} // namespace vx::binding

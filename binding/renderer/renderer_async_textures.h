#pragma once

// The GpuRendererAsync members that make, fill, copy into, read back, load and free textures.
// Creation answers with a future; making and loading run on the calling thread, everything else
// is queued.

#include "binding/io/io_types.h"
#include "binding/picture/picture_types.h"
#include "binding/renderer/renderer_textures.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding::renderer_async_textures {

using A = gpu::RendererAsync;
using T = gpu::Texture;

// The front copies the blob before the call is queued; no texture, nothing to copy into.
inline void
BlitBlob(A &front, T *texture, const BinaryBlob *blob, uint32_t width, uint32_t height, uint32_t x, uint32_t y) {
	if (texture)
		front.BlitTexture(texture, blob, width, height, x, y);
}

inline future<bool> CaptureTexture(A &front, T *texture, Picture *picture) {
	return texture ? front.CaptureTexture(texture, picture) : Refused<future<bool>>();
}

} // namespace vx::binding::renderer_async_textures

namespace vx::binding {

namespace rax = renderer_async_textures;

using GpuRendererAsyncTextures =
    Family<Overloads<"NewTexture", Form<&rx::NewNamed<gpu::RendererAsync>>, Form<&rx::NewUnnamed<gpu::RendererAsync>>>,
           RendererTextureWork<gpu::RendererAsync>,
           Method<"BlitTexture",
                  &rax::BlitBlob,
                  Spell<3, "uint">,
                  Spell<4, "uint">,
                  Spell<5, "uint">,
                  Spell<6, "uint">,
                  Defaults<0u, 0u>>,
           Method<"BlitTextureBackground",
                  &gpu::RendererAsync::BlitTextureBackground,
                  Spell<3, "uint">,
                  Spell<4, "uint">,
                  Spell<5, "uint">,
                  Spell<6, "uint">,
                  Defaults<0u, 0u, 0>>,
           Method<"CaptureTexture", &rax::CaptureTexture>,
           Method<"GetNativeTextureExt", &gpu::RendererAsync::GetNativeTextureExt>,
           Method<"RefreshCacheEntry", &gpu::RendererAsync::RefreshCacheEntry>>;

} // namespace vx::binding

#pragma once

// The GpuRenderer members that make, fill, bind, check, copy between and read back render
// targets; those both fronts share are written once, for either.

#include "binding/io/io_types.h"
#include "binding/picture/picture_types.h"
#include "binding/renderer/refused_call.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

#include "engine/foundation/log.h"
#include "engine/picture/picture.h"
#include "engine/renderer/render_target_pixels.h"

#include <algorithm>
#include <cstring>
#include <lua.hpp>

namespace vx::binding {

// The colour textures of a target as a Lua table of GpuTexture values (nil leaves a slot empty).
// Only the slots a target has are read, so no count can reach past them.
struct TextureSlots {
	gpu::Texture *textures[gpu::RenderTarget::max_color_textures] = {};
	bool given = false;
};
template <> struct TypeName<TextureSlots> : Named<"vx::gpu::Texture *[]"> {};
template <class P>
requires std::is_same_v<Bare<P>, TextureSlots>
struct Param<P> : ReaderDefaults {
	using Storage = TextureSlots;
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_istable(L, idx) || lua_isnil(L, idx); }
	static bool Convert(lua_State *L, int idx, Storage &s) {
		if (lua_isnil(L, idx))
			return true;
		s.given = true;
		for (uint32_t i = 0; i < gpu::RenderTarget::max_color_textures; ++i) {
			lua_rawgeti(L, idx, int(i) + 1);
			void *texture = nullptr;
			const bool taken = lua_isnil(L, -1) || ConvertBox(L, -1, Wanted(), &texture);
			lua_pop(L, 1);
			if (!taken)
				return false;
			s.textures[i] = static_cast<gpu::Texture *>(texture);
		}
		return true;
	}
	static Storage &Get(Storage &s) { return s; }
	static const TypeInfo *Wanted() { return TypeOf<gpu::Texture>(); }
};

// Where read-back pixels go: a BinaryBlob or a Picture, sized by the reader to hold them. Any
// other object is refused, since its memory has no room that the rectangle could be checked
// against.
struct PixelSink {
	BinaryBlob *blob = nullptr;
	Picture *picture = nullptr;
};
template <> struct TypeName<PixelSink> : Named<"void *"> {};
template <class P>
requires std::is_same_v<Bare<P>, PixelSink>
struct Param<P> : ReaderDefaults {
	static constexpr bool untyped = true;
	using Storage = PixelSink;
	static bool Kind(lua_State *L, int idx, Storage &) { return lua_isuserdata(L, idx) || lua_isnil(L, idx); }
	static bool Convert(lua_State *L, int idx, Storage &s) {
		if (lua_isnil(L, idx))
			return true;
		void *object = nullptr;
		if (UserdataBox *box = ConvertBox(L, idx, TypeOf<BinaryBlob>(), &object)) {
			RefuseImmutable(L, box);
			s.blob = static_cast<BinaryBlob *>(object);
			return object != nullptr;
		}
		if (UserdataBox *box = ConvertBox(L, idx, TypeOf<Picture>(), &object)) {
			RefuseImmutable(L, box);
			s.picture = static_cast<Picture *>(object);
			return object != nullptr;
		}
		return false;
	}
	static Storage &Get(Storage &s) { return s; }
};

} // namespace vx::binding

namespace vx::binding::renderer_render_targets {

using R = gpu::Renderer;
using RT = gpu::RenderTarget;

template <class Front> RT *NewRenderTarget(Front &renderer) { return renderer.NewRenderTarget(); }
// No target, nothing created.
template <class Front> auto CreateRenderTarget(Front &renderer, RT *target) {
	using Answer = decltype(renderer.CreateRenderTarget(target));
	return target ? renderer.CreateRenderTarget(target) : Refused<Answer>();
}
inline RT *GetRenderTarget(const R &renderer) { return renderer.GetRenderTarget(); }
template <class Front> void SetRenderTargetTo(Front &renderer, RT *target) { renderer.SetRenderTarget(target); }
template <class Front> void SetRenderTargetToWindow(Front &renderer) { renderer.SetRenderTarget(nullptr); }

template <class Front> void SetColorTexture(Front &renderer, RT *target, gpu::Texture *texture) {
	renderer.SetRenderTargetColorTexture(target, texture);
}
// Counts past the target's slots are clamped to them; no list sets nothing.
inline void SetColorTextures(R &renderer, RT *target, TextureSlots &slots, uint32_t count) {
	if (!slots.given)
		return;
	renderer.SetRenderTargetColorTexture(target, slots.textures, std::min(count, RT::max_color_textures));
}

// The pixels of a rectangle as blue, green, red, alpha bytes, the bottom row first. A blob is
// refilled from its start with exactly those bytes (its cursor back at 0); a picture becomes a
// BGRA8 picture of the rectangle's size. Only a rectangle inside the first colour texture is read.
inline void ReadRenderTargetColorPixels(R &renderer, RT *target, PixelSink &sink, const iRect &rect) {
	if (sink.picture) {
		gpu::ReadRenderTargetColorPixels(renderer, target, *sink.picture, rect);
		return;
	}
	Picture pixels;
	if (!sink.blob || !gpu::ReadRenderTargetColorPixels(renderer, target, pixels, rect))
		return;
	const uint64_t bytes = pixels.GetBufferSize();
	sink.blob->Reset();
	if (!sink.blob->Commit(bytes) || !sink.blob->SetCursor(0)) {
		sink.blob->Reset();
		error("ReadRenderTargetColorPixels: the blob cannot grow to hold the pixels");
		return;
	}
	std::memcpy(sink.blob->GetData(), pixels.GetData(), bytes);
}

} // namespace vx::binding::renderer_render_targets

namespace vx::binding {

namespace rt = renderer_render_targets;

// What both fronts do with render targets alike.
template <class R>
using RendererTargetWork =
    Family<Method<"NewRenderTarget", &rt::NewRenderTarget<R>>,
           Method<"CreateRenderTarget", &rt::CreateRenderTarget<R>>,
           Method<"FreeRenderTarget", &R::FreeRenderTarget>,
           Overloads<"SetRenderTarget", Form<&rt::SetRenderTargetTo<R>>, Form<&rt::SetRenderTargetToWindow<R>>>,
           Method<"CheckRenderTarget", &R::CheckRenderTarget>,
           Method<"SetRenderTargetDepthTexture", &R::SetRenderTargetDepthTexture>,
           Method<"BlitRenderTarget",
                  &R::BlitRenderTarget,
                  Spell<3, "vx::iRect const &">,
                  Spell<4, "vx::iRect const &">,
                  Defaults<true, true>>>;

using GpuRendererRenderTargets =
    Family<RendererTargetWork<gpu::Renderer>,
           Method<"GetRenderTarget", &rt::GetRenderTarget>,
           Overloads<"SetRenderTargetColorTexture",
                     Form<&rt::SetColorTexture<gpu::Renderer>>,
                     Form<&rt::SetColorTextures, Spell<2, "vx::gpu::Texture *[]">, Spell<3, "uint">>>,
           Method<"ReadRenderTargetColorPixels",
                  &rt::ReadRenderTargetColorPixels,
                  Spell<2, "void *">,
                  Spell<3, "vx::iRect const &">>>;

} // namespace vx::binding

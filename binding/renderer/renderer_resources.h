/*
 * Wraps the renderer's buffer calls in plain functions and lists them as script members. NewBuffer
 * picks its form by argument: a blob at Lua position 2, just after the renderer, selects the
 * filling form, and the type form takes calls no other form claims. Usage defaults to Static.
 */
#pragma once

// The GpuRenderer members that make, fill, measure and free index and vertex buffers; those both
// fronts share are written once, for either.

#include "binding/io/io_types.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding::renderer_resources {

using R = gpu::Renderer;
using B = gpu::Buffer;

// The renderer's NewBuffer is overloaded, so each signature gets a name of its own whose address
// can be bound without a cast.
template <class Front> B *NewEmpty(Front &renderer) { return renderer.NewBuffer(); }
inline B *NewOfType(R &renderer, B::Type type, B::Usage usage) { return renderer.NewBuffer(type, usage); }
inline B *NewFromBlob(R &renderer, const BinaryBlob &blob, B::Type type, B::Usage usage) {
	return renderer.NewBuffer(blob, type, usage);
}
// The deduced return type passes on whatever the front answers, so one body serves both fronts.
template <class Front>
auto CreateFromBlob(Front &renderer, B *buffer, const BinaryBlob &blob, B::Type type, B::Usage usage) {
	return renderer.CreateBuffer(buffer, blob, type, usage);
}
template <class Front> void FreeBuffer(Front &renderer, B *buffer) { renderer.FreeBuffer(buffer); }
inline uint64_t GetBufferSize(R &renderer, B *buffer) { return renderer.GetBufferSize(buffer); }

} // namespace vx::binding::renderer_resources

namespace vx::binding {

namespace rr = renderer_resources;

using GpuRendererResources =
    Family<Overloads<"NewBuffer",
                     Form<&rr::NewEmpty<gpu::Renderer>>,
                     Form<&rr::NewOfType, Defaults<gpu::Buffer::Static>, Otherwise>,
                     Form<&rr::NewFromBlob, Defaults<gpu::Buffer::Static>, When<Converts<BinaryBlob>(2)>>>,
           Overloads<"CreateBuffer", Form<&rr::CreateFromBlob<gpu::Renderer>, Defaults<gpu::Buffer::Static>>>,
           Method<"FreeBuffer", &rr::FreeBuffer<gpu::Renderer>>,
           Method<"GetBufferSize", &rr::GetBufferSize>>;

} // namespace vx::binding

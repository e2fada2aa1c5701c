#pragma once

// The GpuRendererAsync members for render targets, the frame's read-back and index and vertex
// buffers. Buffer data is copied before a call is queued, so a script may change it at once.

#include "binding/io/io_types.h"
#include "binding/picture/picture_types.h"
#include "binding/renderer/byte_source.h"
#include "binding/renderer/refused_call.h"
#include "binding/renderer/renderer_render_targets.h"
#include "binding/renderer/renderer_resources.h"
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"
#include "engine/foundation/log.h"

namespace vx::binding::renderer_async_resources {

using A = gpu::RendererAsync;
using B = gpu::Buffer;

// Only as many bytes as the blob or picture holds are read.
inline future<bool> CreateFromBytes(A &front, B *buffer, ByteSource bytes, size_t size, B::Type type, B::Usage usage) {
	if (!bytes.Holds(size)) {
		error("CreateBuffer: the data holds fewer bytes than the size given");
		return Refused<future<bool>>();
	}
	return front.CreateBuffer(buffer, bytes.data, size, type, usage);
}
inline future<bool> UpdateFromBytes(A &front, B *buffer, ByteSource bytes, size_t offset, size_t size) {
	if (!bytes.Holds(size)) {
		error("UpdateBuffer: the data holds fewer bytes than the size given");
		return Refused<future<bool>>();
	}
	return front.UpdateBuffer(buffer, bytes.data, offset, size);
}

} // namespace vx::binding::renderer_async_resources

namespace vx::binding {

namespace rar = renderer_async_resources;

using GpuRendererAsyncResources = Family<
    RendererTargetWork<gpu::RendererAsync>,
    Method<"SetRenderTargetColorTexture", &rt::SetColorTexture<gpu::RendererAsync>>,
    Method<"ReadRenderTargetColorPixels",
           &gpu::RendererAsync::ReadRenderTargetColorPixels,
           Spell<3, "vx::iRect const &">>,
    Method<"CaptureFramebuffer", &gpu::RendererAsync::CaptureFramebuffer>,
    Method<"NewBuffer", &rr::NewEmpty<gpu::RendererAsync>>,
    Method<"GetBufferSize", &gpu::RendererAsync::GetBufferSize>,
    Method<"MapBuffer", &gpu::RendererAsync::MapBuffer>,
    Method<"UnmapBuffer", &gpu::RendererAsync::UnmapBuffer>,
    Method<"UpdateBuffer",
           &rar::UpdateFromBytes,
           Spell<3, "size_t">,
           Spell<4, "size_t">,
           Defaults<size_t(0), size_t(0)>>,
    Overloads<
        "CreateBuffer",
        Form<&rar::CreateFromBytes, Spell<3, "size_t">, Defaults<gpu::Buffer::Static>, Otherwise>,
        Form<&rr::CreateFromBlob<gpu::RendererAsync>, Defaults<gpu::Buffer::Static>, When<Converts<BinaryBlob>(3)>>>,
    Method<"FreeBuffer", &rr::FreeBuffer<gpu::RendererAsync>>>;

} // namespace vx::binding

// The Lua class GpuBuffer: an index or vertex buffer, made by the renderer; its kinds and usages
// as constants.
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using B = gpu::Buffer;

using GpuBufferClass = Class<B,
                             Constant<"Static", B::Static>,
                             Constant<"Dynamic", B::Dynamic>,
                             Constant<"Index", B::Index>,
                             Constant<"Vertex", B::Vertex>>;

} // namespace

ClassRecord &gpu_buffer_class = GpuBufferClass::record;

} // namespace vx::binding

// The Lua class GpuShader: a GPU program, handled through the renderer's shader methods and the
// resource methods it inherits.
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using GpuShaderClass = Class<gpu::Shader>;

} // namespace

ClassRecord &gpu_shader_class = GpuShaderClass::record;

} // namespace vx::binding

// The Lua class GpuShaderList: an empty list of shaders a script can make and hold.
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using GpuShaderListClass = Class<shared_array_list<gpu::Shader *>, Constructor<>>;

} // namespace

ClassRecord &gpu_shader_list_class = GpuShaderListClass::record;

} // namespace vx::binding

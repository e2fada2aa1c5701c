// The Lua class CoreShader: an empty parsed shader program that scripts may create and hold.
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using CoreShaderClass = Class<core::Shader, Constructor<>>;

} // namespace

ClassRecord &core_shader_class = CoreShaderClass::record;

} // namespace vx::binding

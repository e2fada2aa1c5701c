// The Lua class RenderTarget: a set of colour and depth textures the renderer draws into; made
// and filled only through the renderer's methods.
#include "binding/renderer/renderer_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using RenderTargetClass = Class<gpu::RenderTarget>;

} // namespace

ClassRecord &render_target_class = RenderTargetClass::record;

} // namespace vx::binding

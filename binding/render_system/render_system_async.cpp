// The Lua class RenderSystemAsync: the render system's front, as the Plus object hands it out and
// takes it back; so far only the render system it drives.
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using RenderSystemAsyncClass =
    Class<render::RenderSystemAsync, Method<"GetRenderSystem", &render::RenderSystemAsync::GetRenderSystem>>;

} // namespace

ClassRecord& render_system_async_class = RenderSystemAsyncClass::record;

} // namespace vx::binding

// The Lua class RenderSystem: so far only what raster fonts take, the render system itself, with
// no members of its own yet.
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using RenderSystemClass = Class<render::RenderSystem>;

} // namespace

ClassRecord& render_system_class = RenderSystemClass::record;

} // namespace vx::binding

// The Lua class FutureRenderSystemTechnique: the render technique an asynchronous render system
// call answers, as a number.
#include "binding/foundation/future_members.h"
#include "binding/render_system/render_system_types.h"

namespace vx::binding {

ClassRecord &render_technique_future_class = FutureClass<render::RenderSystem::RenderTechnique>::record;

} // namespace vx::binding

// The Lua class ViewState: viewport, clipping, view, projection and frustum planes of a view. A
// field read refers into its view state and keeps that state alive while it is held.
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"

namespace vx::binding {
namespace {

using VS = render::ViewState;

using ViewStateClass = Class<VS,
                             Constructor<>,
                             Attribute<"viewport", &VS::viewport>,
                             Attribute<"clipping", &VS::clipping>,
                             Attribute<"view", &VS::view>,
                             Attribute<"projection", &VS::projection>,
                             Attribute<"frustum_planes", &VS::frustum_planes>>;

} // namespace

ClassRecord &view_state_class = ViewStateClass::record;

} // namespace vx::binding

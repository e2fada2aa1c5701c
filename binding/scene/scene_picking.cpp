// The Lua class ScenePicking: the nodes a frame shows inside a rectangle and the world position
// under a texel. Its box owns the object; collecting it waits for a pass still queued. Prepare
// after a frame and wait on the FutureBool it gives before picking.
#include "binding/foundation/future_types.h"
#include "binding/math/math_types.h"
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"
#include "binding/scene/scene_types.h"
#include "engine/scene/rendering/scene_picking.h"

template <>
struct vx::binding::Bound<vx::core::ScenePicking>
    : BoundAs<vx::core::ScenePicking, "vx::core::ScenePicking", "ScenePicking"> {};

namespace vx::binding {
namespace {

using core::Node;
using core::Scene;
using core::ScenePicking;
using NodeArray = shared_array_list<Node *>;
using NodesOut = Spell<3, "vx::shared_array_list< vx::core::Node * > &">;

using ScenePickingClass =
    Class<ScenePicking,
          Constructor<render::RenderSystem *>,
          Method<"Prepare", &ScenePicking::Prepare>,
          // Viewport coordinates from the top-left, y down; an iRect or a point (x, y). A flag, then a
          // table of nodes (empty when the flag is false).
          Overloads<"Pick",
                    Form<Pick<bool(const Scene &, const iRect &, NodeArray &)>(&ScenePicking::Pick),
                         Outs<3>,
                         Spell<2, "vx::iRect const &">,
                         NodesOut>,
                    Form<Pick<bool(const Scene &, int, int, NodeArray &)>(&ScenePicking::Pick),
                         Outs<4>,
                         Spell<4, "vx::shared_array_list< vx::core::Node * > &">>>,
          // Texel coordinates of the captured target from the bottom-left, y up (unlike Pick). A flag,
          // then the Vector3, (0, 0, 0) when the flag is false.
          Method<"PickWorld", &ScenePicking::PickWorld, Outs<4>>>;

} // namespace

ClassRecord &scene_picking_class = ScenePickingClass::record;

} // namespace vx::binding

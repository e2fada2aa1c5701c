// The Lua class Decorator: many copies of one render geometry at world matrices added one by one.
// Its box holds one reference; the setters and AddInstance wait for the scene's commit while the
// node belongs to a scene, and the additions of one frame wait together as one queued call.
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/scene/terrain_navigation_types.h"
#include "engine/scene/decorators/decorator.h"

template <>
struct vx::binding::Bound<vx::core::Decorator>
    : BoundAs<vx::core::Decorator, "vx::core::Decorator", "Decorator", vx::core::Component> {};

namespace vx::binding {
namespace {

using core::Decorator;

using DecoratorClass = Class<Decorator,
                             Constructor<>,
                             Method<"SetGeometry", Pick<void(render::Geometry *)>(&Decorator::SetGeometry)>,
                             Method<"GetGeometry", &Decorator::GetGeometry>,
                             Method<"GetRange", &Decorator::GetRange>,
                             Method<"SetRange", &Decorator::SetRange>,
                             Method<"GetDecimate", &Decorator::GetDecimate>,
                             Method<"SetDecimate", &Decorator::SetDecimate>,
                             Method<"GetDecimationRangeStart", &Decorator::GetDecimationRangeStart>,
                             Method<"SetDecimationRangeStart", &Decorator::SetDecimationRangeStart>,
                             Method<"AddInstance", &Decorator::AddInstance>>;

} // namespace

ClassRecord &decorator_class = DecoratorClass::record;

} // namespace vx::binding

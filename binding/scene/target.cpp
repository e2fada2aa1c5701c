// The Lua class Target: a component that turns its node towards another node after every commit.
// Its box holds one reference; the target node is held weakly.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"
#include "engine/scene/nodes/target.h"

template <>
struct vx::binding::Bound<vx::core::Target>
    : BoundAs<vx::core::Target, "vx::core::Target", "Target", vx::core::Component> {};

namespace vx::binding {
namespace {

using core::Target;

using TargetClass = Class<Target,
                          Constructors<Args<>>,
                          Method<"GetTarget", &Target::GetTarget>,
                          Method<"SetTarget", &Target::SetTarget>>;

} // namespace

ClassRecord &target_class = TargetClass::record;

} // namespace vx::binding

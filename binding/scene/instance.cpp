// The Lua class Instance: a component that places the content of a scene document under its node.
// GetGroup answers the group with a reference of its own: a script may keep it past a path change
// or the component's removal, which would free a group seen without one.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"
#include "engine/scene/documents/instance.h"

template <>
struct vx::binding::Bound<vx::core::Instance>
    : BoundAs<vx::core::Instance, "vx::core::Instance", "Instance", vx::core::Component> {};

namespace vx::binding {
namespace {

using core::Instance;

using InstanceClass = Class<Instance,
                            Constructors<Args<>>,
                            Method<"GetPath", &Instance::GetPath>,
                            Method<"SetPath", &Instance::SetPath>,
                            Method<"GetGroup", &Instance::GetGroup>>;

} // namespace

ClassRecord &instance_class = InstanceClass::record;

} // namespace vx::binding

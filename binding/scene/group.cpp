// The Lua class Group: the nodes an Instance brought into its scene, as an opaque handle holding a
// reference of its own, so that it stays valid after its instance has dropped it. Scripts reach
// the nodes through the instance's node (Node:GetNodes).
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {
namespace {

using GroupClass = Class<core::Group>;

} // namespace

ClassRecord &group_class = GroupClass::record;

} // namespace vx::binding

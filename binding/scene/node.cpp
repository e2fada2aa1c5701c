// The Lua class Node: a node of a scene graph. Its box holds one reference on the node.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {

ClassRecord& node_class = Class<core::Node>::record;

} // namespace vx::binding

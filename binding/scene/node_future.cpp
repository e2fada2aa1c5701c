// The Lua class FutureNode: the node an asynchronous scene call answers; get gives a Node holding
// its own reference, or nil for no node.
#include "binding/foundation/future_members.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {

ClassRecord &node_future_class = FutureClass<core::Node *>::record;

} // namespace vx::binding

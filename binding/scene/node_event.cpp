// The Lua class NodeEvent: what happened to a node, as a scene's node signal tells it. The event
// holds a reference on its node.
#include "binding/runtime/class_declaration.h"
#include "binding/scene/scene_types.h"

namespace vx::binding {
namespace {

using core::NodeEvent;

using NodeEventClass = Class<NodeEvent,
                             Constructor<NodeEvent::Event, core::Node *>,
                             Method<"GetEvent", &NodeEvent::GetEvent>,
                             Method<"GetNode", &NodeEvent::GetNode>,
                             Constant<"NodeAddedEvent", NodeEvent::NodeAddedEvent>,
                             Constant<"NodeRemovedEvent", NodeEvent::NodeRemovedEvent>,
                             Constant<"NodeSetParentEvent", NodeEvent::NodeSetParentEvent>,
                             Constant<"NodeSetNameEvent", NodeEvent::NodeSetNameEvent>,
                             Constant<"NodeSetAsCurrentCameraEvent", NodeEvent::NodeSetAsCurrentCameraEvent>>;

} // namespace

ClassRecord &node_event_class = NodeEventClass::record;

} // namespace vx::binding

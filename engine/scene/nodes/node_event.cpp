/*
 * Defines the event's constructors, copy operations and destructor where Node is a complete type,
 * since its shared_ptr<Node> member takes and drops references.
 */
#include "engine/scene/nodes/node_event.h"

#include "engine/scene/nodes/node.h"

namespace vx::core {

NodeEvent::NodeEvent() = default;
NodeEvent::NodeEvent(Event event, Node *node) : event(event), node(node) {}
NodeEvent::NodeEvent(const NodeEvent &other) = default;
NodeEvent &NodeEvent::operator=(const NodeEvent &other) = default;
NodeEvent::~NodeEvent() = default;

} // namespace vx::core

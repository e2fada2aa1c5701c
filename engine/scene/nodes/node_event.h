#pragma once

#include "engine/foundation/shared_object.h"

#include <cstdint>

namespace vx::core {

class Node;

// What happened to a node of a scene, as the scene's node signal tells its listeners. The event
// keeps its node alive while a listener looks at it.
class NodeEvent {
public:
	enum Event : uint32_t {
		NodeAddedEvent = 0,
		NodeRemovedEvent = 1,
		NodeSetParentEvent = 2,
		NodeSetNameEvent = 3,
		NodeSetAsCurrentCameraEvent = 4,
	};

	NodeEvent();
	NodeEvent(Event event, Node *node);
	NodeEvent(const NodeEvent &other);
	NodeEvent &operator=(const NodeEvent &other);
	~NodeEvent();

	Event GetEvent() const { return event; }
	Node *GetNode() const { return node.get(); }

	Event event = NodeAddedEvent;
	shared_ptr<Node> node;
};

} // namespace vx::core

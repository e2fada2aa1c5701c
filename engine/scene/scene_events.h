#pragma once

namespace vx::core {

class Node;

// What happened to a node of a scene, as the scene's node signal tells its listeners.
struct NodeEvent {
	Node *node = nullptr;
};

// What happened to a scene as a whole, as its scene signal tells its listeners.
struct SceneEvent {};

} // namespace vx::core

#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/math/vector3.h"
#include "engine/scene/nodes/node.h"

namespace vx::core {

// Where a ray met a body: the point, the surface normal there and the body's node. The trace holds
// a reference on the node, so a copy kept by a script never points at a freed node.
class PhysicTrace {
public:
	PhysicTrace() = default;
	PhysicTrace(const Vector3 &position, const Vector3 &normal, Node *node)
	    : position(position), normal(normal), node(node) {}

	const Vector3 &GetPosition() const { return position; }
	const Vector3 &GetNormal() const { return normal; }
	Node *GetNode() const { return node.get(); }

private:
	Vector3 position;
	Vector3 normal;
	shared_ptr<Node> node;
};

} // namespace vx::core

#pragma once

#include "engine/math/matrix4.h"
#include "engine/scene/nodes/component.h"

namespace vx::core {

// A component that rewrites its node's world matrix for one frame, after every level of the
// transform system's commit. Its aspect is "TransformModifier".
class TransformModifier : public Component {
public:
	// Called with the node's current world matrix, which it may change in place.
	virtual void Modify(Matrix4 &world) = 0;

protected:
	using Component::Component;
};

} // namespace vx::core

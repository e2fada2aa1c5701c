#pragma once

#include "engine/math/matrix4.h"
#include "engine/navigation/navigation.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"

namespace vx::core {

// A navigation node is looked up again at every query and draw: its first "Transform" component's
// world matrix (the identity without one) and its first "Navigation" component.
inline Matrix4 NavigationNodeWorld(const Node &node) {
	if (const auto *transform = dynamic_cast<const Transform *>(node.GetComponent("Transform")))
		return transform->GetWorld();
	return Matrix4::Identity;
}

inline const Navigation *NavigationOfNode(const Node &node) {
	return dynamic_cast<const Navigation *>(node.GetComponent("Navigation"));
}

} // namespace vx::core

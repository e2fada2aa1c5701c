#pragma once

#include "engine/foundation/time.h"
#include "engine/math/matrix3.h"
#include "engine/math/vector3.h"

namespace vx {

namespace core {
class Node;
}

// A camera turning around a target point: dragging with the left mouse button turns it, the
// wheel moves it nearer or farther. Mouse input the GUI wants is ignored.
class OrbitalController {
public:
	OrbitalController() = default;

	// The camera at target + rotation × (0, 0, -distance), facing the target. Nothing for a null
	// node or a node without a transform.
	void ApplyToNode(core::Node *node);
	void Update(time dt);
	void UpdateAndApplyToNode(core::Node *node, time dt);

private:
	// Nothing moves the target: the camera orbits the origin.
	Vector3 target = Vector3(0, 0, 0);
	Matrix3 rotation = Matrix3::Identity;
	float distance = 10;
	float zoom_speed = 20;
};

} // namespace vx

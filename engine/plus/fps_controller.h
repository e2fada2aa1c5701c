#pragma once

#include "engine/foundation/time.h"
#include "engine/math/vector3.h"

namespace vx {

namespace core {
class Node;
}

// A first-person camera steered by the keyboard and mouse. The input moves the target position
// and rotation; each Update then draws position and rotation towards them by the smoothing
// factors. Keys the GUI wants and mouse input the GUI wants are ignored.
class FPSController {
public:
	FPSController(float x = 0, float y = 0, float z = 0, float speed = 10, float turbo = 4);

	// 1 follows the targets at once; smaller factors glide towards them, once per Update.
	void SetSmoothFactor(float position_factor, float rotation_factor);

	// Position and rotation (Euler angles) into the node's transform. Nothing for a null node or
	// a node without a transform.
	void ApplyToNode(core::Node *node);
	// W, Z or Up moves forward, else S or Down back; A, Q or Left moves left, else D or Right
	// right; left Shift multiplies the speed by the turbo factor. The left mouse button held turns
	// the camera by 0.005 rad per pixel, the pitch kept within plus or minus pi.
	void Update(time dt);
	void UpdateAndApplyToNode(core::Node *node, time dt);

	Vector3 GetPos() const { return pos; }
	Vector3 GetRot() const { return rot; }
	// The targets stay where they are.
	void SetPos(const Vector3 &position) { pos = position; }
	void SetRot(const Vector3 &rotation) { rot = rotation; }

private:
	Vector3 pos;
	Vector3 rot;
	Vector3 target_pos;
	Vector3 target_rot;
	float speed;
	float turbo;
	float pos_smooth = 1;
	float rot_smooth = 1;
};

} // namespace vx

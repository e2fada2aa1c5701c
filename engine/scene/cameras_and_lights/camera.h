#pragma once

#include "engine/math/matrix4.h"
#include "engine/math/matrix44.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/scene/nodes/component.h"

namespace vx::core {

// The lens of a viewpoint. Its node's world matrix places it, looking down its local +Z with +Y up.
// The setters clamp instead of refusing; while the camera system holds it they wait for that
// system's commit, and the distance clamps compare with the other distance as it is when they apply.
class Camera : public Component {
public:
	Camera();

	const string &GetAspect() const override;

	float GetZoomFactor() const { return zoom_factor; }
	float GetZNear() const { return z_near; }
	float GetZFar() const { return z_far; }
	bool GetOrthographic() const { return orthographic; }
	float GetOrthographicSize() const { return orthographic_size; }

	// Not greater than 0 (or NaN) stores 0.
	void SetZoomFactor(const float &value);
	// At or beyond the far distance stores the far distance.
	void SetZNear(float value);
	// Not beyond the near distance stores the near distance.
	void SetZFar(float value);
	void SetOrthographic(const bool &value);
	// Not greater than 0 (or NaN) stores 0.
	void SetOrthographicSize(float value);

	// aspect holds one divisor per axis: (viewport width / height, 1) for a wide viewport.
	Matrix44 GetProjectionMatrix(const Vector2 &aspect) const;

	// The applying bodies of the setters.
	void CommitSetZoomFactor(float value);
	void CommitSetZNear(float value);
	void CommitSetZFar(float value);
	void CommitSetOrthographic(bool value) { orthographic = value; }
	void CommitSetOrthographicSize(float value);

	// 1 / tan(fov / 2), 3.2 by default.
	float zoom_factor;
	// Exactly the float below 0.1: the default lens has always used it.
	float z_near;
	float z_far = 50000;
	bool orthographic = false;
	float orthographic_size = 1;
};

// The normalised screen position of a world position seen by a perspective camera at world:
// (0, 0) the top-left, (1, 1) the bottom-right, z 0. False, with out untouched, for a position
// not in front of the camera.
bool Project(const Matrix4 &world, float zoom_factor, const Vector2 &aspect, const Vector3 &position, Vector3 &out);
// The world position at the screen position, screen.z being the distance along the view axis.
bool Unproject(const Matrix4 &world, float zoom_factor, const Vector2 &aspect, const Vector3 &screen, Vector3 &out);

} // namespace vx::core

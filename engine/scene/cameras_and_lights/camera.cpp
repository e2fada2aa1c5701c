/*
 * Keeps a camera's lens values and converts between world and screen positions. Each setter passes
 * its value through Defer to a Commit method, which clamps it against the state of that moment.
 * Project and Unproject are free functions that take the lens as arguments and handle the
 * perspective case only.
 */
#include "engine/scene/cameras_and_lights/camera.h"

#include "engine/math/projection.h"

#include <cstring>

namespace vx::core {

namespace {

const string camera_aspect("Camera");

// Copying the bytes is the defined way to reinterpret them; a pointer cast would break the
// aliasing rules.
float FloatFromBits(uint32_t bits) {
	float value;
	std::memcpy(&value, &bits, sizeof(value));
	return value;
}

// NaN compares false, so it lands on 0 too.
float PositiveOrZero(float value) { return value > 0 ? value : 0.f; }

} // namespace

Camera::Camera()
    : Component("vx::core::Camera"), zoom_factor(FloatFromBits(0x404CCCCDu)), z_near(FloatFromBits(0x3DCCCCCCu)) {}

const string &Camera::GetAspect() const { return camera_aspect; }

void Camera::SetZoomFactor(const float &value) { Defer(&Camera::CommitSetZoomFactor, float(value)); }
void Camera::SetZNear(float value) { Defer(&Camera::CommitSetZNear, value); }
void Camera::SetZFar(float value) { Defer(&Camera::CommitSetZFar, value); }
void Camera::SetOrthographic(const bool &value) { Defer(&Camera::CommitSetOrthographic, bool(value)); }
void Camera::SetOrthographicSize(float value) { Defer(&Camera::CommitSetOrthographicSize, value); }

void Camera::CommitSetZoomFactor(float value) { zoom_factor = PositiveOrZero(value); }
// Order matters when both distances move: from 0.1 and 50000, asking for near 60000 and then far
// 100000 leaves near at 50000, while far first gives both as asked.
void Camera::CommitSetZNear(float value) { z_near = value >= z_far ? z_far : value; }
void Camera::CommitSetZFar(float value) { z_far = value > z_near ? value : z_near; }
void Camera::CommitSetOrthographicSize(float value) { orthographic_size = PositiveOrZero(value); }

Matrix44 Camera::GetProjectionMatrix(const Vector2 &aspect) const {
	if (orthographic)
		return ComputeOrthographicProjectionMatrix(z_near, z_far, orthographic_size, aspect);
	return ComputePerspectiveProjectionMatrix(z_near, z_far, zoom_factor, aspect);
}

bool Project(const Matrix4 &world, float zoom_factor, const Vector2 &aspect, const Vector3 &position, Vector3 &out) {
	const Vector3 p = position * world.InversedFast();
	// Written as a negation so that a NaN depth is rejected too.
	if (!(p.z > 0))
		return false;
	const float k = 1.f / zoom_factor;
	out.x = (p.x / (p.z * aspect.x * k) + 1.f) * 0.5f;
	out.y = (1.f - p.y / (p.z * aspect.y * k)) * 0.5f;
	out.z = 0;
	return true;
}

// Inverts Project: with zoom 2 and aspect (1, 1), screen (0.75, 0.25, 4) gives d = 2 and the view
// position (1, 1, 4), which Project maps back to (0.75, 0.25).
bool Unproject(const Matrix4 &world, float zoom_factor, const Vector2 &aspect, const Vector3 &screen, Vector3 &out) {
	const float d = screen.z / zoom_factor;
	const Vector3 v((screen.x - 0.5f) * 2.f * d * aspect.x, (screen.y - 0.5f) * -2.f * d * aspect.y, d * zoom_factor);
	out = v * world;
	return true;
}

} // namespace vx::core

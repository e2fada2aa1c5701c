/*
 * Orbits a camera around a target from mouse input. Update changes only the stored rotation and
 * distance, and ApplyToNode turns them into a world matrix, so a change shows on a node once it is
 * applied.
 */
#include "engine/plus/orbital_controller.h"

#include "engine/math/matrix4.h"
#include "engine/plus/controller_input.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"

#include <cmath>

namespace vx {

namespace {

constexpr float TurnSpeed = 2.5f;
constexpr float NearestDistance = 1;

} // namespace

void OrbitalController::ApplyToNode(core::Node *node) {
	core::Transform *transform = node ? node->GetTransform() : nullptr;
	if (!transform)
		return;
	// The translation applied first.
	transform->SetWorld(Matrix4::TransformationMatrix(target, rotation, Vector3(1, 1, 1)) *
	                    Matrix4::TranslationMatrix(Vector3(0, 0, -distance)));
}

void OrbitalController::Update(time dt) {
	using D = input::Device;
	input::Device *mouse = Mouse();
	if (!mouse || GuiWantsMouse())
		return;
	const float t = StepSeconds(dt);

	if (mouse->IsButtonDown(D::Button0)) {
		// Pitch about the camera's own X axis, yaw about the world Y axis.
		const Matrix3 x = Matrix3::RotationMatrixXAxis(mouse->GetDelta(D::InputAxisY) * TurnSpeed * t);
		const Matrix3 y = Matrix3::RotationMatrixYAxis(mouse->GetDelta(D::InputAxisX) * TurnSpeed * t);
		rotation = y * rotation * x;
	}

	const float wheel = mouse->GetValue(D::InputRotY);
	if (wheel != 0) {
		// The factor is at least 1 for non-negative time steps, so zooming scales the distance and
		// never flips its sign. A wheel value of 1 over 0.016 s gives 1.32, taking 10 to about
		// 7.58, or to 13.2 the other way.
		const float k = std::fabs(wheel) * zoom_speed * t + 1;
		distance = wheel > 0 ? distance / k : distance * k;
		if (!(distance >= NearestDistance)) // also a distance that went NaN
			distance = NearestDistance;
	}
}

void OrbitalController::UpdateAndApplyToNode(core::Node *node, time dt) {
	Update(dt);
	ApplyToNode(node);
}

} // namespace vx

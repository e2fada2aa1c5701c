/*
 * Flies a camera with the keyboard and mouse in two stages. Update first moves a target position
 * and rotation from the input, then blends the visible pose towards them, and ApplyToNode copies
 * that pose to a node. The blend runs even without a device or with the input claimed by the GUI,
 * so a glide under way still finishes.
 */
#include "engine/plus/fps_controller.h"

#include "engine/math/matrix3.h"
#include "engine/plus/controller_input.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"

namespace vx {

namespace {

constexpr float TurnPerPixel = 0.005f;
constexpr float PitchLimit = 3.1415927f;

bool AnyDown(const input::Device &keyboard, std::initializer_list<input::Device::KeyCode> keys) {
	for (input::Device::KeyCode key : keys)
		if (keyboard.IsDown(key))
			return true;
	return false;
}

} // namespace

FPSController::FPSController(float x, float y, float z, float speed, float turbo)
    : pos(x, y, z), rot(0, 0, 0), target_pos(x, y, z), target_rot(0, 0, 0), speed(speed), turbo(turbo) {}

void FPSController::SetSmoothFactor(float position_factor, float rotation_factor) {
	pos_smooth = position_factor;
	rot_smooth = rotation_factor;
}

void FPSController::ApplyToNode(core::Node *node) {
	core::Transform *transform = node ? node->GetTransform() : nullptr;
	if (!transform)
		return;
	transform->SetPosition(pos);
	transform->SetRotation(rot);
}

void FPSController::Update(time dt) {
	using D = input::Device;
	const float t = StepSeconds(dt);
	input::Device *keyboard = Keyboard();
	input::Device *mouse = Mouse();

	// The movement axes come from the smoothed rotation, not the target one, so the camera flies
	// where it currently looks even while a turn is still catching up.
	const Matrix3 axes = Matrix3::FromEuler(rot, math::RotationOrderYXZ);
	const Vector3 forward = axes.GetZ(), right = axes.GetX();

	Vector3 move(0, 0, 0);
	float step = speed;
	if (keyboard && !GuiWantsKeyboard()) {
		// Tested in this order: forward wins over back and left over right.
		if (AnyDown(*keyboard, {D::KeyUp, D::KeyZ, D::KeyW}))
			move = forward;
		else if (AnyDown(*keyboard, {D::KeyDown, D::KeyS}))
			move = forward * -1.f;
		if (AnyDown(*keyboard, {D::KeyLeft, D::KeyQ, D::KeyA}))
			move = move - right;
		else if (AnyDown(*keyboard, {D::KeyRight, D::KeyD}))
			move = move + right;
		if (keyboard->IsDown(D::KeyLShift))
			step *= turbo;
	}
	target_pos = target_pos + move * t * step;

	if (mouse && !GuiWantsMouse() && mouse->IsButtonDown(D::Button0)) {
		// The mouse delta is already a distance moved, so unlike the keyboard step it isn't
		// multiplied by the elapsed time.
		target_rot.y += mouse->GetDelta(D::InputAxisX) * TurnPerPixel;
		target_rot.x += mouse->GetDelta(D::InputAxisY) * -TurnPerPixel;
		if (target_rot.x < -PitchLimit)
			target_rot.x = -PitchLimit;
		if (target_rot.x > PitchLimit)
			target_rot.x = PitchLimit;
	}

	// With a factor of 0.25, a position of 0 and a target of 10, successive calls give 2.5 and
	// then 4.375.
	pos = target_pos * pos_smooth + pos * (1 - pos_smooth);
	rot = target_rot * rot_smooth + rot * (1 - rot_smooth);
}

void FPSController::UpdateAndApplyToNode(core::Node *node, time dt) {
	Update(dt);
	ApplyToNode(node);
}

} // namespace vx

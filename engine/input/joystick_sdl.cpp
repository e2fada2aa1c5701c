/*
 * Reads one SDL joystick into a JoystickState and drives its constant force. Open must succeed
 * first, since it sets the handles the other methods use. Update passes a fresh state to Advance,
 * filled by Read while the joystick is attached, and ValueOf and ButtonOf later look up input
 * codes in the stored states.
 */
#include "engine/foundation/log.h"
#include "engine/input/native_devices.h"
#include "engine/window/library_sdl.h"

#include <cmath>

namespace vx::input {
namespace {

SDL_Joystick *Native(_SDL_Joystick *j) { return reinterpret_cast<SDL_Joystick *>(j); }
SDL_Haptic *Native(_SDL_Haptic *h) { return reinterpret_cast<SDL_Haptic *>(h); }

// A constant force along X whose level follows SetEffect; it runs until the device goes.
SDL_HapticEffect ConstantForceEffect(int16_t level) {
	SDL_HapticEffect effect{};
	effect.type = SDL_HAPTIC_CONSTANT;
	effect.constant.direction.type = SDL_HAPTIC_CARTESIAN;
	effect.constant.direction.dir[0] = 1;
	effect.constant.length = SDL_HAPTIC_INFINITY;
	effect.constant.level = level;
	return effect;
}

} // namespace

NativeJoystick::NativeJoystick(const string &name) : name(name) {}

NativeJoystick::~NativeJoystick() {
	// The haptic handle was opened from the joystick, so it is closed first.
	if (haptic)
		Sdl().HapticClose(Native(haptic));
	if (joystick)
		Sdl().JoystickClose(Native(joystick));
}

bool NativeJoystick::Open(int32_t instance_id) {
	// Device indexes shift as joysticks come and go, so the match is on the instance id; the loop
	// stops once one opens.
	const int count = Sdl().NumJoysticks();
	for (int i = 0; i < count && !joystick; ++i)
		if (Sdl().JoystickGetDeviceInstanceID(i) == instance_id)
			joystick = reinterpret_cast<_SDL_Joystick *>(Sdl().JoystickOpen(i));
	if (!joystick)
		return false;
	haptic = reinterpret_cast<_SDL_Haptic *>(Sdl().HapticOpenFromJoystick(Native(joystick)));
	if (haptic && Sdl().HapticSetAutocenter(Native(haptic), 0) != 0)
		warn("Failed to disable force feedback spring");
	SDL_HapticEffect force = ConstantForceEffect(0);
	if (haptic)
		effect = Sdl().HapticNewEffect(Native(haptic), &force);
	// Without force feedback effect stays -1 and the joystick still counts as open; SetEffect then
	// answers false.
	if (effect < 0) {
		warn("Failed to create device force feedback effect");
		return true;
	}
	// Runs at level 0, so no force is felt until SetEffect raises the level.
	Sdl().HapticRunEffect(Native(haptic), effect, 1);
	return true;
}

void NativeJoystick::Update(Window::Handle) {
	State read;
	SDL_Joystick *j = Native(joystick);
	// A detached joystick passes on the default state, so held buttons show a release and the hat
	// reads centred.
	if (Sdl().JoystickGetAttached(j))
		Read(read);
	Advance(read);
}

void NativeJoystick::Read(State &state) {
	SDL_Joystick *j = Native(joystick);
	// The axes on DirectInput's default range, 0 to 65535.
	const int axes = Sdl().JoystickNumAxes(j);
	// Shifts SDL's signed range: -32768 becomes 0, 0 becomes 32768 and 32767 becomes 65535. Axes
	// past the eighth are ignored.
	for (int i = 0; i < 8 && i < axes; ++i)
		state.axes[i] = int32_t(Sdl().JoystickGetAxis(j, i)) + 32768;
	const int buttons = Sdl().JoystickNumButtons(j);
	for (int i = 0; i < 31 && i < buttons; ++i)
		state.buttons[i] = Sdl().JoystickGetButton(j, i);
	if (Sdl().JoystickNumHats(j) > 0) {
		switch (Sdl().JoystickGetHat(j, 0)) {
		case SDL_HAT_UP: state.hat = 0; break;
		case SDL_HAT_RIGHT: state.hat = 9000; break;
		case SDL_HAT_DOWN: state.hat = 18000; break;
		case SDL_HAT_LEFT: state.hat = 27000; break;
		case SDL_HAT_RIGHTUP: state.hat = 4500; break;
		case SDL_HAT_RIGHTDOWN: state.hat = 13500; break;
		case SDL_HAT_LEFTDOWN: state.hat = 22500; break;
		case SDL_HAT_LEFTUP: state.hat = 31500; break;
		default: state.hat = -1; break;
		}
	}
}

float NativeJoystick::ValueOf(const State &state, InputCode code) {
	// X, Y, Z, slider 0, slider 1, RX, RY, RZ in the order of the input codes.
	switch (code) {
	case InputAxisX: return float(state.axes[0]);
	case InputAxisY: return float(state.axes[1]);
	case InputAxisZ: return float(state.axes[2]);
	// The record keeps the rotations at 3 to 5 and the sliders at 6 and 7, so the indexes jump
	// here.
	case InputAxisS: return float(state.axes[6]);
	case InputAxisT: return float(state.axes[7]);
	case InputRotX: return float(state.axes[3]);
	case InputRotY: return float(state.axes[4]);
	case InputRotZ: return float(state.axes[5]);
	default: return 0;
	}
}

bool NativeJoystick::ButtonOf(const State &state, ButtonCode button) {
	// The code itself is the index, which relies on Button0 to Button30 having the values 0 to 30.
	if (button >= Button0 && button <= Button30)
		return state.buttons[button] != 0;
	switch (button) {
	case ButtonCrossUp: return state.hat == 0;
	case ButtonCrossDown: return state.hat == 18000;
	case ButtonCrossLeft: return state.hat == 27000;
	case ButtonCrossRight: return state.hat == 9000;
	default: return false;
	}
}

bool NativeJoystick::SetEffect(Effect kind, float value) {
	if (kind != ConstantForce || effect < 0)
		return false;
	// The value is on DirectInput's -10000 to 10000 scale; beyond it (and NaN) it is held.
	const float held = std::isnan(value) ? 0.0f : std::fmin(std::fmax(std::trunc(value), -10000.0f), 10000.0f);
	// Scales to SDL's 16-bit level: 5000 gives 16383.5, cut to 16383, and the clamp at 10000 keeps
	// the result within int16_t.
	SDL_HapticEffect force = ConstantForceEffect(int16_t(held * 32767.0f / 10000.0f));
	Sdl().HapticUpdateEffect(Native(haptic), effect, &force);
	return true;
}

} // namespace vx::input

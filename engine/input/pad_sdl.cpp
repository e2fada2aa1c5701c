/*
 * Presents one SDL game controller as an XInput-style snapshot of button bits, thumb axes and
 * trigger bytes. Update makes sure a controller is open, reads a fresh State and hands it to
 * Advance; ValueOf and ButtonOf then interpret a State without touching SDL. SetEffect stores
 * motor speeds that outlast a disconnection, and Rumble sends them to the device. Attach, Read and
 * Rumble take no lock themselves: their callers hold controller_lock.
 */
#include "engine/foundation/format.h"
#include "engine/input/native_devices.h"
#include "engine/window/library_sdl.h"

#include <cmath>

namespace vx::input {
namespace {

// SDL caps a rumble's length; a vibration lasts until changed, so it is re-armed this long
// before it would stop.
constexpr uint32_t rumble_length_ms = 0xFFFF;
// A rumble sent at tick 0 ends at 65535 and is sent again by the first Update at tick 60535 or
// later. Updates more than 5 seconds apart can therefore leave a gap in the vibration.
constexpr uint32_t rumble_rearm_margin_ms = 5000;

SDL_GameController *Native(_SDL_GameController *c) { return reinterpret_cast<SDL_GameController *>(c); }

// The pad's button bits, as XInput numbers them.
enum PadBit : uint16_t {
	DpadUp = 0x0001,
	DpadDown = 0x0002,
	DpadLeft = 0x0004,
	DpadRight = 0x0008,
	Start = 0x0010,
	Back = 0x0020,
	LeftThumb = 0x0040,
	RightThumb = 0x0080,
	LeftShoulder = 0x0100,
	RightShoulder = 0x0200,
	A = 0x1000,
	B = 0x2000,
	X = 0x4000,
	Y = 0x8000,
};

struct BitOfButton {
	SDL_GameControllerButton button;
	uint16_t bit;
};
constexpr BitOfButton button_bits[] = {
    {SDL_CONTROLLER_BUTTON_A, A},
    {SDL_CONTROLLER_BUTTON_B, B},
    {SDL_CONTROLLER_BUTTON_X, X},
    {SDL_CONTROLLER_BUTTON_Y, Y},
    {SDL_CONTROLLER_BUTTON_BACK, Back},
    {SDL_CONTROLLER_BUTTON_START, Start},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, LeftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, RightShoulder},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, LeftThumb},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, RightThumb},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, DpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, DpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, DpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, DpadRight},
};

// SDL's y axes point down, the pad's up; -(-32768) does not fit and becomes 32767.
int16_t Upwards(int16_t v) { return v == -32768 ? int16_t(32767) : int16_t(-v); }

// SDL gives triggers 0 to 32767; the pad's dead zone is on a 0 to 255 scale.
uint8_t TriggerByte(int16_t v) { return v <= 0 ? 0 : uint8_t(int32_t(v) * 255 / 32767); }

// The dead zone is subtracted, not just cut off, so the value rises from 0 at its edge without a
// jump.
float Thumb(int16_t v, float dead_zone, float scale) {
	if (v > dead_zone)
		return (float(v) - dead_zone) * scale;
	if (v < -dead_zone)
		return (float(v) + dead_zone) * scale;
	return 0;
}

// Triggers up to 30 read as 0; above that, 31 gives about 0.004 and 255 gives 225 / 255, about
// 0.88.
float Trigger(uint8_t t) { return t > 30 ? float(t - 30) * 0.003921569f : 0; }

} // namespace

// For a code without a range, min and max are left untouched and the result is false.
bool PadValueRange(Device::InputCode code, float &min, float &max) {
	switch (code) {
	case Device::InputAxisX:
	case Device::InputAxisY:
	case Device::InputAxisS:
	case Device::InputAxisT:
		min = -1;
		max = 1;
		return true;
	case Device::InputButton0:
	case Device::InputButton1:
		min = 0;
		max = 1;
		return true;
	default: return false;
	}
}

NativePad::NativePad(uint32_t index) : name(format("XINPUT%1").arg(index)), index(index) {}

NativePad::~NativePad() {
	if (!controller)
		return;
	// Zero speeds stop the motors first; a rumble may still have up to 65 seconds to run.
	Sdl().GameControllerRumble(Native(controller), 0, 0, 0);
	Sdl().GameControllerClose(Native(controller));
}

// Keeps the open controller while SDL reports it attached; otherwise closes it and searches again.
// While the slot stays empty each call repeats the search, which is how a pad plugged in later is
// found.
bool NativePad::Attach() {
	if (controller && Sdl().GameControllerGetAttached(Native(controller)))
		return true;
	if (controller) {
		Sdl().GameControllerClose(Native(controller));
		controller = nullptr;
	}
	// Slot n takes the n-th game controller in device order.
	uint32_t seen = 0;
	const int count = Sdl().NumJoysticks();
	for (int i = 0; i < count; ++i) {
		// Plain joysticks do not use up a slot: with a controller, a joystick and a controller
		// connected, index 1 opens device 2.
		if (!Sdl().IsGameController(i))
			continue;
		if (seen++ != index)
			continue;
		controller = reinterpret_cast<_SDL_GameController *>(Sdl().GameControllerOpen(i));
		// A newly opened device has not been told the speeds set earlier, so running motors are
		// started again here.
		if (controller && (left_motor || right_motor))
			Rumble();
		// A failed open ends the search, since the controllers after this one belong to other
		// slots.
		return controller != nullptr;
	}
	return false;
}

bool NativePad::IsConnected() {
	std::lock_guard held(controller_lock);
	return Attach();
}

void NativePad::Update(Window::Handle) {
	std::lock_guard held(controller_lock);
	State read;
	if (Attach())
		Read(read);
	// Runs without a pad too, with the State as constructed, so that a lost pad does not go on
	// repeating its last reading.
	Advance(read);
	if (controller && (left_motor || right_motor) && Sdl().GetTicks64() + rumble_rearm_margin_ms >= rumble_ends)
		Rumble();
}

// Needs an open controller and a State whose buttons start clear: bits are only added, never
// removed.
void NativePad::Read(State &state) {
	SDL_GameController *c = Native(controller);
	for (const BitOfButton &b : button_bits)
		if (Sdl().GameControllerGetButton(c, b.button))
			state.buttons |= b.bit;
	state.thumb_lx = Sdl().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
	state.thumb_ly = Upwards(Sdl().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
	state.thumb_rx = Sdl().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
	state.thumb_ry = Upwards(Sdl().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
	state.left_trigger = TriggerByte(Sdl().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
	state.right_trigger = TriggerByte(Sdl().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
}

// Each scale is 1 / (32767 - dead zone), so full deflection gives 1. A left stick at 20000 gives
// (20000 - 7849) * 4.0131632e-5, about 0.49. The codes that fall to 0 are the ones PadValueRange
// rejects.
float NativePad::ValueOf(const State &state, InputCode code) {
	switch (code) {
	case InputAxisX: return Thumb(state.thumb_lx, 7849, 4.0131632e-5f);
	case InputAxisY: return Thumb(state.thumb_ly, 7849, 4.0131632e-5f);
	case InputAxisS: return Thumb(state.thumb_rx, 8689, 4.153169e-5f);
	case InputAxisT: return Thumb(state.thumb_ry, 8689, 4.153169e-5f);
	case InputButton0: return Trigger(state.left_trigger);
	case InputButton1: return Trigger(state.right_trigger);
	default: return 0;
	}
}

bool NativePad::ButtonOf(const State &state, ButtonCode button) {
	uint16_t bit = 0;
	switch (button) {
	case Button0: bit = A; break;
	case Button1: bit = B; break;
	case Button2: bit = X; break;
	case Button3: bit = Y; break;
	case ButtonBack: bit = Back; break;
	case ButtonStart: bit = Start; break;
	case ButtonL1: bit = LeftShoulder; break;
	case ButtonR1: bit = RightShoulder; break;
	case ButtonL3: bit = LeftThumb; break;
	case ButtonR3: bit = RightThumb; break;
	case ButtonCrossUp: bit = DpadUp; break;
	case ButtonCrossDown: bit = DpadDown; break;
	case ButtonCrossLeft: bit = DpadLeft; break;
	case ButtonCrossRight: bit = DpadRight; break;
	default: return false;
	}
	return (state.buttons & bit) != 0;
}

bool NativePad::SetEffect(Effect effect, float strength) {
	if (effect > VibrateRight)
		return false;
	// Out-of-range strengths (and NaN) are held to the motors' range instead of wrapping.
	const float clamped = std::isnan(strength) ? 0.0f : std::fmin(std::fmax(strength, 0.0f), 1.0f);
	// The fraction is cut off: 0.5 gives 32767 and 1 gives 65535. Without the clamp above, the
	// conversion of a value outside 16 bits would be undefined.
	const auto speed = uint16_t(clamped * 65535.0f);
	std::lock_guard held(controller_lock);
	// Each test excludes only the opposite side, so an accepted effect that is neither VibrateLeft
	// nor VibrateRight sets both motors.
	if (effect != VibrateRight)
		left_motor = speed;
	if (effect != VibrateLeft)
		right_motor = speed;
	// The speeds are stored before this, so an absent pad gets them once Attach opens it. Zero
	// speeds are sent as well, unlike in Update, because they have to stop a running rumble.
	if (Attach())
		Rumble();
	return true;
}

// Both speeds go out together because each SDL call replaces the rumble before it; sending one
// motor alone would silence the other.
void NativePad::Rumble() {
	Sdl().GameControllerRumble(Native(controller), left_motor, right_motor, rumble_length_ms);
	rumble_ends = Sdl().GetTicks64() + rumble_length_ms;
}

} // namespace vx::input

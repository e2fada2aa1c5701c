#pragma once

#include "engine/foundation/string.h"
#include "engine/input/keyboard.h"
#include "engine/input/mouse.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// The platform's opaque records; only the platform files see inside.
struct _SDL_GameController;
struct _SDL_Joystick;
struct _SDL_Haptic;

namespace vx::input {

// The keyboard fed from the key events of the window pump: SDL's own key state does not see
// events pushed into the queue, so the engine keeps its own table per scancode.
class NativeKeyboard : public Keyboard {
public:
	static constexpr int scancode_count = 512;

	// On the pumping thread; scancodes out of range are ignored.
	void OnKey(int scancode, bool down);
	void Update(Window::Handle window) override;

private:
	std::atomic<uint8_t> live[scancode_count] = {};
};

// The mouse fed from the motion, button and wheel events of the window pump.
class NativeMouse : public Mouse {
public:
	void OnMotion(int x, int y);
	void OnButton(int button, bool down);
	void OnWheel(float horizontal, float vertical);
	void Update(Window::Handle window) override;

private:
	std::atomic<int> live_x{0}, live_y{0};
	std::atomic<uint8_t> live_left{0}, live_right{0}, live_middle{0};
	// Notches moved since the last update; Update takes them.
	std::atomic<float> wheel_accumulator{0}, horizontal_wheel_accumulator{0};
};

// What a pad reads, as an XInput pad holds it.
struct PadState {
	uint16_t buttons = 0;
	uint8_t left_trigger = 0, right_trigger = 0;
	int16_t thumb_lx = 0, thumb_ly = 0, thumb_rx = 0, thumb_ry = 0;
};

// What a joystick reads, as DirectInput holds it.
struct JoystickState {
	int32_t axes[8] = {}; // X, Y, Z, RX, RY, RZ, slider 0, slider 1, from 0 to 65535
	uint8_t buttons[31] = {};
	int32_t hat = -1; // hundredths of a degree; -1 centred
};

// The range pads report for their sticks and triggers.
bool PadValueRange(Device::InputCode code, float &min, float &max);

// A pad polled into a current and a last state, which Readings' static ValueOf and ButtonOf read.
template <class State, class Readings> class PolledPad : public Device {
public:
	Type GetType() const override { return TypePad; }
	bool IsButtonDown(ButtonCode button) const override { return Readings::ButtonOf(Current(), button); }
	bool WasButtonDown(ButtonCode button) const override { return Readings::ButtonOf(Last(), button); }
	float GetValue(InputCode code) const override { return Readings::ValueOf(Current(), code); }
	float GetLastValue(InputCode code) const override { return Readings::ValueOf(Last(), code); }
	bool GetValueRange(InputCode code, float &min, float &max) const override { return PadValueRange(code, min, max); }
	void SyncLastState() override {
		std::lock_guard held(state_lock);
		last = current;
	}

protected:
	// Copies taken under the state lock: queries come from other threads than the update.
	State Current() const {
		std::lock_guard held(state_lock);
		return current;
	}
	State Last() const {
		std::lock_guard held(state_lock);
		return last;
	}
	// Makes the state read the current one and the current one the last.
	void Advance(const State &read) {
		std::lock_guard held(state_lock);
		last = current;
		current = read;
	}

private:
	mutable std::mutex state_lock;
	State current, last;
};

// Game pad n (0 to 3): the n-th game controller attached, read as an XInput pad is.
class NativePad : public PolledPad<PadState, NativePad> {
public:
	using State = PadState;

	explicit NativePad(uint32_t index);
	~NativePad() override;

	const char *GetName() const override { return name.text(); }
	void Update(Window::Handle window) override;
	bool SetEffect(Effect effect, float strength) override;

	// True while a controller is attached to this slot.
	bool IsConnected();

	static float ValueOf(const State &state, InputCode code);
	static bool ButtonOf(const State &state, ButtonCode button);

private:
	// Opens the slot's controller when none is attached; false when there is none.
	bool Attach();
	// The attached controller's state, as the pad's record holds it.
	void Read(State &state);
	void Rumble();

	string name;
	uint32_t index;
	// SetEffect comes from script threads while Update runs on the rendering worker: the
	// controller and the motors are changed under this lock.
	std::mutex controller_lock;
	_SDL_GameController *controller = nullptr;
	uint16_t left_motor = 0, right_motor = 0;
	// When the running rumble stops by itself; re-armed before, while a motor turns.
	uint64_t rumble_ends = 0;
};

// A joystick as DirectInput reads one, with a constant-force effect when it has force feedback.
class NativeJoystick : public PolledPad<JoystickState, NativeJoystick> {
public:
	using State = JoystickState;

	explicit NativeJoystick(const string &name);
	~NativeJoystick() override;
	// Opens the joystick of that instance; false when it is gone.
	bool Open(int32_t instance_id);

	const char *GetName() const override { return name.text(); }
	void Update(Window::Handle window) override;
	bool SetEffect(Effect effect, float value) override;

	static float ValueOf(const State &state, InputCode code);
	static bool ButtonOf(const State &state, ButtonCode button);

private:
	void Read(State &state);

	string name;
	_SDL_Joystick *joystick = nullptr;
	_SDL_Haptic *haptic = nullptr;
	int effect = -1;
};

} // namespace vx::input

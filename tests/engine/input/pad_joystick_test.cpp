/*
 * Tests game controllers and joysticks with SDL virtual devices, so no hardware is needed. A test
 * attaches a virtual device, sets its axes, buttons or hat, and calls Frame so that SDL and then
 * the input system take the new state over. Controllers are read through the "xinput" slots, with
 * dead zones and scaling, while other joysticks are read through "dinput" ids with unscaled axes.
 * Rumble runs the other way: SetEffect reaches a callback that records the motor strengths.
 */
#include "tests/engine/input/bound_system.h"

#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using vx::input::Device;
using vx::test::BoundSystem;

// The motor strengths SDL was asked for, low-frequency motor first, in order of the calls.
struct RumbleRecord {
	std::vector<std::pair<uint16_t, uint16_t>> calls;
};

// Called by SDL with the pointer stored in the device description; returning 0 reports success.
int RecordRumble(void *userdata, Uint16 low, Uint16 high) {
	static_cast<RumbleRecord *>(userdata)->calls.emplace_back(low, high);
	return 0;
}

// A virtual device, opened so that the test can move its axes and press its buttons.
class VirtualDevice {
public:
	VirtualDevice(SDL_JoystickType type, const char *name, RumbleRecord *rumble = nullptr) {
		SDL_VirtualJoystickDesc desc{};
		desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
		desc.type = uint16_t(type);
		// Six axes, as many as the joystick test moves by index from 0 to 5.
		desc.naxes = SDL_CONTROLLER_AXIS_MAX;
		desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
		desc.nhats = 1;
		desc.name = name;
		// A plain pointer that SDL hands back on each rumble call, so the record has to outlive
		// the device.
		desc.userdata = rumble;
		if (rumble)
			desc.Rumble = RecordRumble;
		const int index = SDL_JoystickAttachVirtualEx(&desc);
		EXPECT_GE(index, 0) << SDL_GetError();
		joystick = SDL_JoystickOpen(index);
		EXPECT_NE(joystick, nullptr) << SDL_GetError();
		// Kept because the device index can change as other devices come and go, while the
		// instance id stays the same.
		instance = SDL_JoystickInstanceID(joystick);
	}
	~VirtualDevice() {
		SDL_JoystickClose(joystick);
		// Finds the device's present index by its instance id; the one returned at attach time may
		// now belong to another device.
		for (int i = 0; i < SDL_NumJoysticks(); ++i)
			if (SDL_JoystickGetDeviceInstanceID(i) == instance)
				SDL_JoystickDetachVirtual(i);
	}
	// The new value is picked up when SDL next updates its joysticks, so a Frame has to follow
	// before a device can show it.
	void Axis(int axis, int16_t value) { ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, axis, value), 0); }
	void Button(int button, bool down) { ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, button, down), 0); }
	void Hat(uint8_t value) { ASSERT_EQ(SDL_JoystickSetVirtualHat(joystick, 0, value), 0); }

	SDL_Joystick *joystick = nullptr;
	SDL_JoystickID instance = -1;
};

// Joysticks are looked for when the system is made; the subsystem must run before they attach.
class Pads : public testing::Test {
protected:
	void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
	// Runs after the locals of the test body are gone, so virtual devices are detached while the
	// subsystem is still up.
	void TearDown() override { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
};

TEST_F(Pads, SticksAndTriggersScaleWithTheirDeadZones) {
	struct Case {
		SDL_GameControllerAxis axis;
		int16_t raw;
		Device::InputCode code;
		float expected;
	};
	// A stick gives (raw - dead zone) * scale, with the sign kept: 32767 - 7849 = 24918 steps, or
	// just about 1. Flipping y turns -32768 into 32767, hence 24918 there and not 24919. For a
	// trigger, -25058 is 7710 above released, and 7710 * 255 / 65535 = 30, which is still inside
	// the dead zone.
	const Case cases[] = {
	    {SDL_CONTROLLER_AXIS_LEFTX, 7849, Device::InputAxisX, 0},
	    {SDL_CONTROLLER_AXIS_LEFTX, 7850, Device::InputAxisX, 4.0131632e-5f},
	    {SDL_CONTROLLER_AXIS_LEFTX, -7849, Device::InputAxisX, 0},
	    {SDL_CONTROLLER_AXIS_LEFTX, 32767, Device::InputAxisX, 24918 * 4.0131632e-5f},
	    {SDL_CONTROLLER_AXIS_LEFTX, -32768, Device::InputAxisX, -24919 * 4.0131632e-5f},
	    // SDL's y points down, the pad's up.
	    {SDL_CONTROLLER_AXIS_LEFTY, 32767, Device::InputAxisY, -24918 * 4.0131632e-5f},
	    {SDL_CONTROLLER_AXIS_LEFTY, -32768, Device::InputAxisY, 24918 * 4.0131632e-5f},
	    {SDL_CONTROLLER_AXIS_RIGHTX, 8689, Device::InputAxisS, 0},
	    {SDL_CONTROLLER_AXIS_RIGHTX, 8690, Device::InputAxisS, 4.153169e-5f},
	    {SDL_CONTROLLER_AXIS_RIGHTY, -32767, Device::InputAxisT, 24078 * 4.153169e-5f},
	    // Triggers on a 0 to 255 scale with a dead zone of 30; a full pull is 225/255. The virtual
	    // pad's trigger axes span the whole raw range: -32768 is released, 0 half pulled.
	    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, Device::InputButton0, 225 * 0.003921569f},
	    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768, Device::InputButton0, 0},
	    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, -25058, Device::InputButton0, 0},
	    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0, Device::InputButton1, (127 - 30) * 0.003921569f},
	};
	VirtualDevice pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "virtual pad");
	BoundSystem bound;
	Device *device = bound.system->GetDevice("xinput0");
	ASSERT_NE(device, nullptr);
	for (const Case &c : cases) {
		pad.Axis(c.axis, c.raw);
		bound.Frame();
		EXPECT_FLOAT_EQ(device->GetValue(c.code), c.expected) << c.axis << " " << c.raw;
		const bool trigger = c.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || c.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
		// Back to rest for the next case. A trigger rests at -32768, since 0 would leave it half
		// pulled.
		pad.Axis(c.axis, trigger ? -32768 : 0);
	}
	float min = 5, max = 5;
	EXPECT_TRUE(device->GetValueRange(Device::InputAxisT, min, max));
	EXPECT_EQ(min, -1);
	EXPECT_EQ(max, 1);
	EXPECT_TRUE(device->GetValueRange(Device::InputButton1, min, max));
	// A trigger's range starts at 0, a stick's at -1. The pad has no Z axis, so that code has no
	// range and reads 0.
	EXPECT_EQ(min, 0);
	EXPECT_FALSE(device->GetValueRange(Device::InputAxisZ, min, max));
	EXPECT_EQ(device->GetValue(Device::InputAxisZ), 0);
}

TEST_F(Pads, ButtonsMapAsOnAnXInputPad) {
	struct Case {
		SDL_GameControllerButton sdl;
		Device::ButtonCode button;
	};
	const Case cases[] = {
	    {SDL_CONTROLLER_BUTTON_A, Device::Button0},
	    {SDL_CONTROLLER_BUTTON_B, Device::Button1},
	    {SDL_CONTROLLER_BUTTON_X, Device::Button2},
	    {SDL_CONTROLLER_BUTTON_Y, Device::Button3},
	    {SDL_CONTROLLER_BUTTON_BACK, Device::ButtonBack},
	    {SDL_CONTROLLER_BUTTON_START, Device::ButtonStart},
	    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Device::ButtonL1},
	    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Device::ButtonR1},
	    {SDL_CONTROLLER_BUTTON_LEFTSTICK, Device::ButtonL3},
	    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, Device::ButtonR3},
	    {SDL_CONTROLLER_BUTTON_DPAD_UP, Device::ButtonCrossUp},
	    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Device::ButtonCrossDown},
	    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Device::ButtonCrossLeft},
	    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Device::ButtonCrossRight},
	    // The guide button has no code.
	    {SDL_CONTROLLER_BUTTON_GUIDE, Device::ButtonLast},
	};
	VirtualDevice pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "virtual pad");
	BoundSystem bound;
	Device &device = *bound.system->GetDevice("xinput0");
	for (const Case &c : cases) {
		pad.Button(c.sdl, true);
		bound.Frame();
		// Starts one before the first code and ends on ButtonLast itself, so that the codes just
		// outside the range are shown to answer false.
		for (int b = -1; b <= Device::ButtonLast; ++b)
			EXPECT_EQ(device.IsButtonDown(Device::ButtonCode(b)), b == c.button && b != Device::ButtonLast)
			    << c.sdl << " " << b;
		// For the guide button the expected code is ButtonLast, which must never report an edge.
		EXPECT_EQ(device.WasButtonPressed(c.button), c.button != Device::ButtonLast);
		pad.Button(c.sdl, false);
		bound.Frame();
		EXPECT_EQ(device.WasButtonReleased(c.button), c.button != Device::ButtonLast);
	}
}

TEST_F(Pads, VibrationIsClampedAndKeepsTheOtherMotor) {
	struct Case {
		Device::Effect effect;
		float strength;
		bool answer;
		std::pair<uint16_t, uint16_t> motors;
	};
	// The order matters, as a one-sided effect keeps what the case before left in the other motor.
	// Left 0 after a full Vibrate gives {0, 65535}; right 0.5 is 32767.5, cut to 32767; left 2 is
	// clamped to 1 and gives {65535, 32767}. A negative strength and a NaN both become 0.
	const Case cases[] = {
	    {Device::Vibrate, 1, true, {65535, 65535}},
	    {Device::VibrateLeft, 0, true, {0, 65535}},
	    {Device::VibrateRight, 0.5f, true, {0, 32767}},
	    {Device::VibrateLeft, 2, true, {65535, 32767}},
	    {Device::VibrateRight, -0.1f, true, {65535, 0}},
	    {Device::VibrateLeft, std::numeric_limits<float>::quiet_NaN(), true, {0, 0}},
	    {Device::ConstantForce, 1, false, {0, 0}},
	};
	// Declared before the pad, and the pad before the system, so that destruction runs the other
	// way round and a late rumble call still finds its record.
	RumbleRecord rumble;
	VirtualDevice pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "virtual pad", &rumble);
	BoundSystem bound;
	Device &device = *bound.system->GetDevice("xinput0");
	for (const Case &c : cases) {
		rumble.calls.clear();
		EXPECT_EQ(device.SetEffect(c.effect, c.strength), c.answer) << c.effect << " " << c.strength;
		if (c.answer) {
			ASSERT_FALSE(rumble.calls.empty()) << c.effect << " " << c.strength;
			// The last call decides; how many calls one effect takes is left open.
			EXPECT_EQ(rumble.calls.back(), c.motors) << c.effect << " " << c.strength;
		} else {
			// An effect the pad does not know is refused without touching the motors.
			EXPECT_TRUE(rumble.calls.empty());
		}
	}
	// Destroying the system stops the motors.
	device.SetEffect(Device::Vibrate, 1);
	rumble.calls.clear();
	// Done by hand while the pad is still attached, so that the stop can be recorded. The later
	// reset in the destructor then finds an empty pointer.
	bound.system.reset();
	ASSERT_FALSE(rumble.calls.empty());
	EXPECT_EQ(rumble.calls.back(), (std::pair<uint16_t, uint16_t>{0, 0}));
}

TEST_F(Pads, SlotsFollowTheAttachedControllers) {
	BoundSystem bound;
	vx::vector<vx::input::DeviceDesc> devices;
	bound.system->GetDevices(devices);
	// Asks for a new list at each call, so the answer reflects what is attached at that moment.
	const auto listed = [&](const char *id) {
		devices.clear();
		bound.system->GetDevices(devices);
		for (uint32_t i = 0; i < devices.size(); ++i)
			if (std::string(devices[i].id.text()) == id)
				return true;
		return false;
	};
	// Taken before any controller exists and used to the end of the test: the slot stays the same
	// object while pads come and go.
	Device &slot = *bound.system->GetDevice("xinput0");
	EXPECT_FALSE(listed("xinput0")) << "no controller yet";
	bound.Frame();
	EXPECT_EQ(slot.GetValue(Device::InputAxisX), 0);
	{
		// Plugged in after the system was made: the slot finds it.
		VirtualDevice pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, "late pad");
		// Checked before any Frame, so the list notices the new pad without a device update.
		EXPECT_TRUE(listed("xinput0"));
		EXPECT_FALSE(listed("xinput1"));
		pad.Button(SDL_CONTROLLER_BUTTON_A, true);
		bound.Frame();
		EXPECT_TRUE(slot.IsButtonDown(Device::Button0));
	}
	// Unplugged: it reads zero again.
	bound.Frame();
	EXPECT_FALSE(slot.IsButtonDown(Device::Button0));
	// The pad vanished with its button held and no release was sent, yet the slot still reports
	// the release edge.
	EXPECT_TRUE(slot.WasButtonReleased(Device::Button0));
	EXPECT_FALSE(listed("xinput0"));
}

TEST_F(Pads, JoysticksReadAsDirectInputDevices) {
	// Starts recording before the device is made, as the request for "dinput0" is expected to log
	// a line.
	vx::test::RecordedLog log;
	VirtualDevice stick(SDL_JOYSTICK_TYPE_FLIGHT_STICK, "virtual stick");
	VirtualDevice twin(SDL_JOYSTICK_TYPE_FLIGHT_STICK, "virtual stick");
	BoundSystem bound;
	vx::vector<vx::input::DeviceDesc> devices;
	bound.system->GetDevices(devices);
	std::vector<std::string> ids;
	for (uint32_t i = 0; i < devices.size(); ++i)
		ids.push_back(std::string(devices[i].id.text()) + "=" + devices[i].name.text());
	// The second of two identical products shares the first one's entry.
	EXPECT_EQ(std::count(ids.begin(), ids.end(), "dinput0=virtual stick"), 1);
	EXPECT_EQ(bound.system->GetDevice("dinput1"), nullptr);

	// The virtual stick has no force feedback. That is logged as a failure, but the device is
	// still returned and can be read.
	Device *device = bound.system->GetDevice("dinput0");
	ASSERT_NE(device, nullptr);
	EXPECT_EQ(device, bound.system->GetDevice("dinput0"));
	EXPECT_STREQ(device->GetName(), "virtual stick");
	EXPECT_EQ(device->GetType(), Device::TypePad);
	const std::vector<std::string> lines = log.Take();
	EXPECT_NE(std::find_if(lines.begin(), lines.end(),
	                       [](const std::string &l) {
		                       return l.find("Failed to create device force feedback effect") != std::string::npos;
	                       }),
	          lines.end());
	EXPECT_FALSE(device->SetEffect(Device::ConstantForce, 5000)) << "no force feedback";

	struct AxisCase {
		int axis;
		int16_t raw;
		Device::InputCode code;
	};
	for (const AxisCase &c : {AxisCase{0, -32768, Device::InputAxisX}, AxisCase{1, 0, Device::InputAxisY},
	                          AxisCase{2, 32767, Device::InputAxisZ}, AxisCase{3, 100, Device::InputRotX},
	                          AxisCase{4, -100, Device::InputRotY}, AxisCase{5, 1, Device::InputRotZ}}) {
		stick.Axis(c.axis, c.raw);
		bound.Frame();
		// Joystick axes are shifted to 0..65535 with no dead zone: -32768 reads 0, 0 reads 32768
		// and 32767 reads 65535. Even a raw 1 shows, as 32769.
		EXPECT_EQ(device->GetValue(c.code), float(c.raw + 32768)) << c.axis;
	}
	struct HatCase {
		uint8_t hat;
		Device::ButtonCode down;
	};
	// ButtonLast stands for no direction expected. A diagonal such as right-up sets none of the
	// four, not two of them.
	for (const HatCase &c :
	     {HatCase{SDL_HAT_UP, Device::ButtonCrossUp}, HatCase{SDL_HAT_RIGHT, Device::ButtonCrossRight},
	      HatCase{SDL_HAT_DOWN, Device::ButtonCrossDown}, HatCase{SDL_HAT_LEFT, Device::ButtonCrossLeft},
	      HatCase{SDL_HAT_RIGHTUP, Device::ButtonLast}, HatCase{SDL_HAT_CENTERED, Device::ButtonLast}}) {
		stick.Hat(c.hat);
		bound.Frame();
		for (auto b :
		     {Device::ButtonCrossUp, Device::ButtonCrossDown, Device::ButtonCrossLeft, Device::ButtonCrossRight})
			EXPECT_EQ(device->IsButtonDown(b), b == c.down) << int(c.hat) << " " << b;
	}
	// Joystick buttons keep their zero-based index, so index 14 is Button14 and its neighbour
	// stays up.
	stick.Button(14, true);
	bound.Frame();
	EXPECT_TRUE(device->WasButtonPressed(Device::Button14));
	EXPECT_FALSE(device->IsButtonDown(Device::Button15));
}

} // namespace

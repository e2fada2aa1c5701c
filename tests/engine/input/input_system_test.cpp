/*
 * Tests the input system as a whole: which device an id leads to, what the device list holds, what
 * the process-wide accessors return, and how queries from a second thread run beside updates. A
 * BoundSystem supplies the hidden window and the system, and its Frame pumps the pushed events
 * before it updates the devices.
 */
#include "tests/engine/input/bound_system.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

using vx::input::Device;
using vx::test::BoundSystem;

// Counts its updates, so that a test can show the system left it alone.
class PluginStick : public Device {
public:
	explicit PluginStick(const char *name) : name(name) {}
	Type GetType() const override { return TypePad; }
	const char *GetName() const override { return name; }
	void Update(vx::Window::Handle) override { ++updates; }
	void SyncLastState() override {}

	const char *name;
	int updates = 0;
};

TEST(InputSystem, PluginDevicesAreFoundByIdFirstEntryFirstAndNeverUpdated) {
	BoundSystem bound;
	PluginStick first("First stick"), second("Second stick");
	// The list holds plain pointers to sticks that are destroyed before the bound system, hence
	// the clear at the end of the test.
	bound.system->plugin_devices.push_back({"stick", &first});
	bound.system->plugin_devices.push_back({"stick", &second});
	bound.system->plugin_devices.push_back({"other", &second});
	EXPECT_EQ(bound.system->GetDevice("stick"), &first);
	EXPECT_EQ(bound.system->GetDevice("other"), &second);
	// The engine's own ids come first.
	bound.system->plugin_devices.push_back({"mouse", &first});
	EXPECT_NE(bound.system->GetDevice("mouse"), &first);

	vx::vector<vx::input::DeviceDesc> devices;
	bound.system->GetDevices(devices);
	std::vector<std::string> listed;
	for (uint32_t i = 0; i < devices.size(); ++i)
		listed.push_back(std::string(devices[i].id.text()) + "=" + devices[i].name.text());
	// Guards the end() - 4 below. Native devices precede the plugin entries, and their number
	// depends on what is attached.
	ASSERT_GE(listed.size(), 4u);
	EXPECT_EQ(std::vector<std::string>(listed.end() - 4, listed.end()),
	          (std::vector<std::string>{"stick=First stick", "stick=Second stick", "other=Second stick",
	                                    "mouse=First stick"}));
	bound.Frame();
	EXPECT_EQ(first.updates + second.updates, 0);
	EXPECT_EQ(first.get_refcount(), 0) << "no reference taken";
	bound.system->plugin_devices.clear();
}

TEST(InputSystem, GlobalAccessorsReachTheProcessSystem) {
	EXPECT_EQ(vx::GetInputSystem(), nullptr);
	EXPECT_EQ(vx::GetKeyboard(), nullptr);
	EXPECT_EQ(vx::GetMouse(), nullptr);
	BoundSystem bound;
	vx::input::SetInputSystem(bound.system.get());
	EXPECT_EQ(vx::GetInputSystem(), bound.system.get());
	EXPECT_EQ(vx::GetKeyboard(), bound.system->GetDevice("keyboard"));
	EXPECT_EQ(vx::GetMouse(), bound.system->GetDevice("mouse"));
	// Must come before the bound system is destroyed, or the accessors would keep a dangling
	// pointer.
	vx::input::SetInputSystem(nullptr);
}

// The pump and the updates on one thread, queries, device requests and effects on another: the
// states stay whole and nothing is freed under a reader.
TEST(InputSystem, QueriesAndEffectsRunBesideUpdates) {
	BoundSystem bound;
	std::atomic<bool> stop{false};
	std::thread reader([&] {
		while (!stop.load()) {
			// Used without a null check: a pad slot is expected to exist even with no controller
			// plugged in.
			Device *pad = bound.system->GetDevice("xinput1");
			pad->SetEffect(Device::Vibrate, 0.5f);
			(void)pad->GetValue(Device::InputAxisX);
			Device *keyboard = bound.system->GetDevice("keyboard");
			(void)keyboard->WasPressed(Device::KeyA);
			vx::vector<vx::input::DeviceDesc> devices;
			bound.system->GetDevices(devices);
		}
	});
	for (int i = 0; i < 200; ++i) {
		vx::test::PushKey(SDL_SCANCODE_A, i % 2 == 0);
		// Frames 0 and 100 set the window, frames 50 and 150 take it away, so updates run in both
		// states beside the reader.
		if (i % 50 == 0)
			bound.system->SetWindow(i % 100 ? nullptr : vx::GetWindowHandle(bound.window));
		bound.Frame();
	}
	// The reader uses the bound system by reference, so it has to finish before that is destroyed.
	stop.store(true);
	reader.join();
}

} // namespace

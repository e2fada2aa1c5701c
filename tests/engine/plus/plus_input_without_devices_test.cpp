#include "engine/input/input_system.h"
#include "engine/plus/plus.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using vx::input::Device;

// An input system that has no keyboard and no mouse.
class EmptySystem : public vx::input::System {
public:
	void Update() override {}
	void SetWindow(vx::Window::Handle) override {}
	vx::Window::Handle GetWindow() const override { return nullptr; }
	void GetDevices(vx::vector<vx::input::DeviceDesc> &) const override {}
	Device *GetDevice(const char *) override { return nullptr; }
};

void ExpectNothingDown(const vx::Plus &plus) {
	EXPECT_EQ(plus.GetKeyboard(), nullptr);
	EXPECT_EQ(plus.GetMouse(), nullptr);
	EXPECT_FALSE(plus.KeyDown(Device::KeyA));
	EXPECT_FALSE(plus.KeyPress(Device::KeyEscape));
	EXPECT_FALSE(plus.KeyReleased(Device::KeyEscape));
	EXPECT_FALSE(plus.MouseButtonDown());
	float x = -1, y = -1, dx = -1, dy = -1;
	plus.GetMousePos(x, y);
	plus.GetMouseDt(dx, dy);
	EXPECT_EQ(x, 0);
	EXPECT_EQ(y, 0);
	EXPECT_EQ(dx, 0);
	EXPECT_EQ(dy, 0);
}

// Each case runs in a process of its own: the devices are looked up once per process.
TEST(PlusInputWithoutDevices, AnInputSystemWithoutKeyboardAndMouseAnswersFalseAndZero) {
	EmptySystem system;
	vx::input::SetInputSystem(&system);
	vx::Plus plus;
	ExpectNothingDown(plus);
	vx::input::SetInputSystem(nullptr);
}

TEST(PlusInputWithoutDevices, BeforeAnyInputSystemTheAnswerStaysForTheProcess) {
	vx::input::SetInputSystem(nullptr);
	vx::Plus plus;
	ExpectNothingDown(plus);
	// Looked up once: a system made later is not asked.
	std::unique_ptr<vx::input::System> system(vx::input::NewNativeInputSystem());
	vx::input::SetInputSystem(system.get());
	ASSERT_NE(system->GetDevice("keyboard"), nullptr);
	ExpectNothingDown(plus);
	vx::input::SetInputSystem(nullptr);
}

} // namespace

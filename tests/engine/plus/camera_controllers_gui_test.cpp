// The camera controllers beside the GUI on the Plus object's renderer, over a scripted keyboard
// and mouse that the GUI reads too: with a GUI window under the mouse the mouse is ignored, while a
// GUI text field is active the keys are ignored, and the smoothing runs in both cases.
#include "engine/imgui/dear_imgui.h"
#include "engine/math/matrix4.h"
#include "engine/plus/fps_controller.h"
#include "engine/plus/orbital_controller.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"
#include "tests/engine/plus/plus_fixture.h"
#include "tests/engine/plus/scripted_input.h"

namespace vx::test {
namespace {

DearImGui &ProcessGui() {
	static DearImGui *gui = [] {
		auto *made = new DearImGui;
		SetDearImGui(made);
		return made;
	}();
	return *gui;
}

constexpr int kWidth = 160, kHeight = 120;

class ControllersBesideTheGui : public PlusFixture {
protected:
	void SetUp() override {
		PlusFixture::SetUp();
		// In place of the native system the fixture made, which is put back at the end.
		native = input::GetInputSystem();
		input::SetInputSystem(&input);
		gui.SetIniFilename("");
		signals.created_signal.Connect(DearImGui::ConnectRenderer);
		signals.deleted_signal.Connect(DearImGui::DisconnectRenderer);
		input.keyboard.Release();
		input.mouse.Release();
		gui.Lock();
		ASSERT_TRUE(plus.RenderInit(kWidth, kHeight, nullptr, 1, Window::Hidden));
		gui.Unlock();
	}
	void TearDown() override {
		gui.Lock();
		plus.RenderUninit();
		gui.Unlock();
		signals.created_signal.Disconnect(DearImGui::ConnectRenderer, 0);
		signals.deleted_signal.Disconnect(DearImGui::DisconnectRenderer, 0);
		input::SetInputSystem(native);
		PlusFixture::TearDown();
	}

	// A window over (8, 8)-(104, 72) from the top-left corner, a text field first in it; then the
	// frame shown, which begins the GUI's next frame on the input as it is now.
	void GuiFrame() {
		gui.Lock();
		gui.SetNextWindowPos(8, 8);
		gui.SetNextWindowSize(96, 64);
		gui.Begin("Window", DearImGui::WindowFlags(DearImGui::WindowFlags_NoTitleBar));
		gui.InputText("##field", "text");
		gui.End();
		gui.Unlock();
		ClearAndCapture(Color::Black);
	}
	// The cursor at (x, y) from the top-left corner, still.
	void Cursor(float x, float y) { input.mouse.Move(x, float(kHeight) - y, 0, 0); }
	void Settle(int frames = 3) {
		for (int i = 0; i < frames; ++i)
			GuiFrame();
	}
	// W held and a drag of 100 pixels right with the left button, as the controllers read them;
	// the GUI sees neither before its next frame.
	void HoldWAndDrag() {
		input.keyboard.keys = {input::Device::KeyW};
		input.mouse.buttons = {input::Device::Button0};
		input.mouse.Move(input.mouse.GetValue(input::Device::InputAxisX) + 100,
		                 input.mouse.GetValue(input::Device::InputAxisY), 100, 0);
		input.mouse.values[input::Device::InputRotY] = 1;
	}
	void LetGo() {
		input.keyboard.keys.clear();
		input.mouse.buttons.clear();
		input.mouse.values[input::Device::InputRotY] = 0;
	}

	static float OrbitDistance(OrbitalController &orbit) {
		shared_ptr<core::Node> node(new core::Node("orbit"));
		node->AddComponent(new core::Transform);
		orbit.ApplyToNode(node.get());
		return node->GetTransform()->GetWorld().GetTranslation().Len();
	}

	DearImGui &gui = ProcessGui();
	ScriptedInput &input = InstallScriptedInput();
	input::System *native = nullptr;
};

TEST_F(ControllersBesideTheGui, AWindowUnderTheMouseTakesTheMouseOnly) {
	Cursor(50, 40);
	Settle();
	ASSERT_TRUE(gui.WantCaptureMouse());
	ASSERT_FALSE(gui.WantCaptureKeyboard());

	FPSController fps(0, 0, 0);
	fps.SetSmoothFactor(0.5f, 0.5f);
	fps.SetRot(Vector3(0, 1, 0));
	OrbitalController orbit;
	HoldWAndDrag();
	fps.Update(time(0.1f));
	orbit.Update(time(0.1f));
	// The step went along the camera's forward at a yaw of 1, and the camera half-way there.
	const Vector3 half_step = Matrix3::FromEuler(Vector3(0, 1, 0)).GetZ() * 0.5f;
	EXPECT_NEAR(fps.GetPos().x, half_step.x, 1e-6f) << "the keys move the target";
	EXPECT_NEAR(fps.GetPos().z, half_step.z, 1e-6f);
	EXPECT_EQ(fps.GetRot(), Vector3(0, 0.5f, 0)) << "the drag is ignored, the smoothing runs";
	EXPECT_NEAR(OrbitDistance(orbit), 10, 1e-5f) << "nor does the wheel zoom";

	// Away from the window the same drag turns and the wheel zooms.
	LetGo();
	Cursor(150, 110);
	Settle();
	ASSERT_FALSE(gui.WantCaptureMouse());
	HoldWAndDrag();
	FPSController free;
	free.Update(time(0.1f));
	orbit.Update(time(0.1f));
	EXPECT_FLOAT_EQ(free.GetRot().y, 0.5f);
	EXPECT_NEAR(OrbitDistance(orbit), 10.f / 3.f, 1e-5f);
}

TEST_F(ControllersBesideTheGui, AnActiveTextFieldTakesTheKeysOnly) {
	// A click into the field makes it active; it stays so once the button is up and the cursor
	// has left the window.
	Cursor(40, 24);
	Settle();
	input.mouse.buttons = {input::Device::Button0};
	Settle(2);
	input.mouse.buttons.clear();
	Settle(2);
	Cursor(150, 110);
	Settle();
	ASSERT_TRUE(gui.WantCaptureKeyboard());
	ASSERT_FALSE(gui.WantCaptureMouse());

	FPSController fps(0, 0, 0);
	fps.SetSmoothFactor(0.5f, 1);
	fps.SetPos(Vector3(4, 0, 0));
	HoldWAndDrag();
	fps.Update(time(0.1f));
	EXPECT_EQ(fps.GetPos(), Vector3(2, 0, 0)) << "W ignored, the smoothing runs";
	EXPECT_FLOAT_EQ(fps.GetRot().y, 0.5f) << "the mouse still turns";
}

} // namespace
} // namespace vx::test

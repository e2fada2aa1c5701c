// The debugger's main road over the Plus object: shown and hidden by the keyboard chord, a running
// scene paused and stepped from its windows, the log window with "Copy" and "Clear".
#include "tests/engine/debugger/debugger_rig.h"

#include "engine/window/window.h"

namespace vx::test {
namespace {

// Pixels of the top rows that are not the clear colour: the main menu bar covers them.
int MenuBarPixels(const Picture &picture) {
	int covered = 0;
	// Twelve rows of 640 pixels, 7680 in all, are compared with the blue that Flip clears to by
	// default.
	for (uint32_t y = 2; y < 14; ++y)
		for (uint32_t x = 0; x < picture.GetWidth(); ++x) {
			const uint8_t *p = static_cast<const uint8_t *>(picture.GetPixelAddress(x, y));
			if (!(p[0] == 0 && p[1] == 0 && p[2] == 255))
				++covered;
		}
	return covered;
}

// Returns a copy made under the lock, so the caller can compare it after the lock is released.
std::string LogText() {
	DebuggerState &state = GetDebuggerState();
	std::lock_guard<critical_section> held(state.log_lock);
	return state.log_text;
}

void ClearLogText() {
	DebuggerState &state = GetDebuggerState();
	std::lock_guard<critical_section> held(state.log_lock);
	state.log_text.clear();
}

// Starts each test with the debugger hidden, the scene already shown once and the recorder
// emptied, so the recorded steps are those of the test's own frames.
class DebuggerMainRoad : public DebuggerRig {
protected:
	void SetUp() override {
		DebuggerRig::SetUp();
		Init();
		BuildScene();
		Frame();
		recorder->Take();
	}
	// The centre of the "Step" button: after the "Pause" check box and the library's spacing.
	ImVec2 StepButton() {
		const ImVec2 start = ContentStart("Scene properties");
		const float check_box = Layout([](const ImGuiStyle &style) {
			return ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + ImGui::CalcTextSize("Pause").x;
		});
		return ImVec2(start.x + check_box + ItemSpacing() + ButtonWidth("Step") / 2, start.y + FrameHeight() / 2);
	}
};

TEST_F(DebuggerMainRoad, TheChordShowsTheMenuBarOverTheTopRowsAndHidesItAgain) {
	const struct { bool visible; } steps[] = {{false}, {true}, {false}, {true}};
	for (size_t i = 0; i < std::size(steps); ++i) {
		SCOPED_TRACE(i);
		// The first round checks the hidden start; each later one presses and releases the chord
		// once, which flips the state.
		if (i > 0)
			Chord();
		Frame();
		EXPECT_EQ(GetEnableDebugger(), steps[i].visible);
		const int covered = MenuBarPixels(Capture());
		// More than half of the counted pixels, 3840 of 7680, must differ from the clear colour.
		if (steps[i].visible)
			EXPECT_GT(covered, kWidth * 12 / 2);
		else
			EXPECT_EQ(covered, 0);
	}
	EXPECT_TRUE(log.Take("error").empty());
}

TEST_F(DebuggerMainRoad, HiddenItWritesNoTimeStep) {
	for (int i = 0; i < 3; ++i)
		Frame();
	EXPECT_EQ(recorder->Take(), std::vector<float>(3, kFrameStep));
	// A negative fixed step leaves the script's own step in force.
	EXPECT_TRUE(scene->fixed_step < time::Zero);
}

TEST_F(DebuggerMainRoad, PausingShowsTheSceneAndItsNextUpdateGetsAZeroStep) {
	DebuggerPauseScene(true);
	EXPECT_TRUE(GetEnableDebugger());
	EXPECT_TRUE(GetDebuggerState().scene_debugging);
	Frame();
	Frame();
	// Pausing already reaches the first update, while resuming, below, takes one shown frame
	// longer.
	EXPECT_EQ(recorder->Take(), std::vector<float>(2, 0.f));
	// The scene windows are drawn: the graph lists the four nodes.
	EXPECT_GT(ContentStart("Scene graph").x, 0);
	DebuggerPauseScene(false);
	EXPECT_TRUE(GetEnableDebugger()) << "false only lets the scene run";
	Frame();
	Frame();
	EXPECT_EQ(recorder->Take(), std::vector<float>({0.f, kFrameStep})) << "the shown frame between writes -1 s";
}

TEST_F(DebuggerMainRoad, AStepGivesOneUpdateTheStepRateThenZeroAgain) {
	const struct {
		int fps;
		float step;
	} cases[] = {{60, 1.f / 60}, {30, 1.f / 30}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.fps);
		DebuggerPauseScene(true);
		GetDebuggerState().step_fps = c.fps;
		// These frames draw the window whose place StepButton reads; their zero steps are then
		// thrown away.
		Frame();
		Frame();
		recorder->Take();
		Click(StepButton());
		for (int i = 0; i < 2; ++i)
			Frame();
		const std::vector<float> steps = recorder->Take();
		// Click runs seven frames and the loop above two, so nine steps are recorded: one of 1/60
		// s or 1/30 s, and eight zeros.
		int stepped = 0;
		for (float step : steps) {
			if (step != 0.f) {
				EXPECT_FLOAT_EQ(step, c.step);
				++stepped;
			}
		}
		EXPECT_EQ(stepped, 1) << "one update between two shown frames";
		EXPECT_EQ(steps.back(), 0.f) << "paused again";
		EXPECT_TRUE(GetDebuggerState().pause);
		DebuggerPauseScene(false);
		// The first update still gets the zero step, so only the last one is compared.
		Frame();
		Frame();
		EXPECT_EQ(recorder->Take().back(), kFrameStep) << "running again";
		EXPECT_EQ(scene->fixed_step, time(-1, 0));
	}
}

TEST_F(DebuggerMainRoad, AStepRateBelowOneIsRaisedToOne) {
	DebuggerPauseScene(true);
	for (int fps : {0, -5, 1}) {
		// The frame writes the raised value back to the state. A step lasts 1 / step_fps seconds,
		// which has no finite value at 0.
		GetDebuggerState().step_fps = fps;
		Frame();
		EXPECT_EQ(GetDebuggerState().step_fps, 1) << fps;
	}
}

TEST_F(DebuggerMainRoad, TheLogWindowCopiesAndClearsTheLoggedLines) {
	// Lines still waiting are delivered before the text is cleared, or they could turn up beside
	// the two logged here.
	FlushLog();
	ClearLogText();
	vx::log("a");
	vx::log("b");
	FlushLog();
	EXPECT_EQ(LogText(), "a\nb\n");

	SetEnableDebugger(true);
	GetDebuggerState().show_log = true;
	Frame();
	Frame();
	const ImVec2 start = ContentStart("Log window");
	const float row = start.y + FrameHeight() / 2;
	// Emptied first, so that text found after the click was put there by the button.
	SetClipboardText("");
	Click(ImVec2(start.x + ButtonWidth("Clear") + ItemSpacing() + ButtonWidth("Copy") / 2, row));
	const std::string copied = GetClipboardText().text();
	EXPECT_NE(copied.find("a\nb"), std::string::npos) << copied;
	EXPECT_NE(LogText().find("a\nb\n"), std::string::npos);

	Click(ImVec2(start.x + ButtonWidth("Clear") / 2, row));
	// The check looks for the two lines, not for an empty text, so other lines logged since do not
	// matter.
	FlushLog();
	EXPECT_EQ(LogText().find("a\nb\n"), std::string::npos) << LogText();
}

} // namespace
} // namespace vx::test

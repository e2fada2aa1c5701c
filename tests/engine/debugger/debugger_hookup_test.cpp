// The debugger's hook-up and its listeners: where it joins the shown frame, the scene list through
// creation, update and destruction on any thread, the log, a shut-down while it is shown, and a
// renderer without a render system.
#include "tests/engine/debugger/debugger_rig.h"

#include "engine/renderer/gl/gl_renderer.h"
#include "engine/foundation/string_utils.h"
#include "engine/imgui/gui_scopes.h"
#include "engine/window/window.h"

#include <atomic>
#include <thread>

namespace vx::test {
namespace {

using ShowFrameSignal = Signal1<gpu::Renderer &>;

// The position of a function among the signal's listeners; -1 when it is not connected.
int PositionOf(ShowFrameSignal &signal, void (*function)(gpu::Renderer &)) {
	std::lock_guard<critical_section> held(signal.lock);
	for (uint32_t i = 0; i < signal.listeners.size(); ++i)
		if (signal.listeners[i]->IsSameFunction(function))
			return int(i);
	return -1;
}

struct ListenerCounts {
	uint32_t log, created, destroyed, updated;
	bool operator==(const ListenerCounts &) const = default;
};

ListenerCounts Counts() {
	return {GetLogSystem()->signal.GetListenerCount(), core::g_scene_created_signal.GetListenerCount(),
	        core::g_scene_destroyed_signal.GetListenerCount(), core::g_scene_update_signal.GetListenerCount()};
}

std::vector<core::Scene *> ListedScenes() {
	DebuggerState &state = GetDebuggerState();
	std::lock_guard<critical_section> held(state.scene_lock);
	return std::vector<core::Scene *>(state.scenes.begin(), state.scenes.end());
}

class DebuggerHookup : public DebuggerRig {};

TEST_F(DebuggerHookup, ItDrawsBetweenTheScopeRepairAndTheGuiAndLeavesWithTheRenderer) {
	const ListenerCounts before = Counts();
	Init();
	ShowFrameSignal &shown = plus.GetRenderer()->show_frame_signal;
	const int input = PositionOf(shown, core::UpdateInputOnShowFrame);
	const int repair = PositionOf(shown, DearImGui::OnCloseOpenScopes);
	const int debugger = PositionOf(shown, DebuggerOnShowFrame);
	const int gui_frame = PositionOf(shown, DearImGui::OnShowFrame);
	EXPECT_GE(input, 0);
	EXPECT_LT(input, repair);
	EXPECT_LT(repair, debugger);
	EXPECT_LT(debugger, gui_frame);
	EXPECT_EQ(Counts(), (ListenerCounts{before.log + 1, before.created + 1, before.destroyed + 1, before.updated + 1}));
	plus.RenderUninit();
	EXPECT_EQ(Counts(), before);
}

// A script's window opened after the host's repair, before the debugger draws (its thread took the
// GUI lock in between): the debugger closes it first, with an error line, and draws at the root.
TEST_F(DebuggerHookup, AWindowAScriptOpensJustBeforeTheDrawingIsClosedFirst) {
	Init();
	ShowFrameSignal &shown = plus.GetRenderer()->show_frame_signal;
	static size_t open_when_drawn;
	open_when_drawn = 99;
	const auto open_script_window = [](gpu::Renderer &) {
		const gui_lock_guard held;
		if (gui::GetFrame().open)
			GetDearImGui()->Begin("Script window");
	};
	const auto after_debugger = [](gpu::Renderer &) {
		const gui_lock_guard held;
		open_when_drawn = gui::GetFrame().scopes.size();
	};
	// Listeners run in connection order: the debugger and the GUI's frame switch go behind them.
	shown.Disconnect(DearImGui::OnShowFrame);
	shown.Disconnect(DebuggerOnShowFrame);
	shown.Connect(open_script_window);
	shown.Connect(DebuggerOnShowFrame);
	shown.Connect(after_debugger);
	shown.Connect(DearImGui::OnShowFrame);
	SetEnableDebugger(true);
	log.Take();
	Frame();
	EXPECT_EQ(open_when_drawn, 0u);
	EXPECT_FALSE(log.Take("error").empty()) << "the window left open is reported";
	SetEnableDebugger(false);
	Frame();
	EXPECT_EQ(open_when_drawn, 1u) << "hidden, the debugger repairs nothing: the GUI's own switch does";
	shown.Disconnect(open_script_window);
	shown.Disconnect(after_debugger);
}

// Two renderers at once (a new one made before the old one's deletion): the listeners are connected
// once and stay until the last one leaves.
TEST_F(DebuggerHookup, TwoHookedRenderersShareOneSetOfListeners) {
	// Hooked up by hand only.
	gpu::SetRendererSignals(nullptr);
	const ListenerCounts before = Counts();
	shared_ptr<egl::Renderer> first(new egl::Renderer), second(new egl::Renderer);
	DebuggerConnectRenderer(*first);
	DebuggerConnectRenderer(*second);
	EXPECT_EQ(Counts().created, before.created + 1);
	EXPECT_EQ(PositionOf(second->show_frame_signal, DebuggerOnShowFrame), 0);
	DebuggerDisconnectRenderer(*first);
	EXPECT_EQ(Counts().created, before.created + 1);
	EXPECT_EQ(PositionOf(first->show_frame_signal, DebuggerOnShowFrame), -1);
	DebuggerDisconnectRenderer(*second);
	DebuggerDisconnectRenderer(*second);
	EXPECT_EQ(Counts(), before);
}

TEST_F(DebuggerHookup, TheSceneListFollowsCreationAndDestructionAndTheShownSceneFollowsUpdates) {
	shared_ptr<core::Scene> earlier(new core::Scene);
	Init();
	shared_ptr<core::Scene> a(new core::Scene), b(new core::Scene), c(new core::Scene);
	EXPECT_EQ(ListedScenes(), (std::vector<core::Scene *>{a.get(), b.get(), c.get()})) << "made before: not listed";
	DebuggerState &state = GetDebuggerState();
	earlier->Update();
	EXPECT_EQ(state.last_updated_scene, earlier.get()) << "shown through Automatic";
	b->Update();
	EXPECT_EQ(state.last_updated_scene, b.get());
	state.selected_scene = c.get();

	c.reset();
	EXPECT_EQ(state.selected_scene, nullptr) << "back to Automatic";
	EXPECT_EQ(state.last_updated_scene, b.get());
	b.reset();
	EXPECT_EQ(state.last_updated_scene, nullptr) << "no scene windows until another scene updates";
	EXPECT_EQ(ListedScenes(), (std::vector<core::Scene *>{a.get()}));

	// Unhooked, the debugger is told of nothing: it forgets what it knew.
	a->Update();
	plus.RenderUninit();
	EXPECT_TRUE(ListedScenes().empty());
	EXPECT_EQ(state.last_updated_scene, nullptr);
	shared_ptr<core::Scene> later(new core::Scene);
	EXPECT_TRUE(ListedScenes().empty());
}

TEST_F(DebuggerHookup, AShutDownWhileEveryWindowIsShownLeavesNothingBehind) {
	Init();
	BuildScene();
	DebuggerState &state = GetDebuggerState();
	state.show_renderer = state.show_render_system = state.show_texture_cache = true;
	state.show_geometry_cache = state.show_material_cache = state.show_log = true;
	DebuggerPauseScene(true);
	for (int i = 0; i < 3; ++i)
		Frame();
	// Its systems hold the render system, which the shut-down waits for.
	scene.reset();
	recorder.reset();
	plus.RenderUninit();
	EXPECT_TRUE(GetEnableDebugger());
	FlushLog();
	const std::string text = [&] {
		std::lock_guard<critical_section> held(state.log_lock);
		return state.log_text;
	}();
	vx::log("after the renderer");
	FlushLog();
	{
		std::lock_guard<critical_section> held(state.log_lock);
		EXPECT_EQ(state.log_text, text) << "the log listener left with the renderer";
	}
	for (const std::string &line : log.Take("error"))
		ADD_FAILURE() << line;

	// A new renderer brings it back, toggles and all.
	Init();
	for (const std::string &line : log.Take("error"))
		ADD_FAILURE() << line;
	Frame();
	Frame();
	EXPECT_TRUE(state.show_log);
	EXPECT_GT(ContentStart("Log window").x, 0);
}

// Scenes made, updated and destroyed on another thread, and the shown one dropped right after its
// frame was queued on the rendering worker, while the debugger draws every window of it.
TEST_F(DebuggerHookup, DestroyingTheShownSceneWhileItIsDrawnNeverCrashes) {
	tasks.CreateWorkers(2);
	Init();
	DebuggerState &state = GetDebuggerState();
	state.show_render_system = state.show_texture_cache = state.show_geometry_cache = true;
	state.show_material_cache = state.show_log = true;
	DebuggerPauseScene(true);
	std::atomic<bool> stop{false};
	std::thread other([&] {
		while (!stop) {
			shared_ptr<core::Scene> scene(new core::Scene);
			shared_ptr<StepRecorder> system(new StepRecorder);
			scene->AddSystem(system.get());
			for (int i = 0; i < 20; ++i)
				scene->AddNode(new core::Node("other"));
			scene->UpdateAndCommitWaitAll(time(0.01f));
			scene->UpdateAndCommitWaitAll(time(0.01f));
			vx::log("a scene went by");
		}
	});
	for (int round = 0; round < 20; ++round) {
		BuildScene();
		Frame();
		Frame();
		// Queued on the rendering worker, perhaps being drawn now.
		plus.Flip();
		scene.reset();
		recorder.reset();
	}
	stop = true;
	other.join();
	Flip();
	Capture();
	EXPECT_TRUE(ListedScenes().empty());
	EXPECT_EQ(state.last_updated_scene, nullptr);
}

// A renderer without a render system, hooked up as start-up does.
class DebuggerWithoutRenderSystem : public ::testing::Test {
protected:
	void SetUp() override {
		RegisterDebuggerTypesOnce();
		MakeInputSystemOnce();
		ProcessGui().SetIniFilename("");
		renderer = new egl::Renderer;
		renderer->show_frame_signal.Connect(StartLogging);
		core::OnRendererCreated(*renderer);
		ASSERT_TRUE(renderer->Open(kWidth, kHeight, 32, Window::Hidden));
		input::GetInputSystem()->SetWindow(renderer->GetDefaultOutputWindow()->GetHandle());
		Frame();
	}
	void TearDown() override {
		core::OnRendererDeleted(*renderer);
		renderer->show_frame_signal.Disconnect(StartLogging);
		input::GetInputSystem()->SetWindow(nullptr);
		renderer.reset();
		SetEnableDebugger(false);
	}
	void Frame() {
		renderer->UpdateOutputWindow();
		renderer->Clear(Color(0, 0, 1, 1), 1, gpu::Renderer::ClearAll);
		renderer->ShowFrame();
	}
	// Before the debugger draws: the texts the library shows go to the clipboard until the first
	// window that is not a child ends (the open menu, when there is one).
	static void StartLogging(gpu::Renderer &) {
		const gui_lock_guard held;
		if (logging && DearImGui::GetContext()) {
			ImGui::SetCurrentContext(DearImGui::GetContext());
			ImGui::LogToClipboard();
			logging = false;
		}
	}
	uint32_t WindowId() const {
		return SDL_GetWindowID(static_cast<SDL_Window *>(renderer->GetDefaultOutputWindow()->GetHandle()));
	}

	static inline bool logging = false;
	RecordedLog log;
	shared_ptr<egl::Renderer> renderer;
};

TEST_F(DebuggerWithoutRenderSystem, TheMenuListsOnlyTheRendererTheTextureCacheAndTheLog) {
	ASSERT_EQ(GetRenderSystem(), nullptr);
	SetEnableDebugger(true);
	DebuggerState &state = GetDebuggerState();
	state.show_render_system = state.show_geometry_cache = state.show_material_cache = true;
	DebuggerPauseScene(true);
	shared_ptr<core::Scene> scene(new core::Scene);
	scene->Update();
	Frame();
	EXPECT_FALSE(state.show_render_system);
	EXPECT_FALSE(state.show_geometry_cache);
	EXPECT_FALSE(state.show_material_cache);

	// A click on the menu's title opens it; the frame after shows its entries.
	PushMotion(WindowId(), 30, 8);
	for (int i = 0; i < 2; ++i)
		Frame();
	PushButton(SDL_BUTTON_LEFT, true);
	for (int i = 0; i < 3; ++i)
		Frame();
	PushButton(SDL_BUTTON_LEFT, false);
	for (int i = 0; i < 3; ++i)
		Frame();
	SetClipboardText("");
	logging = true;
	Frame();
	const std::string shown = GetClipboardText().text();
	for (const char *entry : {"Renderer", "Texture cache", "Log window"})
		EXPECT_NE(shown.find(entry), std::string::npos) << entry << " in " << shown;
	for (const char *entry : {"Render system", "Geometry cache", "Material cache", "Scene graph"})
		EXPECT_EQ(shown.find(entry), std::string::npos) << entry << " in " << shown;
	{
		const gui_lock_guard held;
		for (const char *window : {"Render System", "Geometry cache", "Material cache", "Scene graph"})
			EXPECT_EQ(ImGui::FindWindowByName(window), nullptr) << window;
	}
	EXPECT_EQ(renderer->GetAvailableVideoMemory(), 0u) << "llvmpipe tells no free video memory";
	EXPECT_EQ(std::string(FormatMemorySize(0).text()), "0B");
}

} // namespace
} // namespace vx::test

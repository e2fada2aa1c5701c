#pragma once

// The debugger as start-up hooks it up: the Plus object's renderer and render system on a hidden
// 640 x 480 window, the host's renderer hooks (input update, scope repair, debugger, GUI), the
// process's GUI object without a settings file, and a recorded log. A scene with a camera, a light
// and two cubes is updated and flipped every frame; a recording system keeps the time steps its
// updates get. Keys and clicks are pushed as SDL events and located from the library's own layout.

#include "engine/debugger/debugger.h"
#include "engine/navigation/navigation_registration.h"
#include "engine/scene_script/script_types.h"
#include "engine/debugger/debugger_state.h"
#include "engine/geometry/geometry.h"
#include "engine/imgui/dear_imgui.h"
#include "engine/imgui/debugger_switch.h"
#include "engine/imgui/gui_lock.h"
#include "engine/input/input_system.h"
#include "engine/io/filesystem.h"
#include "engine/picture/picture.h"
#include "engine/plus/plus.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_system.h"
#include "engine/render_system/render_types.h"
#include "engine/renderer/gpu_types.h"
#include "engine/renderer/renderer_async.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/cameras_and_lights/light.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/rendering/object.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_system.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/transforms/transform.h"
#include "engine/task_system/task_system.h"
#include "engine/window/window_signals.h"
#include "host/core.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/input/bound_system.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vx::test {

inline constexpr int kWidth = 640, kHeight = 480;

inline void RegisterDebuggerTypesOnce() {
	static const bool registered = [] {
		TypeRegistry &registry = GetTypeRegistry();
		RegisterBasicTypes(registry);
		RegisterMathTypes(registry);
		gpu::RegisterGpuTypes(registry);
		render::RegisterRenderTypes(registry);
		core::RegisterSceneTypes(registry);
		core::RegisterSceneScriptTypes(registry);
		core::RegisterNavigationTypes(registry);
		return true;
	}();
	(void)registered;
}

inline DearImGui &ProcessGui() {
	static DearImGui *gui = [] {
		auto *made = new DearImGui;
		SetDearImGui(made);
		return made;
	}();
	return *gui;
}

inline void MakeInputSystemOnce() {
	static const bool made = (input::SetInputSystem(input::NewNativeInputSystem()), true);
	(void)made;
}

// Keeps the time step of every update it gets.
class StepRecorder : public core::SceneSystem {
public:
	StepRecorder() : SceneSystem("vx::test::StepRecorder") {}
	const string &GetAspect() const override {
		static const string aspect("StepRecorder");
		return aspect;
	}
	void Update(time dt) override {
		std::lock_guard<std::mutex> held(lock);
		steps.push_back(dt.to_sec());
	}
	std::vector<float> Take() {
		std::lock_guard<std::mutex> held(lock);
		return std::exchange(steps, {});
	}

private:
	std::mutex lock;
	std::vector<float> steps;
};

class DebuggerRig : public ::testing::Test {
protected:
	// The time step the script gives each update; the debugger's fixed step replaces it.
	static constexpr float kFrameStep = 0.25f;

	void SetUp() override {
		RegisterDebuggerTypesOnce();
		MakeInputSystemOnce();
		gui.SetIniFilename("");
		SetFilesystem(&filesystem);
		SetTaskSystem(&tasks);
		gpu::SetRendererSignals(&signals);
		signals.created_signal.Connect(core::OnRendererCreated);
		signals.deleted_signal.Connect(core::OnRendererDeleted);
		new_window_signal.Connect(core::OnNewWindow);
	}
	void TearDown() override {
		scene.reset();
		plus.RenderUninit();
		tasks.DeleteWorkers();
		new_window_signal.Disconnect(core::OnNewWindow, 0);
		input::GetInputSystem()->SetWindow(nullptr);
		signals.created_signal.Disconnect(core::OnRendererCreated, 0);
		signals.deleted_signal.Disconnect(core::OnRendererDeleted, 0);
		gpu::SetRendererSignals(nullptr);
		SetTaskSystem(nullptr);
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
		// The debugger's state lives for the process: the next case starts from the defaults.
		SetEnableDebugger(false);
		DebuggerState &state = GetDebuggerState();
		state.scene_debugging = false;
		state.pause = false;
		state.step_fps = 60;
		state.show_renderer = state.show_render_system = state.show_texture_cache = false;
		state.show_geometry_cache = state.show_material_cache = state.show_log = false;
	}

	void Init() {
		ASSERT_TRUE(plus.RenderInit(kWidth, kHeight, std::getenv("MORVANE_CORE_DIR"), 1, Window::Hidden));
		Flip();
	}

	// A camera looking at two cubes under a point light, and the recording system.
	void BuildScene() {
		render::RenderSystem *render_system = plus.GetRenderSystem();
		scene = new core::Scene;
		scene->SetupCoreSystemsAndComponents(render_system);
		recorder = new StepRecorder;
		scene->AddSystem(recorder.get());
		shared_ptr<core::Node> camera(new core::Node("camera"));
		camera->AddComponent(new core::Transform(Vector3(0, 1, -6)));
		camera->AddComponent(new core::Camera);
		shared_ptr<core::Node> light(new core::Node("light"));
		light->AddComponent(new core::Transform(Vector3(2, 4, -2)));
		light->AddComponent(new core::Light);
		scene->AddNode(camera.get());
		scene->AddNode(light.get());
		for (int i = 0; i < 2; ++i) {
			shared_ptr<core::Node> cube(new core::Node(i ? "cube 2" : "cube 1"));
			cube->AddComponent(new core::Transform(Vector3(i ? 1.5f : -1.5f, 0, 0)));
			core::Object *object = new core::Object;
			shared_ptr<core::Geometry> geometry(plus.CreateCube(1, 1, 1));
			object->SetGeometry(render_system->CreateGeometry(geometry.get()));
			cube->AddComponent(object);
			scene->AddNode(cube.get());
		}
		scene->SetCurrentCamera(camera.get());
	}

	// One frame of the script: the scene updated and committed (when there is one), the script's
	// own GUI items, then the flip.
	void Frame() {
		if (scene) {
			scene->Update(time(kFrameStep));
			scene->WaitUpdate(true);
			scene->Commit();
			scene->WaitCommit(true);
		}
		if (script_gui) {
			gui.Lock();
			script_gui();
			gui.Unlock();
		}
		Flip();
	}
	void Flip(const Color &clear = Color(0, 0, 1, 1)) {
		plus.Clear(clear);
		plus.Flip();
	}
	Picture Capture() {
		shared_ptr<Picture> picture(new Picture);
		EXPECT_TRUE(plus.GetRendererAsync()->CaptureFramebuffer(picture.get()).get());
		return *picture;
	}

	uint32_t WindowId() const {
		return SDL_GetWindowID(static_cast<SDL_Window *>(plus.GetRenderer()->GetDefaultOutputWindow()->GetHandle()));
	}
	// Moves the mouse there, presses and releases its left button, each seen by a frame of its own;
	// returns once the release has been acted on.
	void Click(const ImVec2 &at) {
		PushMotion(WindowId(), int(at.x), int(at.y));
		Frame();
		Frame();
		PushButton(SDL_BUTTON_LEFT, true);
		Frame();
		Frame();
		PushButton(SDL_BUTTON_LEFT, false);
		// Pumped by the first, seen by the second's input update, acted on by the third's drawing.
		for (int i = 0; i < 3; ++i)
			Frame();
	}
	void Keys(std::initializer_list<std::pair<SDL_Scancode, bool>> keys) {
		for (const auto &[key, down] : keys)
			PushKey(key, down);
		Frame();
		Frame();
	}
	void Chord() {
		Keys({{SDL_SCANCODE_LCTRL, true}, {SDL_SCANCODE_LALT, true}, {SDL_SCANCODE_F10, true}});
		Keys({{SDL_SCANCODE_F10, false}});
		Keys({{SDL_SCANCODE_LCTRL, false}, {SDL_SCANCODE_LALT, false}});
	}

	// The window's place and the library's metrics, read between frames under the GUI lock.
	template <class Read> auto Layout(Read read) {
		const gui_lock_guard held;
		ImGui::SetCurrentContext(DearImGui::GetContext());
		return read(ImGui::GetStyle());
	}
	// The top-left corner of a window's first item.
	ImVec2 ContentStart(const char *window_name) {
		return Layout([&](const ImGuiStyle &style) {
			ImGuiWindow *window = ImGui::FindWindowByName(window_name);
			EXPECT_NE(window, nullptr) << window_name;
			if (!window)
				return ImVec2(-1000, -1000);
			return ImVec2(window->Pos.x + style.WindowPadding.x,
			              window->Pos.y + window->TitleBarHeight() + style.WindowPadding.y);
		});
	}
	// The width of a button of that label.
	float ButtonWidth(const char *label) {
		return Layout([&](const ImGuiStyle &style) { return ImGui::CalcTextSize(label).x + 2 * style.FramePadding.x; });
	}
	float FrameHeight() {
		return Layout([](const ImGuiStyle &) { return ImGui::GetFrameHeight(); });
	}
	float ItemSpacing() {
		return Layout([](const ImGuiStyle &style) { return style.ItemSpacing.x; });
	}

	RecordedLog log;
	io::Filesystem filesystem;
	task_system tasks;
	gpu::RendererSignals signals;
	DearImGui &gui = ProcessGui();
	Plus plus;
	shared_ptr<core::Scene> scene;
	shared_ptr<StepRecorder> recorder;
	std::function<void()> script_gui;
};

} // namespace vx::test

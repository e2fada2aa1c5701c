// The debugger's drawing at each shown frame: the menu bar, then the windows.
#include "engine/debugger/debugger.h"
#include "engine/debugger/debugger_state.h"
#include "engine/debugger/debugger_windows.h"

#include "engine/foundation/format.h"
#include "engine/foundation/version.h"
#include "engine/imgui/debugger_switch.h"
#include "engine/imgui/gui_lock.h"
#include "engine/imgui/gui_scopes.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/renderer.h"

#include <imgui.h>

#include <mutex>

namespace vx {
namespace {

void DrawEngineMenu(DebuggerState &state, bool has_render_system) {
	if (!ImGui::BeginMenu("Engine debugger", true))
		return;
	ImGui::MenuItem("Renderer", nullptr, &state.show_renderer);
	if (has_render_system)
		ImGui::MenuItem("Render system", nullptr, &state.show_render_system);
	ImGui::Separator();
	ImGui::MenuItem("Texture cache", nullptr, &state.show_texture_cache);
	if (has_render_system) {
		ImGui::MenuItem("Geometry cache", nullptr, &state.show_geometry_cache);
		ImGui::MenuItem("Material cache", nullptr, &state.show_material_cache);
	}
	ImGui::Separator();
	ImGui::MenuItem("Log window", nullptr, &state.show_log);
	ImGui::EndMenu();
}

void DrawSceneMenu(DebuggerState &state) {
	if (state.scenes.empty() || !ImGui::BeginMenu("Scene debugger", true))
		return;
	bool debugging = state.scene_debugging;
	if (ImGui::MenuItem("Enable", nullptr, &debugging))
		state.scene_debugging = debugging;
	ImGui::Separator();
	if (ImGui::RadioButton("Automatic", state.selected_scene == nullptr))
		state.selected_scene = nullptr;
	for (uint32_t i = 0; i < state.scenes.size(); ++i) {
		core::Scene *scene = state.scenes[i];
		// A scene listed twice gets two buttons; the id keeps them apart.
		ImGui::PushID(int(i));
		const string label = format("Scene %1").arg(static_cast<const void *>(scene));
		if (ImGui::RadioButton(label.text(), state.selected_scene == scene))
			state.selected_scene = scene;
		ImGui::PopID();
	}
	ImGui::EndMenu();
}

void DrawMenuBar(DebuggerState &state, bool has_render_system) {
	if (!ImGui::BeginMainMenuBar())
		return;
	DrawEngineMenu(state, has_render_system);
	DrawSceneMenu(state);
	ImGui::TextDisabled("Morvane %s (build %s)", get_version_string(), get_build_sha());
	ImGui::EndMainMenuBar();
}

} // namespace

void DebuggerOnShowFrame(gpu::Renderer &renderer) {
	if (!GetEnableDebugger())
		return;
	// The GUI lock first, as every GUI caller takes it: a thread that holds it while it destroys a
	// scene then gets the scene lock, and the drawing waits for the GUI lock holding nothing.
	const gui_lock_guard gui_held;
	gui::Frame &frame = gui::GetFrame();
	if (!frame.open || !frame.context)
		return;
	ImGui::SetCurrentContext(frame.context);
	// The repair that ran before this listener left the GUI lock in between: a script's thread may
	// have opened a window since, which the debugger's windows would otherwise nest in.
	gui::CloseAll();
	DebuggerState &state = GetDebuggerState();
	std::lock_guard<critical_section> scenes_held(state.scene_lock);

	render::RenderSystem *render_system = GetRenderSystem();
	if (!render_system) {
		state.show_render_system = false;
		state.show_geometry_cache = false;
		state.show_material_cache = false;
	}
	DrawMenuBar(state, render_system != nullptr);

	if (state.show_renderer)
		DebuggerDrawRendererWindow(renderer);
	if (state.show_texture_cache)
		DebuggerDrawTextureCacheWindow(renderer);
	if (render_system && state.show_geometry_cache)
		DebuggerDrawGeometryCacheWindow(*render_system);
	if (render_system && state.show_material_cache)
		DebuggerDrawMaterialCacheWindow(*render_system);
	if (render_system && state.show_render_system)
		DebuggerDrawRenderSystemWindow(*render_system);
	if (state.show_log)
		DebuggerDrawLogWindow();

	if (state.scene_debugging && render_system) {
		core::Scene *scene = state.selected_scene ? state.selected_scene : state.last_updated_scene;
		if (scene)
			DebuggerDrawSceneWindows(*scene, *render_system);
	}
}

} // namespace vx

// The scene windows: the node tree, the scene's properties with pause and step, and its systems.
#include "engine/debugger/debugger_state.h"
#include "engine/debugger/debugger_windows.h"

#include "engine/imgui/gui_scopes.h"
#include "engine/render_system/render_system.h"
#include "engine/scene/nodes/component.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_system.h"

#include <imgui.h>

namespace vx {
namespace {

const char *Label(const string &name) { return name.empty() ? "##unnamed" : name.text(); }

// Fields of a component's concrete type address the most derived object.
void EditComponent(core::Component &component) {
	if (const Type *type = component.GetConcreteType())
		DebuggerEditProperties(type, dynamic_cast<void *>(&component));
}

void DrawSceneGraphWindow(core::Scene &scene, const ImVec2 &display) {
	ImGui::SetNextWindowSize(ImVec2(512, display.y - 48), ImGuiCond_FirstUseEver);
	ImGui::SetNextWindowPos(ImVec2(16, 32), ImGuiCond_FirstUseEver);
	ImGui::Begin("Scene graph");
	ImGui::Text("%d nodes", int(scene.GetNodes().size()));
	for (core::Node *node : scene.GetNodes())
		DebuggerDrawNode(*node);
	ImGui::End();
}

// Answers whether "Step" was pressed.
bool DrawScenePropertiesWindow(core::Scene &scene, DebuggerState &state, const ImVec2 &display) {
	ImGui::SetNextWindowSize(ImVec2(400, 400), ImGuiCond_FirstUseEver);
	ImGui::SetNextWindowPos(ImVec2(display.x - 416, 32), ImGuiCond_FirstUseEver);
	ImGui::Begin("Scene properties");
	bool pause = state.pause;
	if (ImGui::Checkbox("Pause", &pause))
		state.pause = pause;
	ImGui::SameLine();
	const bool step = ImGui::Button("Step");
	ImGui::SameLine();
	ImGui::InputInt("Step FPS", &state.step_fps, 1, 10);
	if (state.step_fps < 1)
		state.step_fps = 1;
	if (ImGui::CollapsingHeader("Scene"))
		DebuggerEditProperties(GetDebuggerTypes().scene_type, &scene);
	for (core::Component *component : scene.GetComponents()) {
		ImGui::PushID(component);
		if (ImGui::CollapsingHeader(Label(component->GetAspect())))
			EditComponent(*component);
		ImGui::PopID();
	}
	ImGui::End();
	return step;
}

void DrawSceneSystemsWindow(core::Scene &scene, render::RenderSystem &render_system, const ImVec2 &display) {
	ImGui::SetNextWindowSize(ImVec2(400, display.y - 464), ImGuiCond_FirstUseEver);
	ImGui::SetNextWindowPos(ImVec2(display.x - 416, 448), ImGuiCond_FirstUseEver);
	ImGui::Begin("Scene systems");
	const shared_vector<core::SceneSystem *> &systems = scene.GetSystems();
	for (uint32_t i = 0; i < systems.size(); ++i) {
		core::SceneSystem *system = systems[i];
		ImGui::PushID(system);
		if (ImGui::CollapsingHeader(Label(system->GetAspect()))) {
			// A panel draws through the GUI object; what it leaves open is closed inside this window.
			const size_t depth = gui::GetFrame().scopes.size();
			system->DrawDebugPanel(render_system);
			gui::CloseDownTo(depth, "the end of a system's debug panel");
		}
		ImGui::PopID();
	}
	ImGui::End();
}

} // namespace

void DebuggerDrawSceneWindows(core::Scene &scene, render::RenderSystem &render_system) {
	// The script's thread holds the frame lock from Update to the end of the frame's commit, and may
	// wait meanwhile for tasks queued behind this shown frame: never wait for it, skip this frame.
	core::step_lock &frame_lock = scene.GetFrameLock();
	if (!frame_lock.try_lock())
		return;
	DebuggerState &state = GetDebuggerState();
	const ImVec2 display = ImGui::GetIO().DisplaySize;
	DrawSceneGraphWindow(scene, display);
	const bool step = DrawScenePropertiesWindow(scene, state, display);
	DrawSceneSystemsWindow(scene, render_system, display);

	if (step) {
		state.pause = true;
		scene.fixed_step = time(1.0f / float(state.step_fps));
	} else if (state.pause) {
		scene.fixed_step = time::Zero;
	} else {
		scene.fixed_step = time(-1, 0);
	}
	frame_lock.unlock();
}

void DebuggerDrawNode(core::Node &node) {
	if (!ImGui::TreeNode(&node, "%s (uid %d)", node.GetName().text(), int(node.GetUid())))
		return;
	if (ImGui::TreeNode("Node")) {
		DebuggerEditProperties(GetDebuggerTypes().node_type, &node);
		ImGui::TreePop();
	}
	for (core::Component *component : node.GetComponents())
		if (ImGui::TreeNode(component, "%s", component->GetAspect().text())) {
			EditComponent(*component);
			ImGui::TreePop();
		}
	ImGui::TreePop();
}

} // namespace vx

// The renderable system's debug panel and debug visuals.
#include "engine/imgui/dear_imgui.h"
#include "engine/render_system/debug_shapes.h"
#include "engine/render_system/immediate_renderable.h"
#include "engine/scene/rendering/octree_renderable.h"
#include "engine/scene/rendering/renderable_system.h"
#include "engine/scene/rendering/simple_culling_system.h"

#include <cstdio>
#include <vector>

namespace vx::core {
namespace {

// Shows the renderable system's state as text and check boxes, and draws the bounds of its simple
// culling members. The panel reads counts straight from the culling structures and the current
// immediate renderable, and its boxes write the system's flags through getter and setter pairs.
// The visuals pass later reads one of those flags to decide whether to draw. Each count pattern
// must take exactly one int, and text past 63 characters is cut.
void CountLine(DearImGui &gui, const char *pattern, uint32_t count) {
	char text[64];
	std::snprintf(text, sizeof text, pattern, int(count));
	gui.Text(text);
}

// A check box over one of the system's flags.
void FlagBox(DearImGui &gui, const char *label, bool (RenderableSystem::*get)() const,
             void (RenderableSystem::*set)(bool), RenderableSystem &system) {
	const bool on = (system.*get)();
	// Checkbox answers the state after this frame's input, so the setter runs only on a toggle.
	if (gui.Checkbox(label, on) != on)
		(system.*set)(!on);
}

} // namespace

void RenderableSystem::DrawDebugPanel(render::RenderSystem &) {
	DearImGui *gui = GetDearImGui();
	if (!gui)
		return;
	CountLine(*gui, "Dynamic renderable count: %d", simple_culling->GetCount());
	CountLine(*gui, "Static renderable count: %d", octree->GetCount());
	gui->Separator();
	FlagBox(*gui, "Enable immediate primitives", &RenderableSystem::GetEnableImmediatePrimitives,
	        &RenderableSystem::SetEnableImmediatePrimitives, *this);
	// The renderable the last commit made current; draws queued since then are not counted yet.
	const render::ImmediateRenderable &current = *immediate[current_immediate];
	CountLine(*gui, "Immediate geometry count: %d", current.GetCommandCount());
	CountLine(*gui, "Immediate primitive count: %d", current.GetPrimitives().size());
	gui->Separator();
	FlagBox(*gui, "Draw debug visuals", &RenderableSystem::GetDebugVisuals, &RenderableSystem::SetDebugVisuals, *this);
	// Read again after the box above, so a toggle shows or hides the nested boxes in the same
	// frame.
	if (GetDebugVisuals()) {
		gui->Indent();
		FlagBox(*gui, "Draw simple culling system", &RenderableSystem::GetDrawSimpleCullingSystem,
		        &RenderableSystem::SetDrawSimpleCullingSystem, *this);
		FlagBox(*gui, "Draw octree culling system", &RenderableSystem::GetDrawOctreeCullingSystem,
		        &RenderableSystem::SetDrawOctreeCullingSystem, *this);
		gui->Unindent();
	}
}

void RenderableSystem::DrawDebugVisuals(render::RenderSystem &render_system) {
	// The octree's flag is shown and kept, but nothing of the tree is drawn.
	if (!GetDrawSimpleCullingSystem())
		return;
	// With no renderables this is a default MinMax, and it is still drawn.
	const MinMax all = simple_culling->GetMinMax();
	render::DrawMinMax(render_system, 1, &all, Color(0, 1, 0, 1));
	std::vector<MinMax> boxes;
	boxes.reserve(simple_culling->GetCount());
	// Entries may hold a null renderable, so the number drawn comes from boxes, not from the
	// entries.
	for (const RenderableMembers::Entry &entry : simple_culling->GetMembers().GetEntries())
		if (entry.renderable)
			boxes.push_back(entry.renderable->GetMinMax());
	render::DrawMinMax(render_system, uint32_t(boxes.size()), boxes.data(), Color(0, 0, 1, 1));
}

} // namespace vx::core

// The renderable system's debug panel in a Dear ImGui context of the test's own (the library's
// assertions are on, so an unbalanced call would abort): its lines as the library logs them, the
// indented check boxes while the debug visuals are on, a check box toggled by a click, and
// nothing outside a frame.
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_system.h"
#include "engine/scene/octree_renderable.h"
#include "engine/scene/renderable_system.h"
#include "engine/scene/simple_culling_system.h"
#include "tests/engine/scene/culling_doubles.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

namespace vx::core {
namespace {

class RenderablePanel : public ::testing::Test {
protected:
	void SetUp() override {
		context = ImGui::CreateContext();
		ImGuiIO &io = ImGui::GetIO();
		io.DisplaySize = ImVec2(400, 300);
		io.IniFilename = nullptr;
		unsigned char *pixels = nullptr;
		int width = 0, height = 0;
		io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
	}
	void TearDown() override { ImGui::DestroyContext(context); }

	// One frame holding the panel in a window; answers what the library logged of it, and keeps
	// the rectangle of the panel's last item.
	std::string Frame(bool mouse_down = false, ImVec2 mouse = ImVec2(-1, -1)) {
		ImGuiIO &io = ImGui::GetIO();
		io.DeltaTime = 1.f / 60;
		io.MousePos = mouse;
		io.MouseDown[0] = mouse_down;
		ImGui::NewFrame();
		ImGui::SetNextWindowPos(ImVec2(0, 0));
		ImGui::SetNextWindowSize(ImVec2(400, 300));
		ImGui::Begin("Renderable");
		ImGui::LogToBuffer();
		system->DrawDebugPanel(*render_system);
		last_item = GImGui->LastItemData.Rect;
		const std::string text = GImGui->LogBuffer.c_str();
		ImGui::LogFinish();
		ImGui::End();
		ImGui::Render();
		return text;
	}

	ImGuiContext *context = nullptr;
	shared_ptr<render::RenderSystem> render_system{new render::RenderSystem};
	shared_ptr<RenderableSystem> system{new RenderableSystem(render_system.get(), false)};
	ImRect last_item;
};

TEST_F(RenderablePanel, LinesAndCheckBoxes) {
	shared_ptr<test::BoxRenderable> a(new test::BoxRenderable(0, test::UnitAt(0, 0, 0))),
	    b(new test::BoxRenderable(1, test::UnitAt(0, 0, 0)));
	system->GetSimpleCullingSystem()->Add(a.get());
	system->GetOctree()->Add(a.get());
	system->GetOctree()->Add(b.get());
	system->CommitDrawBuffers(3, nullptr, nullptr, gpu::VertexLayout(), nullptr, MinMax(), Matrix4::Identity,
	                          gpu::ValueUShort, gpu::PrimitiveTriangle);

	const std::string off = Frame();
	for (const char *line :
	     {"Dynamic renderable count: 1", "Static renderable count: 2", "[x] Enable immediate primitives",
	      "Immediate geometry count: 0", "Immediate primitive count: 1", "[ ] Draw debug visuals"})
		EXPECT_NE(off.find(line), std::string::npos) << line << " in\n" << off;
	EXPECT_EQ(off.find("Draw simple culling system"), std::string::npos);

	system->SetDebugVisuals(true);
	const std::string on = Frame();
	for (const char *line :
	     {"[x] Draw debug visuals", "[ ] Draw simple culling system", "[ ] Draw octree culling system"})
		EXPECT_NE(on.find(line), std::string::npos) << line << " in\n" << on;

	// A click on the last check box turns its flag on.
	const ImVec2 centre((last_item.Min.x + last_item.Max.x) / 2, (last_item.Min.y + last_item.Max.y) / 2);
	Frame(false, centre);
	Frame(true, centre);
	Frame(false, centre);
	EXPECT_TRUE(system->GetDrawOctreeCullingSystem());
	EXPECT_FALSE(system->GetDrawSimpleCullingSystem());
}

// Outside a frame, and without a context, the panel draws nothing and the library is not called.
TEST_F(RenderablePanel, NothingOutsideAFrame) {
	system->DrawDebugPanel(*render_system);
	ImGui::SetCurrentContext(nullptr);
	system->DrawDebugPanel(*render_system);
	ImGui::SetCurrentContext(context);
	EXPECT_NE(Frame().find("Dynamic renderable count: 0"), std::string::npos);
}

} // namespace
} // namespace vx::core

// The debugger's drawers on their own: image fitting, the enumeration item getter, the property
// editor driven by clicks over a reflected type whose setters count their calls, and every window
// with every header and tree open over awkward content.
#include "tests/engine/debugger/debugger_rig.h"

#include "engine/debugger/debugger_windows.h"
#include "engine/math/matrix4.h"
#include "engine/reflection/type_registration.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/surface_shader.h"
#include "engine/renderer/texture.h"
#include "engine/imgui/gui_scopes.h"
#include "engine/scene/decorators/decorator.h"
#include "engine/scene/decorators/decorator_renderable.h"
#include "engine/scene/cameras_and_lights/environment.h"

#include <cstring>

#include <climits>

namespace vx::test {

enum class EditedMode : uint32_t { A = 1, B = 5, C = 9 };
constexpr const char *ReflectedTypeName(TypeTag<EditedMode>) { return "vx::test::EditedMode"; }

struct Edited {
	bool on = false;
	EditedMode mode = EditedMode::A;
	EditedMode unnamed = EditedMode(7);
	Matrix4 other;
	int sets = 0;

	bool GetOn() const { return on; }
	void SetOn(bool value) { on = value, ++sets; }
	EditedMode GetMode() const { return mode; }
	void SetMode(EditedMode value) { mode = value, ++sets; }
	EditedMode GetUnnamed() const { return unnamed; }
	void SetUnnamed(EditedMode value) { unnamed = value, ++sets; }
	Matrix4 GetOther() const { return other; }
	void SetOther(Matrix4 value) { other = value, ++sets; }
};
constexpr const char *ReflectedTypeName(TypeTag<Edited>) { return "vx::test::Edited"; }

namespace {

const Type *EditedType() {
	static const Type *type = [] {
		TypeRegistry &registry = GetTypeRegistry();
		ReflectEnum<EditedMode>(registry).Value("A", EditedMode::A).Value("B", EditedMode::B).Value("C", EditedMode::C);
		ReflectClass<Edited>(registry)
		    .Property("On", &Edited::GetOn, &Edited::SetOn)
		    .Property("Mode", &Edited::GetMode, &Edited::SetMode)
		    .Property("Unnamed", &Edited::GetUnnamed, &Edited::SetUnnamed)
		    .Property("Other", &Edited::GetOther, &Edited::SetOther);
		return TypeOf<Edited>();
	}();
	return type;
}

TEST(DebuggerFitImage, TheLongerSideFillsTheBoxAndAnEmptyImageTakesAllOfIt) {
	const struct {
		uint32_t width, height;
		float box, fitted_width, fitted_height;
	} cases[] = {
	    {128, 32, 64, 64, 16},
	    {128, 32, 160, 160, 40},
	    {32, 128, 64, 16, 64},
	    {7, 7, 64, 64, 64},
	    {0, 0, 64, 64, 64},
	    {0, 10, 160, 160, 160},
	    {10, 0, 64, 64, 64},
	    {65535, 1, 64, 64, 64.f / 65535},
	    {1, 65535, 160, 160.f / 65535, 160},
	};
	for (const auto &c : cases) {
		const DebuggerImageSize size = DebuggerFitImage(c.width, c.height, c.box);
		EXPECT_FLOAT_EQ(size.width, c.fitted_width) << c.width << "x" << c.height;
		EXPECT_FLOAT_EQ(size.height, c.fitted_height) << c.width << "x" << c.height;
	}
}

TEST(DebuggerEnumItemGetter, GivesTheNamesInTableOrderAndRefusesOtherIndices) {
	RegisterDebuggerTypesOnce();
	Type::EnumMap &values = const_cast<Type::EnumMap &>(EditedType()->GetField("Mode")->GetType()->GetValues());
	const struct {
		int index;
		const char *name;
	} cases[] = {{0, "A"}, {1, "B"}, {2, "C"}, {3, nullptr}, {-1, nullptr}, {INT_MIN, nullptr}, {INT_MAX, nullptr}};
	for (const auto &c : cases) {
		const char *text = "untouched";
		EXPECT_EQ(DebuggerEnumItemGetter(&values, c.index, &text), c.name != nullptr) << c.index;
		EXPECT_STREQ(text, c.name ? c.name : "untouched") << c.index;
	}
	const char *text = nullptr;
	EXPECT_FALSE(DebuggerEnumItemGetter(nullptr, 0, &text));
}

class DebuggerPropertyEditor : public DebuggerRig {
protected:
	void SetUp() override {
		DebuggerRig::SetUp();
		type = EditedType();
		Init();
		script_gui = [this] {
			gui.SetNextWindowPos(16, 40);
			gui.SetNextWindowSize(400, 300);
			gui.Begin("Edited",
			          DearImGui::WindowFlags(DearImGui::WindowFlags_NoTitleBar | DearImGui::WindowFlags_NoResize |
			                                 DearImGui::WindowFlags_NoMove));
			DebuggerEditProperties(type, &edited);
			gui.End();
		};
		Frame();
		Frame();
	}
	// The centre of the field's row, its left part (where the widget is).
	ImVec2 Row(int index) {
		const ImVec2 start = ContentStart("Edited");
		const float spacing = Layout([](const ImGuiStyle &style) { return style.ItemSpacing.y; });
		return ImVec2(start.x + 8, start.y + index * (FrameHeight() + spacing) + FrameHeight() / 2);
	}

	const Type *type = nullptr;
	Edited edited;
};

TEST_F(DebuggerPropertyEditor, FieldsAreReadEveryFrameAndWrittenOnlyWhenEdited) {
	for (int i = 0; i < 3; ++i)
		Frame();
	EXPECT_EQ(edited.sets, 0) << "nothing edited, nothing written, also for the unnamed value";
	EXPECT_EQ(edited.unnamed, EditedMode(7));

	Click(Row(0));
	EXPECT_TRUE(edited.on);
	EXPECT_EQ(edited.sets, 1);
	Click(Row(0));
	EXPECT_FALSE(edited.on);
	EXPECT_EQ(edited.sets, 2);
}

TEST_F(DebuggerPropertyEditor, TheComboWritesTheChosenEnumerationValue) {
	Click(Row(1));
	// The list opens under the combo and takes its size over the next frames: its third entry.
	Frame();
	Frame();
	const ImVec2 entry = Layout([](const ImGuiStyle &style) {
		ImGuiWindow *list = ImGui::FindWindowByName("##Combo_00");
		EXPECT_NE(list, nullptr);
		if (!list)
			return ImVec2(-1000, -1000);
		const float line = ImGui::GetTextLineHeight();
		return ImVec2(list->Pos.x + style.WindowPadding.x + 8,
		              list->Pos.y + style.WindowPadding.y + 2 * (line + style.ItemSpacing.y) + line / 2);
	});
	Click(entry);
	EXPECT_EQ(edited.mode, EditedMode::C);
	EXPECT_EQ(edited.sets, 1);
	EXPECT_EQ(edited.unnamed, EditedMode(7));
}

// Every window shown with every header and tree open, over content a script may leave behind:
// textures never loaded or failed in the texture cache, a material with an editor of each kind
// whose texture slots hold a failed texture and nothing, a light whose model no name matches, a
// decorator, a scene-level component. Nothing crashes and nothing is written while nobody edits.
class DebuggerEverythingOpen : public DebuggerRig {
protected:
	// Opens a header or tree by its id before the debugger draws, as a click would have.
	static void Open(ImGuiID id) { ImGui::GetStateStorage()->SetInt(id, 1); }

	// The debugger's header and tree ids, window by window, under the same ids it pushes.
	static void OpenEverything(gpu::Renderer &) {
		const gui_lock_guard held;
		if (!vx::gui::GetFrame().open || !GetRenderSystem())
			return;
		ImGui::SetCurrentContext(DearImGui::GetContext());
		render::RenderSystem &system = *GetRenderSystem();
		ImGui::Begin("Geometry cache");
		for (const render::sGeometry &geometry : system.GetGeometryCacheContent()) {
			ImGui::PushID(geometry.get());
			Open(ImGui::GetID(geometry->GetName().text()));
			Open(ImGui::GetID("Display lists"));
			ImGui::PushID("Display lists");
			for (const render::DisplayList &list : geometry->display_lists)
				Open(ImGui::GetID(&list));
			ImGui::PopID();
			ImGui::PopID();
		}
		ImGui::End();
		ImGui::Begin("Material cache");
		for (const shared_ptr<render::Material> &material : system.GetMaterialCacheContent()) {
			ImGui::PushID(material.get());
			Open(ImGui::GetID(material->GetName().text()));
			ImGui::PopID();
		}
		ImGui::End();
		if (typed_material) {
			// Placed clear of the menu bar, its texture field's id known.
			ImGui::SetWindowPos("Material cache", ImVec2(0, 40));
			ImGui::SetWindowSize("Material cache", ImVec2(float(kWidth), float(kHeight - 40)));
			ImGui::Begin("Material cache");
			ImGui::PushID(typed_material);
			typed_field = ImGui::GetID((std::string("albedo##") + typed_material->GetName().text()).c_str());
			ImGui::PopID();
			ImGui::End();
		}
		if (!opened)
			return;
		core::Scene &scene = *opened;
		ImGui::Begin("Scene graph");
		for (core::Node *node : scene.GetNodes()) {
			Open(ImGui::GetID(node));
			ImGui::PushID(node);
			Open(ImGui::GetID("Node"));
			for (core::Component *component : node->GetComponents())
				Open(ImGui::GetID(component));
			ImGui::PopID();
		}
		ImGui::End();
		ImGui::Begin("Scene properties");
		Open(ImGui::GetID("Scene"));
		for (core::Component *component : scene.GetComponents()) {
			ImGui::PushID(component);
			Open(ImGui::GetID(component->GetAspect().text()));
			ImGui::PopID();
		}
		ImGui::End();
		ImGui::Begin("Scene systems");
		const shared_vector<core::SceneSystem *> &systems = scene.GetSystems();
		for (uint32_t i = 0; i < systems.size(); ++i) {
			ImGui::PushID(systems[i]);
			Open(ImGui::GetID(systems[i]->GetAspect().text()));
			ImGui::PopID();
		}
		ImGui::End();
	}

	void SetUp() override {
		DebuggerRig::SetUp();
		Init();
		// Listeners run in connection order: the opener goes before the debugger and the GUI.
		gpu::Renderer &renderer = *plus.GetRenderer();
		renderer.show_frame_signal.Disconnect(DearImGui::OnShowFrame);
		renderer.show_frame_signal.Disconnect(DebuggerOnShowFrame);
		renderer.show_frame_signal.Connect(OpenEverything);
		renderer.show_frame_signal.Connect(DebuggerOnShowFrame);
		renderer.show_frame_signal.Connect(DearImGui::OnShowFrame);
	}
	void TearDown() override {
		opened = nullptr;
		typed_material = nullptr;
		if (plus.GetRenderer())
			plus.GetRenderer()->show_frame_signal.Disconnect(OpenEverything);
		DebuggerRig::TearDown();
	}

	// A material of the cache with one variable of each kind the editors know, ready.
	shared_ptr<render::Material> EditedMaterial(shared_ptr<render::SurfaceShader> &surface) {
		render::RenderSystem &system = *plus.GetRenderSystem();
		surface = system.LoadSurfaceShader(
		    "debugger surface",
		    "in { int count = 3; float gloss = 0.5; vec2 offset = vec2(1.0, 2.0); vec3 tint = vec3(1.0, 0.0, 0.0) "
		    "[hint: color]; vec3 axis = vec3(0.0, 1.0, 0.0); vec4 colour = vec4(0.5, 0.5, 0.5, 1.0) [hint: color]; "
		    "vec4 plain = vec4(0.0, 0.0, 0.0, 0.0); tex2D albedo; tex2D detail; } variant { pixel { source %{ "
		    "%diffuse% = tint * gloss; %} } }");
		EXPECT_NE(surface, nullptr);
		shared_ptr<render::Material> material = system.LoadMaterial("@core/materials/default.mat");
		EXPECT_NE(material, nullptr);
		if (!surface || !material) {
			ADD_FAILURE() << "no material";
			return material;
		}
		material->SetSurfaceShader(surface);
		for (int i = 0; i < 20 && !material->IsReady(); ++i)
			Frame();
		EXPECT_TRUE(material->IsReady() && !material->IsFailed());
		if (!material->FindValue("albedo"))
			ADD_FAILURE() << "no albedo slot";
		return material;
	}

	static inline core::Scene *opened = nullptr;
	static inline render::Material *typed_material = nullptr;
	static inline ImGuiID typed_field = 0;
};

TEST_F(DebuggerEverythingOpen, AwkwardContentIsShownAndLeftAsItWas) {
	BuildScene();
	render::RenderSystem &system = *plus.GetRenderSystem();
	gpu::Renderer &renderer = *plus.GetRenderer();

	// Textures the cache holds that never got pixels: one still loading, one failed.
	shared_ptr<gpu::Texture> loading(renderer.NewTexture("still loading"));
	shared_ptr<gpu::Texture> failed(renderer.NewTexture("failed.png"));
	failed->SetFailed();
	for (gpu::Texture *texture : {loading.get(), failed.get()}) {
		bool existed = false;
		renderer.GetTextureCache().GetOrCreate(texture->GetName(), existed,
		                                       [&](const string &) -> gpu::Resource * { return texture; });
		ASSERT_FALSE(existed);
	}

	shared_ptr<render::SurfaceShader> surface;
	shared_ptr<render::Material> material = EditedMaterial(surface);
	ASSERT_FALSE(HasFatalFailure());
	gpu::ShaderValue *albedo = material->FindValue("albedo");
	albedo->texture = failed;

	// A light whose model no name matches, on a node without a transform: the light system skips
	// it, the editor shows it. A decorator with instances, and the Environment at scene level.
	shared_ptr<core::Node> odd(new core::Node("odd light"));
	shared_ptr<core::Light> light(new core::Light);
	odd->AddComponent(light.get());
	scene->AddNode(odd.get());
	shared_ptr<core::Node> decorated(new core::Node("decorated"));
	decorated->AddComponent(new core::Transform);
	shared_ptr<core::Decorator> decorator(new core::Decorator);
	decorated->AddComponent(decorator.get());
	scene->AddNode(decorated.get());
	scene->AddComponent(new core::Environment);
	Frame();
	light->CommitSetModel(core::Light::Model(77));
	decorator->AddInstance(Matrix4::TranslationMatrix(Vector3(0, 0, 3)));

	const std::vector<gpu::ShaderValue> values_before = material->GetValues();
	DebuggerState &state = GetDebuggerState();
	state.show_renderer = state.show_render_system = state.show_texture_cache = true;
	state.show_geometry_cache = state.show_material_cache = state.show_log = true;
	DebuggerPauseScene(true);
	opened = scene.get();
	for (int i = 0; i < 4; ++i)
		Frame();
	// The thumbnails' tooltip over the first one, whose size is unknown.
	const ImVec2 thumbnails = ContentStart("Texture cache");
	PushMotion(WindowId(), int(thumbnails.x + 8), int(thumbnails.y + FrameHeight() + 8));
	for (int i = 0; i < 4; ++i)
		Frame();

	for (const char *window : {"Renderer", "Render System", "Texture cache", "Geometry cache", "Material cache",
	                           "Log window", "Scene graph", "Scene properties", "Scene systems"})
		EXPECT_GT(ContentStart(window).x, -1000) << window;
	// Open, the editors fill the windows beyond the three rows or so of their closed headers.
	const float row = FrameHeight();
	for (const char *window : {"Geometry cache", "Material cache", "Scene graph", "Scene properties"}) {
		const float content = Layout([&](const ImGuiStyle &) {
			const ImGuiWindow *shown = ImGui::FindWindowByName(window);
			return shown ? shown->ContentSize.y : 0.f;
		});
		EXPECT_GT(content, 5 * row) << window;
	}
	EXPECT_EQ(light->GetModel(), core::Light::Model(77)) << "an unnamed value is shown, not replaced";
	EXPECT_EQ(albedo->texture, failed);
	EXPECT_EQ(material->FindValue("detail")->texture, nullptr);
	const std::vector<gpu::ShaderValue> &values_after = material->GetValues();
	ASSERT_EQ(values_after.size(), values_before.size());
	for (size_t i = 0; i < values_after.size(); ++i)
		EXPECT_EQ(
		    std::memcmp(values_after[i].components, values_before[i].components, sizeof(values_before[i].components)),
		    0)
		    << "value " << i;
	EXPECT_EQ(material->GetSurfaceShader(), surface);
	EXPECT_EQ(decorator->GetDecoratorRenderable()->GetInstanceCount(), 1u);
	for (const std::string &line : log.Take("error"))
		ADD_FAILURE() << line;
}

// A texture name typed into a material's texture field applies on Enter only: each keystroke would
// otherwise load a half-typed name. The name of no file gives no texture.
TEST_F(DebuggerEverythingOpen, ATextureFieldAppliesOnEnter) {
	shared_ptr<gpu::Texture> failed(plus.GetRenderer()->NewTexture("failed.png"));
	failed->SetFailed();
	shared_ptr<render::SurfaceShader> surface;
	shared_ptr<render::Material> material = EditedMaterial(surface);
	ASSERT_FALSE(HasFatalFailure());
	gpu::ShaderValue *albedo = material->FindValue("albedo");
	albedo->texture = failed;
	typed_material = material.get();
	SetEnableDebugger(true);
	GetDebuggerState().show_material_cache = true;
	Frame();
	Frame();

	// The field's row, found by moving the mouse down its left part until the library hovers it.
	const auto hovered = [&] {
		return Layout([](const ImGuiStyle &) { return ImGui::GetCurrentContext()->HoveredIdPreviousFrame; });
	};
	int row = -1;
	for (int y = 50; y < kHeight && row < 0; y += 6) {
		PushMotion(WindowId(), 40, y);
		Frame();
		Frame();
		if (hovered() == typed_field)
			row = y;
	}
	ASSERT_GE(row, 0) << "the texture field was not found";
	Click(ImVec2(40, float(row)));
	SDL_Event text{};
	text.type = SDL_TEXTINPUT;
	text.text.windowID = WindowId();
	std::strcpy(text.text.text, "zz");
	ASSERT_EQ(SDL_PushEvent(&text), 1);
	for (int i = 0; i < 4; ++i)
		Frame();
	EXPECT_EQ(albedo->texture, failed) << "typed, not applied";
	Keys({{SDL_SCANCODE_RETURN, true}});
	Keys({{SDL_SCANCODE_RETURN, false}});
	Frame();
	EXPECT_EQ(albedo->texture, nullptr) << "applied on Enter: no file of that name";
}

} // namespace
} // namespace vx::test

// The debugger's drawers on their own: image fitting, the enumeration item getter, and the property
// editor driven by clicks over a reflected type whose setters count their calls.
#include "tests/engine/debugger/debugger_rig.h"

#include "engine/debugger/debugger_windows.h"
#include "engine/math/matrix4.h"
#include "engine/reflection/type_registration.h"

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

} // namespace
} // namespace vx::test

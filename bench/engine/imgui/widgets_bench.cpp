// Widgets through the GUI object against the same widgets called straight on the library, in one
// window, at 100, 1,000 and 10,000 per frame: the difference is the lock, the guards, the
// conversions and, for text fields, the 8192-byte buffer and the result string. Then combo and
// list boxes of 10, 100 and 1,000 items, whose cost must follow the items shown, not the items
// listed. Only the building of the frame is timed; the frame switch runs with the clock paused.
#include "bench/engine/imgui/gui_rig.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <string>

namespace {

using bench::GetRig;
using bench::kHeight;
using bench::kWidth;
using vx::DearImGui;

enum Kind { Button, Checkbox, SliderFloat, InputFloat, InputText, Combo, ColorEdit, Image, PlotLines };

struct Inputs {
	vx::vector<vx::string> items;
	vx::array<float> values;
	vx::shared_ptr<vx::gpu::Texture> texture;
	Inputs() {
		for (const char *item : {"one", "two", "three", "four"})
			items.push_back(vx::string(item));
		values.resize(32);
		for (uint32_t i = 0; i < 32; ++i)
			values[i] = float(i % 7);
		vx::gpu::Renderer &renderer = *GetRig().renderer;
		texture = renderer.NewTexture("bench");
		const uint8_t texel[4] = {255, 0, 0, 255};
		renderer.CreateTexture(texture.get(), texel, sizeof(texel), 1, 1, vx::gpu::Texture::RGBA8,
		                       vx::gpu::Texture::NoAA, vx::gpu::Texture::UsageDefault, false);
	}
};

Inputs &GetInputs() {
	static Inputs *inputs = new Inputs;
	return *inputs;
}

bool LibraryItem(void *data, int index, const char **text) {
	const auto &items = *static_cast<const vx::vector<vx::string> *>(data);
	if (uint32_t(index) >= items.size())
		return false;
	*text = items[uint32_t(index)].text();
	return true;
}

// Frames of one window filled by the body; the frame switch runs out of the clock.
template <class Body> void TimeFrames(benchmark::State &state, const char *window, Body body) {
	DearImGui &gui = GetRig().gui;
	for (auto _ : state) {
		gui.Lock();
		gui.SetNextWindowPos(0, 0);
		gui.SetNextWindowSize(float(kWidth), float(kHeight));
		gui.Begin(window);
		body();
		gui.End();
		gui.Unlock();
		state.PauseTiming();
		DearImGui::OnShowFrame(*GetRig().renderer);
		// Without a swap the driver would keep every frame's buffers queued.
		glFinish();
		state.ResumeTiming();
	}
}

template <Kind kind> void BM_Widgets(benchmark::State &state) {
	DearImGui &gui = GetRig().gui;
	Inputs &in = GetInputs();
	const int count = int(state.range(0));
	bool flag = false;
	float f = 0.5f;
	int current = 1;
	vx::string text = "some text to edit";
	vx::Color colour(0.2f, 0.4f, 0.6f, 1);
	TimeFrames(state, "Widgets", [&] {
		for (int i = 0; i < count; ++i) {
			switch (kind) {
			case Button: flag ^= gui.Button("Button"); break;
			case Checkbox: flag = gui.Checkbox("Check", flag); break;
			case SliderFloat: gui.SliderFloat("Slider", &f, 0, 1); break;
			case InputFloat: gui.InputFloat("Number", &f); break;
			case InputText: text = gui.InputText("Text", text.c_str()); break;
			case Combo: current = gui.Combo("Combo", in.items, current); break;
			case ColorEdit: colour = gui.ColorEdit("Colour", colour); break;
			case Image: gui.Image(in.texture.get(), vx::Vector2(16, 16)); break;
			case PlotLines: gui.PlotLines("Plot", in.values, nullptr, vx::Vector2(0, 40)); break;
			}
		}
	});
	benchmark::DoNotOptimize(flag);
	state.SetItemsProcessed(state.iterations() * count);
}

template <Kind kind> void BM_YardstickLibraryWidgets(benchmark::State &state) {
	Inputs &in = GetInputs();
	const int count = int(state.range(0));
	bool flag = false;
	float f = 0.5f;
	int current = 1;
	// A script's text kept in a buffer of its own size, as a C++ caller would.
	char text[64] = "some text to edit";
	float colour[4] = {0.2f, 0.4f, 0.6f, 1};
	TimeFrames(state, "Widgets", [&] {
		for (int i = 0; i < count; ++i) {
			switch (kind) {
			case Button: flag ^= ImGui::Button("Button"); break;
			case Checkbox: ImGui::Checkbox("Check", &flag); break;
			case SliderFloat: ImGui::SliderFloat("Slider", &f, 0, 1); break;
			case InputFloat: ImGui::InputFloat("Number", &f); break;
			case InputText: ImGui::InputText("Text", text, sizeof(text)); break;
			case Combo: ImGui::Combo("Combo", &current, LibraryItem, &in.items, int(in.items.size())); break;
			case ColorEdit: ImGui::ColorEdit4("Colour", colour); break;
			case Image:
				ImGui::Image(in.texture.get(), ImVec2(16, 16), ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, 1),
				             ImVec4(0, 0, 0, 1));
				break;
			case PlotLines:
				ImGui::PlotLines("Plot", in.values.data(), int(in.values.size()), 0, nullptr, FLT_MAX, FLT_MAX,
				                 ImVec2(0, 40));
				break;
			}
		}
	});
	benchmark::DoNotOptimize(flag);
	state.SetItemsProcessed(state.iterations() * count);
}

#define WIDGET_BENCHMARKS(kind)                                                                                        \
	BENCHMARK_TEMPLATE(BM_Widgets, kind)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);              \
	BENCHMARK_TEMPLATE(BM_YardstickLibraryWidgets, kind)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)

WIDGET_BENCHMARKS(Button);
WIDGET_BENCHMARKS(Checkbox);
WIDGET_BENCHMARKS(SliderFloat);
WIDGET_BENCHMARKS(InputFloat);
WIDGET_BENCHMARKS(InputText);
WIDGET_BENCHMARKS(Combo);
WIDGET_BENCHMARKS(ColorEdit);
WIDGET_BENCHMARKS(Image);
WIDGET_BENCHMARKS(PlotLines);

// One combo box and one list box of that many items, ten times per frame.
vx::vector<vx::string> MakeItems(int count) {
	vx::vector<vx::string> items;
	for (int i = 0; i < count; ++i)
		items.push_back(vx::string(("Item " + std::to_string(i)).c_str()));
	return items;
}

void BM_ComboAndListBox(benchmark::State &state) {
	DearImGui &gui = GetRig().gui;
	const vx::vector<vx::string> items = MakeItems(int(state.range(0)));
	int combo = int(state.range(0)) / 2, list = int(state.range(0)) / 2;
	TimeFrames(state, "Lists", [&] {
		for (int i = 0; i < 10; ++i) {
			const std::string id = std::to_string(i);
			combo = gui.Combo(("Combo " + id).c_str(), items, combo);
			gui.ListBox(("List " + id).c_str(), items, &list);
		}
	});
}
BENCHMARK(BM_ComboAndListBox)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The combo box held open, with its list of that many items: through the GUI object, whose list
// is clipped to the rows shown, and the library's own combo, which walks the whole list.
void OpenCombo(const char *label) {
	ImGui::OpenPopupEx(ImHashStr("##ComboPopup", 0, ImGui::GetID(label)), ImGuiPopupFlags_NoOpenOverExistingPopup);
}

void BM_OpenCombo(benchmark::State &state) {
	DearImGui &gui = GetRig().gui;
	const vx::vector<vx::string> items = MakeItems(int(state.range(0)));
	int combo = 0;
	TimeFrames(state, "Open combo", [&] {
		OpenCombo("Combo");
		combo = gui.Combo("Combo", items, combo);
	});
}
BENCHMARK(BM_OpenCombo)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_YardstickLibraryOpenCombo(benchmark::State &state) {
	vx::vector<vx::string> items = MakeItems(int(state.range(0)));
	int combo = 0;
	TimeFrames(state, "Open combo", [&] {
		OpenCombo("Combo");
		ImGui::Combo("Combo", &combo, LibraryItem, &items, int(items.size()));
	});
}
BENCHMARK(BM_YardstickLibraryOpenCombo)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

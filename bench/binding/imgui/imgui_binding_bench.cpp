// The GUI's widgets from Lua against hand-written lua_CFunctions calling the same vx::DearImGui
// method, alternated in one Lua state, inside one open GUI frame over the engine as the program
// starts it (a 64 x 48 window on SDL's offscreen driver; the widgets past the window's bottom edge
// are clipped, so the library's share of each call is small and the binding's shows):
// - Button, Text and InputInt: the ratio of the bound call to the hand-written one;
// - Combo and ListBox with tables of 10, 100 and 1,000 items, and PlotLines with 100, 1,000 and
//   10,000 values: every call copies the table, so the time per call grows with it, linearly.

#include "../alternating_loops.h"
#include "../offscreen_engine.h"
#include "engine/foundation/array.h"
#include "engine/foundation/string.h"
#include "engine/foundation/vector.h"
#include "engine/imgui/dear_imgui.h"
#include "engine/plus/plus.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <string>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {

// The engine once per process, with a GUI frame begun and no settings file.
bool StartEngine() {
	static const bool started = [] {
		if (!StartOffscreenEngine(64, 48))
			return false;
		vx::GetDearImGui()->SetIniFilename("");
		vx::GetPlus()->Flip();
		return true;
	}();
	return started;
}

vx::DearImGui &Gui(lua_State *L) { return **static_cast<vx::DearImGui **>(lua_touserdata(L, 1)); }

int HandButton(lua_State *L) {
	lua_pushboolean(L, Gui(L).Button(lua_tostring(L, 2), float(lua_tonumber(L, 3)), float(lua_tonumber(L, 4))));
	return 1;
}

int HandText(lua_State *L) {
	Gui(L).Text(lua_tostring(L, 2));
	return 0;
}

int HandInputInt(lua_State *L) {
	int value = int(lua_tonumber(L, 3));
	lua_pushboolean(L, Gui(L).InputInt(lua_tostring(L, 2), &value));
	lua_pushnumber(L, value);
	return 2;
}

vx::vector<vx::string> Strings(lua_State *L, int idx) {
	vx::vector<vx::string> items;
	const int count = int(lua_objlen(L, idx));
	items.reserve(uint32_t(count));
	for (int i = 1; i <= count; ++i) {
		lua_rawgeti(L, idx, i);
		size_t length = 0;
		const char *text = lua_tolstring(L, -1, &length);
		vx::string item;
		item.assign(text, text + length);
		items.push_back(item);
		lua_pop(L, 1);
	}
	return items;
}

int HandCombo(lua_State *L) {
	const vx::vector<vx::string> items = Strings(L, 3);
	lua_pushnumber(L, Gui(L).Combo(lua_tostring(L, 2), items, int(lua_tonumber(L, 4))));
	return 1;
}

int HandListBox(lua_State *L) {
	const vx::vector<vx::string> items = Strings(L, 3);
	int current = int(lua_tonumber(L, 4));
	lua_pushboolean(L, Gui(L).ListBox(lua_tostring(L, 2), items, &current));
	lua_pushnumber(L, current);
	return 2;
}

int HandPlotLines(lua_State *L) {
	vx::array<float> values;
	const int count = int(lua_objlen(L, 3));
	values.resize(uint32_t(count));
	for (int i = 1; i <= count; ++i) {
		lua_rawgeti(L, 3, i);
		values[uint32_t(i - 1)] = float(lua_tonumber(L, -1));
		lua_pop(L, 1);
	}
	Gui(L).PlotLines(lua_tostring(L, 2), values);
	return 0;
}

lua_State *NewState() {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	const luaL_Reg hand[] = {{"hand_button", HandButton},      {"hand_text", HandText},
	                         {"hand_input_int", HandInputInt}, {"hand_combo", HandCombo},
	                         {"hand_list_box", HandListBox},   {"hand_plot_lines", HandPlotLines}};
	for (const luaL_Reg &function : hand)
		lua_register(L, function.name, function.func);
	*static_cast<vx::DearImGui **>(lua_newuserdata(L, sizeof(vx::DearImGui *))) = vx::GetDearImGui();
	lua_setglobal(L, "hand_gui");
	luaL_dostring(L, "gui = vx.GetDearImGui()");
	return L;
}

// The bound method against the hand-written function, each called as `f(object, args)`.
void Alternate(benchmark::State &state, const std::string &setup, const char *method, const char *hand,
               const std::string &body) {
	if (!StartEngine()) {
		state.SkipWithError("no renderer");
		return;
	}
	lua_State *L = NewState();
	RunAlternating(state, L,
	               {{"bound", CountedLoop(setup + " local o, f = gui, gui." + method, body)},
	                {"hand", CountedLoop(setup + " local o, f = hand_gui, " + hand, body)}});
	lua_close(L);
}

void Button(benchmark::State &state) {
	Alternate(state, "", "Button", "hand_button", "if f(o, 'Press', 80, 30) then s = s + 1 end");
}
void Text(benchmark::State &state) { Alternate(state, "", "Text", "hand_text", "f(o, 'Some text')"); }
void InputInt(benchmark::State &state) {
	Alternate(state, "", "InputInt", "hand_input_int", "local c, v = f(o, 'Value', 5) s = s + v");
}

// A table of the size the second argument gives, called 100 times a round.
std::string Items(const char *kind) {
	return std::string("local size = ") + "SIZE" + " local t = {} for i = 1, size do t[i] = " + kind + " end";
}

void TableWidget(benchmark::State &state, const char *method, const char *hand, const char *element,
                 const std::string &body) {
	std::string setup = Items(element);
	setup.replace(setup.find("SIZE"), 4, std::to_string(state.range(1)));
	Alternate(state, setup, method, hand, body);
}

void Combo(benchmark::State &state) {
	TableWidget(state, "Combo", "hand_combo", "'item ' .. i", "s = s + f(o, 'Combo', t, 0)");
}
void ListBox(benchmark::State &state) {
	TableWidget(state, "ListBox", "hand_list_box", "'item ' .. i", "local c, v = f(o, 'List', t, 0) s = s + v");
}
void PlotLines(benchmark::State &state) {
	TableWidget(state, "PlotLines", "hand_plot_lines", "i * 0.5", "f(o, 'Plot', t)");
}

BENCHMARK(Button)->UseManualTime()->Arg(1000)->Arg(10000);
BENCHMARK(Text)->UseManualTime()->Arg(1000)->Arg(10000);
BENCHMARK(InputInt)->UseManualTime()->Arg(1000)->Arg(10000);
BENCHMARK(Combo)->UseManualTime()->Args({100, 10})->Args({100, 100})->Args({100, 1000});
BENCHMARK(ListBox)->UseManualTime()->Args({100, 10})->Args({100, 100})->Args({100, 1000});
BENCHMARK(PlotLines)->UseManualTime()->Args({100, 100})->Args({100, 1000})->Args({100, 10000});

} // namespace bench

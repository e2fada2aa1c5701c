// A test-only Lua module that stands in for the user at the keyboard and mouse: it opens a hidden
// engine window (which the program binds the input system to), pushes SDL events into the queue
// and pumps them. Loaded by the scripts of this folder with package.loadlib; it links nothing and
// calls the engine symbols the program exports.
#include "engine/imgui/debugger_switch.h"
#include "engine/window/window.h"

#include <SDL2/SDL.h>
#include <lua.hpp>

namespace {

vx::Window *window = nullptr;

int OpenWindow(lua_State *L) {
	if (!window)
		window = vx::NewWindow(64, 48, 32, vx::Window::Hidden);
	lua_pushboolean(L, vx::GetWindowHandle(window) != nullptr);
	return 1;
}

int CloseWindow(lua_State *) {
	vx::DeleteWindow(window);
	window = nullptr;
	return 0;
}

int Pump(lua_State *L) {
	lua_pushboolean(L, window && vx::UpdateWindow(window));
	return 1;
}

int Push(lua_State *L, SDL_Event &event) {
	lua_pushboolean(L, SDL_PushEvent(&event) == 1);
	return 1;
}

// push_key(scancode, down)
int PushKey(lua_State *L) {
	SDL_Event event{};
	const bool down = lua_toboolean(L, 2);
	event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
	event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
	event.key.keysym.scancode = SDL_Scancode(luaL_checkinteger(L, 1));
	return Push(L, event);
}

// push_wheel(notches)
int PushWheel(lua_State *L) {
	SDL_Event event{};
	event.type = SDL_MOUSEWHEEL;
	event.wheel.preciseY = float(luaL_checknumber(L, 1));
	return Push(L, event);
}

// push_motion(x, y): the cursor to (x, y), in window pixels from the top-left corner.
int PushMotion(lua_State *L) {
	SDL_Event event{};
	event.type = SDL_MOUSEMOTION;
	event.motion.x = int(luaL_checkinteger(L, 1));
	event.motion.y = int(luaL_checkinteger(L, 2));
	return Push(L, event);
}

// push_button(button, down): 1 left, 2 middle, 3 right, as SDL numbers them.
int PushButton(lua_State *L) {
	SDL_Event event{};
	const bool down = lua_toboolean(L, 2);
	event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
	event.button.button = uint8_t(luaL_checkinteger(L, 1));
	event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
	return Push(L, event);
}

// push_window_close(): the user closes every engine window but the hook's own.
int PushWindowClose(lua_State *L) {
	SDL_Window *own = static_cast<SDL_Window *>(vx::GetWindowHandle(window));
	int pushed = 0;
	// Window ids count up from 1 in the order the windows were made.
	for (uint32_t id = 1; id < 1024; ++id) {
		SDL_Window *handle = SDL_GetWindowFromID(id);
		if (!handle || handle == own)
			continue;
		SDL_Event event{};
		event.type = SDL_WINDOWEVENT;
		event.window.event = SDL_WINDOWEVENT_CLOSE;
		event.window.windowID = id;
		pushed += SDL_PushEvent(&event) == 1;
	}
	lua_pushinteger(L, pushed);
	return 1;
}

// Whether the engine debugger is shown (its switch is not the Plus layer's to bind).
int DebuggerEnabled(lua_State *L) {
	lua_pushboolean(L, vx::GetEnableDebugger());
	return 1;
}

const luaL_Reg functions[] = {
    {"open_window", OpenWindow},
    {"close_window", CloseWindow},
    {"pump", Pump},
    {"push_key", PushKey},
    {"push_wheel", PushWheel},
    {"push_motion", PushMotion},
    {"push_button", PushButton},
    {"push_window_close", PushWindowClose},
    {"debugger_enabled", DebuggerEnabled},
    {nullptr, nullptr},
};

} // namespace

extern "C" __attribute__((visibility("default"))) int luaopen_input_events(lua_State *L) {
	lua_newtable(L);
	luaL_register(L, nullptr, functions);
	const struct {
		const char *name;
		SDL_Scancode code;
	} scancodes[] = {{"SCANCODE_A", SDL_SCANCODE_A},         {"SCANCODE_ESCAPE", SDL_SCANCODE_ESCAPE},
	                 {"SCANCODE_F10", SDL_SCANCODE_F10},     {"SCANCODE_LCTRL", SDL_SCANCODE_LCTRL},
	                 {"SCANCODE_RCTRL", SDL_SCANCODE_RCTRL}, {"SCANCODE_LALT", SDL_SCANCODE_LALT},
	                 {"SCANCODE_W", SDL_SCANCODE_W},         {"SCANCODE_LSHIFT", SDL_SCANCODE_LSHIFT}};
	for (const auto &scancode : scancodes) {
		lua_pushinteger(L, scancode.code);
		lua_setfield(L, -2, scancode.name);
	}
	return 1;
}

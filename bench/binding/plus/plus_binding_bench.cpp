// The Plus object from Lua against the same work done from C++ or by hand-written lua_CFunctions,
// alternated in one Lua state, over the engine as the program starts it (no task workers, so every
// front call runs before it returns) and a 64 x 48 window on SDL's offscreen driver:
// - a frame (Clear, Flip, IsAppEnded(EndOnEscapePressed)) from Lua against the same three calls
//   from C++; at 100, 1,000 and 10,000 frames the time per frame must stay flat, since nothing
//   may pile up per frame;
// - KeyDown and GetMousePos through the binding against hand-written functions making the same
//   engine call.

#include "../alternating_loops.h"
#include "../offscreen_engine.h"
#include "engine/plus/plus.h"
#include "host/core.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <lua.hpp>
#include <string>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {

bool StartEngine() { return StartOffscreenEngine(64, 48); }

int CppFrames(lua_State *L) {
	const lua_Integer n = lua_tointeger(L, 1);
	vx::Plus *plus = vx::GetPlus();
	int ended = 0;
	for (lua_Integer i = 0; i < n; ++i) {
		plus->Clear(vx::Color::Black);
		plus->Flip();
		ended += plus->IsAppEnded(vx::Plus::EndOnEscapePressed);
	}
	lua_pushinteger(L, ended);
	return 1;
}

int HandKeyDown(lua_State *L) {
	auto *plus = *static_cast<vx::Plus **>(lua_touserdata(L, 1));
	lua_pushboolean(L, plus->KeyDown(vx::input::Device::KeyCode(luaL_checknumber(L, 2))));
	return 1;
}

int HandGetMousePos(lua_State *L) {
	auto *plus = *static_cast<vx::Plus **>(lua_touserdata(L, 1));
	float x = 0, y = 0;
	plus->GetMousePos(x, y);
	lua_pushnumber(L, x);
	lua_pushnumber(L, y);
	return 2;
}

lua_State *NewState() {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	lua_register(L, "cpp_frames", CppFrames);
	lua_register(L, "hand_key_down", HandKeyDown);
	lua_register(L, "hand_get_mouse_pos", HandGetMousePos);
	*static_cast<vx::Plus **>(lua_newuserdata(L, sizeof(vx::Plus *))) = vx::GetPlus();
	lua_setglobal(L, "hand_plus");
	luaL_dostring(L, "plus = vx.GetPlus()");
	return L;
}

void FrameLoop(benchmark::State &state) {
	if (!StartEngine()) {
		state.SkipWithError("no renderer");
		return;
	}
	lua_State *L = NewState();
	RunAlternating(state, L,
	               {{"lua", CountedLoop("local p, black = plus, vx.Color(0, 0, 0, 1)",
	                                    "p:Clear(black) p:Flip() if p:IsAppEnded(1) then s = s + 1 end")},
	                {"cpp", "local n = ... return cpp_frames(n)"}});
	lua_close(L);
}

void KeyDown(benchmark::State &state) {
	StartEngine();
	lua_State *L = NewState();
	RunAlternating(state, L,
	               {{"bound", CountedLoop("local p = plus", "if p:KeyDown(55) then s = s + 1 end")},
	                {"hand", CountedLoop("local p, f = hand_plus, hand_key_down", "if f(p, 55) then s = s + 1 end")}});
	lua_close(L);
}

void GetMousePos(benchmark::State &state) {
	StartEngine();
	lua_State *L = NewState();
	RunAlternating(
	    state, L,
	    {{"bound", CountedLoop("local p = plus", "local x, y = p:GetMousePos() s = s + x + y")},
	     {"hand", CountedLoop("local p, f = hand_plus, hand_get_mouse_pos", "local x, y = f(p) s = s + x + y")}});
	lua_close(L);
}

#define PATH(name) BENCHMARK(name)->UseManualTime()->Arg(100)->Arg(1000)->Arg(10000)
PATH(FrameLoop);
PATH(KeyDown);
PATH(GetMousePos);

} // namespace bench

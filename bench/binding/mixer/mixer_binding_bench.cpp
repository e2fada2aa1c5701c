// Mixer:GetPlayState and the MixerChannelState constructor from Lua: the bound classes against
// hand-written lua_CFunctions doing the same work with the same allocation, alternated in one Lua
// state. MixerAsync:GetPlayState(ch):get() from Lua against the same front call and wait from C++.
// Counters: time per call of each and the ratio of the first to the second, at 100, 1000 and 10000
// calls. The mixer is an OpenAL mixer never opened: GetPlayState answers from its channels. No task
// workers run, so a front call runs before it returns: what is measured is the binding's share
// (the future's box and the call through it), not a trip to a worker.

#include "../alternating_loops.h"
#include "engine/mixer/mixer_channel_state.h"
#include "engine/mixer/mixer_async.h"
#include "engine/mixer/openal/al_mixer.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <string>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {

using vx::audio::MixerChannelState;

const char kState[] = "HandMixerChannelState";
const char kMixer[] = "HandMixer";

int HandNewState(lua_State *L) {
	const lua_Number priority = luaL_checknumber(L, 1);
	if (priority < 0)
		return luaL_error(L, "number must not be negative");
	auto *state = new MixerChannelState(vx::audio::MixerPriority(unsigned(priority)), float(luaL_checknumber(L, 2)));
	*static_cast<MixerChannelState **>(lua_newuserdata(L, sizeof(MixerChannelState *))) = state;
	luaL_getmetatable(L, kState);
	lua_setmetatable(L, -2);
	return 1;
}

int HandDeleteState(lua_State *L) {
	auto **cell = static_cast<MixerChannelState **>(luaL_checkudata(L, 1, kState));
	delete *cell;
	*cell = nullptr;
	return 0;
}

int HandGetPlayState(lua_State *L) {
	auto *mixer = *static_cast<vx::audio::Mixer **>(luaL_checkudata(L, 1, kMixer));
	lua_pushnumber(L, mixer->GetPlayState(vx::audio::MixerChannel(luaL_checknumber(L, 2))));
	return 1;
}

vx::audio::ALMixer *the_mixer = nullptr;

// The C++ twin of the Lua loop over the front: n calls, each waited for.
int CppFrontPlayStates(lua_State *L) {
	const lua_Integer n = lua_tointeger(L, 1);
	auto *front = *static_cast<vx::audio::MixerAsync **>(lua_touserdata(L, 2));
	lua_Number sum = 0;
	for (lua_Integer i = 0; i < n; ++i)
		sum += lua_Number(front->GetPlayState(3).get());
	lua_pushnumber(L, sum);
	return 1;
}

lua_State *NewState() {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	luaL_newmetatable(L, kState);
	lua_pushcfunction(L, HandDeleteState);
	lua_setfield(L, -2, "__gc");
	lua_pop(L, 1);
	luaL_newmetatable(L, kMixer);
	lua_newtable(L);
	lua_pushcfunction(L, HandGetPlayState);
	lua_setfield(L, -2, "GetPlayState");
	lua_setfield(L, -2, "__index");
	lua_pop(L, 1);
	lua_register(L, "HandMixerChannelState", HandNewState);
	lua_register(L, "cpp_front_play_states", CppFrontPlayStates);
	// The bound mixer is made by the script; the hand-written one wraps the same object.
	luaL_dostring(L, "bound_mixer = vx.ALMixer() bound_front = vx.MixerAsync(bound_mixer)");
	lua_getglobal(L, "bound_mixer");
	the_mixer = *static_cast<vx::audio::ALMixer **>(lua_touserdata(L, -1));
	lua_pop(L, 1);
	*static_cast<vx::audio::Mixer **>(lua_newuserdata(L, sizeof(vx::audio::Mixer *))) = the_mixer;
	luaL_getmetatable(L, kMixer);
	lua_setmetatable(L, -2);
	lua_setglobal(L, "hand_mixer");
	return L;
}

void Alternate(benchmark::State &state, const std::string &body, const char *bound, const char *hand) {
	lua_State *L = NewState();
	RunAlternating(state, L,
	               {{"bound", CountedLoop(std::string("local f = ") + bound, body)},
	                {"hand", CountedLoop(std::string("local f = ") + hand, body)}});
	lua_close(L);
}

void GetPlayState(benchmark::State &state) {
	Alternate(state, "s = s + f:GetPlayState(3)", "bound_mixer", "hand_mixer");
}
void NewChannelState(benchmark::State &state) {
	Alternate(state, "local c = f(10, 0.5)", "vx.MixerChannelState", "HandMixerChannelState");
}

void FrontGetPlayState(benchmark::State &state) {
	lua_State *L = NewState();
	RunAlternating(state, L,
	               {{"lua", CountedLoop("local f = bound_front", "s = s + f:GetPlayState(3):get()")},
	                {"cpp", "local n = ... return cpp_front_play_states(n, bound_front)"}});
	lua_close(L);
}

#define PATH(name) BENCHMARK(name)->UseManualTime()->Arg(100)->Arg(1000)->Arg(10000)
PATH(GetPlayState);
PATH(NewChannelState);
PATH(FrontGetPlayState);

} // namespace bench

// The noise generator from Lua: a script filling a table of 656, 6 560 and 65 536 samples (rows of
// 256; the last is the 256×256 table) with one FastNoise call per sample, alternated in the same
// Lua state with the yardstick, one call of a C function whose C++ loop fills the same table with
// the same noise. Counters: time per sample of each ("lua_call_ns", "cpp_loop_ns") and the ratio,
// which is the cost of a Lua call per sample.

#include "../alternating_loops.h"
#include "engine/math/fast_noise.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <string>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {

using vx::FastNoise;

// CppFill(t, count, type, dimensions): the C++ loop, writing into the script's table.
int CppFill(lua_State *L) {
	const int n = int(luaL_checkinteger(L, 2));
	FastNoise noise(1337);
	noise.SetNoiseType(FastNoise::NoiseType(luaL_checkinteger(L, 3)));
	const bool three = luaL_checkinteger(L, 4) == 3;
	for (int i = 0; i < n; ++i) {
		const float x = float(i % 256), y = float(i / 256);
		lua_pushnumber(L, three ? noise.GetNoise(x, y, 0.5f * x - y) : noise.GetNoise(x, y));
		lua_rawseti(L, 1, i + 1);
	}
	return 0;
}

std::string LuaLoop(int type, int dimensions) {
	const std::string call = dimensions == 3 ? "g:GetNoise(x, y, 0.5 * x - y)" : "g:GetNoise(x, y)";
	return "local n = ...\nlocal g = vx.FastNoise(1337)\ng:SetNoiseType(" + std::to_string(type) +
	       ")\nlocal t = {}\nfor i = 0, n - 1 do local x, y = i % 256, math.floor(i / 256) t[i + 1] = " + call +
	       " end\nreturn t[n]";
}

std::string CppLoop(int type, int dimensions) {
	return "local n = ...\nlocal t = {}\nCppFill(t, n, " + std::to_string(type) + ", " + std::to_string(dimensions) +
	       ")\nreturn t[n]";
}

template <int Dimensions> void Fill(benchmark::State &state, FastNoise::NoiseType type) {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	lua_register(L, "CppFill", CppFill);
	RunAlternating(state, L, {{"lua_call", LuaLoop(type, Dimensions)}, {"cpp_loop", CppLoop(type, Dimensions)}});
	lua_close(L);
}

void Fill2D(benchmark::State &state, FastNoise::NoiseType type) { Fill<2>(state, type); }
void Fill3D(benchmark::State &state, FastNoise::NoiseType type) { Fill<3>(state, type); }

#define FILL(type)                                                                                                     \
	BENCHMARK_CAPTURE(Fill2D, type, FastNoise::type)->UseManualTime()->Arg(656)->Arg(6560)->Arg(65536);                \
	BENCHMARK_CAPTURE(Fill3D, type, FastNoise::type)->UseManualTime()->Arg(656)->Arg(6560)->Arg(65536)
FILL(Value);
FILL(ValueFractal);
FILL(Gradient);
FILL(GradientFractal);
FILL(Simplex);
FILL(SimplexFractal);
FILL(Cellular);
FILL(WhiteNoise);

} // namespace bench

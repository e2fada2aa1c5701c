// Filling a blob from a Lua table of numbers: the bound BinaryBlob:WriteFloats against a C
// function that reads the same table into a buffer sized once (one lua_rawgeti and one
// lua_tonumber per number), alternated in one Lua state. Tables of 1,000, 10,000 and 100,000
// floats: the cost per float must stay flat. Counters as in alternating_loops.h.

#include "../alternating_loops.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <string>
#include <vector>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {
namespace {

std::vector<float> c_buffer;

// Yardstick: what a hand-written C loop does with the table.
int CWriteFloats(lua_State *L) {
	luaL_checktype(L, 1, LUA_TTABLE);
	const size_t count = lua_objlen(L, 1);
	c_buffer.resize(count);
	float *out = c_buffer.data();
	for (size_t i = 0; i < count; ++i) {
		lua_rawgeti(L, 1, int(i + 1));
		out[i] = float(lua_tonumber(L, -1));
		lua_pop(L, 1);
	}
	benchmark::DoNotOptimize(out);
	return 0;
}

void FillBlobFromTable(benchmark::State &state) {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_pop(L, 1);
	lua_register(L, "c_write_floats", CWriteFloats);
	const std::string setup = "blob = vx.BinaryBlob() values = {} for i = 1, " + std::to_string(state.range(0)) +
	                          " do values[i] = i * 0.25 end";
	if (luaL_dostring(L, setup.c_str())) {
		state.SkipWithError(lua_tostring(L, -1));
	} else {
		RunAlternating(state, L,
		               {{"write_floats", "for i = 1, ... do blob:Reset() blob:WriteFloats(values) end"},
		                {"c_loop", "for i = 1, ... do c_write_floats(values) end"}});
		state.counters["floats"] = double(state.range(0));
	}
	lua_close(L);
}
BENCHMARK(FillBlobFromTable)->UseManualTime()->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace
} // namespace bench

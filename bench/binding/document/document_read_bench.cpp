// Reading named values from a script: the bound JSON reader's ReadInt against indexing a Lua table
// holding the same values, alternated in one Lua state. Scopes of 10, 100 and 1000 values show
// how the look-up by name grows with the scope; each call reads one value.

#include "../alternating_loops.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <string>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {
namespace {

void ReadNamedValue(benchmark::State &state) {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_pop(L, 1);
	const std::string setup = R"(
		local count = ...
		names, values = {}, {}
		local parts = {}
		for i = 1, count do
			names[i] = "value" .. i
			values[names[i]] = i
			parts[i] = string.format('"%s": %d', names[i], i)
		end
		reader = vx.JSONDocumentReader()
		assert(reader:FromString("{" .. table.concat(parts, ", ") .. "}"))
	)";
	if (luaL_loadstring(L, setup.c_str()) ||
	    (lua_pushinteger(L, static_cast<lua_Integer>(state.range(1))), lua_pcall(L, 1, 0, 0))) {
		state.SkipWithError(lua_tostring(L, -1));
	} else {
		RunAlternating(
		    state, L,
		    {{"read_int", "local ok, v local k = #names for i = 1, ... do ok, v = reader:ReadInt(names[i % k + 1]) end "
		                  "assert(ok) return v"},
		     {"lua_table", "local v local k = #names for i = 1, ... do v = values[names[i % k + 1]] end return v"}});
		state.counters["values"] = static_cast<double>(state.range(1));
	}
	lua_close(L);
}

// Reads per call (the first argument); the second is the number of values in the scope.
BENCHMARK(ReadNamedValue)->UseManualTime()->Args({10000, 10})->Args({10000, 100})->Args({10000, 1000});

} // namespace
} // namespace bench

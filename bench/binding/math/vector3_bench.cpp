// Vector3 from Lua: the bound class against a hand-written lua_CFunction class doing the same
// work with the same allocation (a box holding a heap Vector3, freed by a checked "__gc"), and a
// plain-Lua table vector for reference, the three alternated in one Lua state. Counters: time per
// call of each and the ratio bound / hand-written. Loops of 100, 1000 and 10000 calls show a
// cost that grows with use (garbage of the results included).
//
// Paths: a + b (vector form), a * s (number form, reached after the vector and matrix tests fail),
// a:Dot(b), a:Len().

#include "engine/math/vector3.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <lua.hpp>
#include <string>

extern "C" int luaopen_vx(lua_State* L);

namespace bench {

using vx::Vector3;

const char kMetatable[] = "HandVector3";

Vector3* Check(lua_State* L, int idx) { return *static_cast<Vector3**>(luaL_checkudata(L, idx, kMetatable)); }

void Push(lua_State* L, const Vector3& value) {
	*static_cast<Vector3**>(lua_newuserdata(L, sizeof(Vector3*))) = new Vector3(value);
	luaL_getmetatable(L, kMetatable);
	lua_setmetatable(L, -2);
}

int HandNew(lua_State* L) {
	Push(L, Vector3(float(luaL_checknumber(L, 1)), float(luaL_checknumber(L, 2)), float(luaL_checknumber(L, 3))));
	return 1;
}

int HandDelete(lua_State* L) {
	Vector3** cell = static_cast<Vector3**>(luaL_checkudata(L, 1, kMetatable));
	delete *cell;
	*cell = nullptr;
	return 0;
}

int HandAdd(lua_State* L) {
	const Vector3& a = *Check(L, 1);
	if (lua_isuserdata(L, 2)) {
		const Vector3& b = *Check(L, 2);
		Push(L, Vector3(a.x + b.x, a.y + b.y, a.z + b.z));
	} else {
		const float s = float(luaL_checknumber(L, 2));
		Push(L, Vector3(a.x + s, a.y + s, a.z + s));
	}
	return 1;
}

int HandMul(lua_State* L) {
	const Vector3& a = *Check(L, 1);
	if (lua_isuserdata(L, 2)) {
		const Vector3& b = *Check(L, 2);
		Push(L, Vector3(a.x * b.x, a.y * b.y, a.z * b.z));
	} else {
		const float s = float(luaL_checknumber(L, 2));
		Push(L, Vector3(a.x * s, a.y * s, a.z * s));
	}
	return 1;
}

int HandDot(lua_State* L) {
	const Vector3& a = *Check(L, 1);
	const Vector3& b = *Check(L, 2);
	lua_pushnumber(L, a.x * b.x + a.y * b.y + a.z * b.z);
	return 1;
}

int HandLen(lua_State* L) {
	const Vector3& a = *Check(L, 1);
	lua_pushnumber(L, vx::math::Sqrt(a.x * a.x + a.y * a.y + a.z * a.z));
	return 1;
}

// The reference in plain Lua: a table with a shared metatable (doubles, no allocation but the table).
const char kLuaVector[] = R"(
local mt = {}
mt.__index = mt
local function new(x, y, z) return setmetatable({x = x, y = y, z = z}, mt) end
mt.__add = function(a, b)
	if type(b) == "number" then return new(a.x + b, a.y + b, a.z + b) end
	return new(a.x + b.x, a.y + b.y, a.z + b.z)
end
mt.__mul = function(a, b)
	if type(b) == "number" then return new(a.x * b, a.y * b, a.z * b) end
	return new(a.x * b.x, a.y * b.y, a.z * b.z)
end
function mt.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end
function mt.Len(a) return math.sqrt(a.x * a.x + a.y * a.y + a.z * a.z) end
LuaVector3 = new
)";

lua_State* NewState() {
	lua_State* L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	luaL_newmetatable(L, kMetatable);
	lua_newtable(L);
	lua_pushcfunction(L, HandDot);
	lua_setfield(L, -2, "Dot");
	lua_pushcfunction(L, HandLen);
	lua_setfield(L, -2, "Len");
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, HandAdd);
	lua_setfield(L, -2, "__add");
	lua_pushcfunction(L, HandMul);
	lua_setfield(L, -2, "__mul");
	lua_pushcfunction(L, HandDelete);
	lua_setfield(L, -2, "__gc");
	lua_pop(L, 1);
	lua_register(L, "HandVector3", HandNew);
	luaL_dostring(L, kLuaVector);
	return L;
}

std::string Loop(const char* constructor, const char* body) {
	return std::string("local n = ...\nlocal a, b = ") + constructor + "(1, 2, 3), " + constructor +
	       "(4, 5, 6)\nlocal s = 0\nfor i = 1, n do " + body + " end\nreturn s";
}

// Runs the bound, hand-written and plain-Lua loops in turn; the bound one is the measured time.
void Alternate(benchmark::State& state, const char* body) {
	lua_State* L = NewState();
	const int n = static_cast<int>(state.range(0));
	const char* constructors[3] = {"vx.Vector3", "HandVector3", "LuaVector3"};
	int chunks[3];
	for (int k = 0; k < 3; ++k) {
		std::string code = Loop(constructors[k], body);
		if (luaL_loadstring(L, code.c_str())) {
			state.SkipWithError(lua_tostring(L, -1));
			lua_close(L);
			return;
		}
		chunks[k] = luaL_ref(L, LUA_REGISTRYINDEX);
	}
	double seconds[3] = {0, 0, 0};
	for (auto _ : state) {
		for (int k = 0; k < 3; ++k) {
			lua_rawgeti(L, LUA_REGISTRYINDEX, chunks[k]);
			lua_pushinteger(L, n);
			auto start = std::chrono::steady_clock::now();
			int failed = lua_pcall(L, 1, 1, 0);
			auto end = std::chrono::steady_clock::now();
			if (failed) {
				state.SkipWithError(lua_tostring(L, -1));
				lua_close(L);
				return;
			}
			lua_pop(L, 1);
			double elapsed = std::chrono::duration<double>(end - start).count();
			seconds[k] += elapsed;
			if (k == 0)
				state.SetIterationTime(elapsed);
		}
	}
	double calls = static_cast<double>(state.iterations()) * n;
	state.counters["bound_ns"] = seconds[0] / calls * 1e9;
	state.counters["hand_ns"] = seconds[1] / calls * 1e9;
	state.counters["lua_table_ns"] = seconds[2] / calls * 1e9;
	state.counters["ratio"] = seconds[0] / seconds[1];
	state.SetItemsProcessed(static_cast<int64_t>(calls));
	lua_close(L);
}

void AddVector(benchmark::State& state) { Alternate(state, "local r = a + b"); }
void MulNumber(benchmark::State& state) { Alternate(state, "local r = a * 2"); }
void Dot(benchmark::State& state) { Alternate(state, "s = s + a:Dot(b)"); }
void Len(benchmark::State& state) { Alternate(state, "s = s + a:Len()"); }

#define PATH(name) BENCHMARK(name)->UseManualTime()->Arg(100)->Arg(1000)->Arg(10000)
PATH(AddVector);
PATH(MulNumber);
PATH(Dot);
PATH(Len);

} // namespace bench

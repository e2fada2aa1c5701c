// Vector3 from Lua: the bound class against a hand-written lua_CFunction class doing the same
// work with the same allocation (a box holding a heap Vector3, freed by a checked "__gc"), written
// as a careful binding would be (the metatable kept as an upvalue of every function, never
// looked up by name), and a
// plain-Lua table vector for reference, the three alternated in one Lua state. Counters: time per
// call of each and the ratio bound / hand-written. Loops of 100, 1000 and 10000 calls show a
// cost that grows with use (garbage of the results included).
//
// Paths: the constructor, a + b (vector form), a * s (number form, reached after the vector and matrix tests fail),
// a:Dot(b), a:Len().

#include "../alternating_loops.h"
#include "engine/math/vector3.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <string>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {

using vx::Vector3;

// The class's metatable is upvalue 1 of every hand-written function.
Vector3 *Check(lua_State *L, int idx) {
	void *box = lua_touserdata(L, idx);
	if (box && lua_getmetatable(L, idx)) {
		const bool same = lua_rawequal(L, -1, lua_upvalueindex(1));
		lua_pop(L, 1);
		if (same)
			return *static_cast<Vector3 **>(box);
	}
	luaL_typerror(L, idx, "HandVector3");
	return nullptr;
}

void Push(lua_State *L, const Vector3 &value) {
	*static_cast<Vector3 **>(lua_newuserdata(L, sizeof(Vector3 *))) = new Vector3(value);
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_setmetatable(L, -2);
}

int HandNew(lua_State *L) {
	Push(L, Vector3(float(luaL_checknumber(L, 1)), float(luaL_checknumber(L, 2)), float(luaL_checknumber(L, 3))));
	return 1;
}

int HandDelete(lua_State *L) {
	Check(L, 1);
	Vector3 **cell = static_cast<Vector3 **>(lua_touserdata(L, 1));
	delete *cell;
	*cell = nullptr;
	return 0;
}

int HandAdd(lua_State *L) {
	const Vector3 &a = *Check(L, 1);
	if (lua_isuserdata(L, 2)) {
		const Vector3 &b = *Check(L, 2);
		Push(L, Vector3(a.x + b.x, a.y + b.y, a.z + b.z));
	} else {
		const float s = float(luaL_checknumber(L, 2));
		Push(L, Vector3(a.x + s, a.y + s, a.z + s));
	}
	return 1;
}

int HandMul(lua_State *L) {
	const Vector3 &a = *Check(L, 1);
	if (lua_isuserdata(L, 2)) {
		const Vector3 &b = *Check(L, 2);
		Push(L, Vector3(a.x * b.x, a.y * b.y, a.z * b.z));
	} else {
		const float s = float(luaL_checknumber(L, 2));
		Push(L, Vector3(a.x * s, a.y * s, a.z * s));
	}
	return 1;
}

int HandDot(lua_State *L) {
	const Vector3 &a = *Check(L, 1);
	const Vector3 &b = *Check(L, 2);
	lua_pushnumber(L, a.x * b.x + a.y * b.y + a.z * b.z);
	return 1;
}

int HandLen(lua_State *L) {
	const Vector3 &a = *Check(L, 1);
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

void SetClosure(lua_State *L, int metatable, int table, lua_CFunction f, const char *name) {
	lua_pushvalue(L, metatable);
	lua_pushcclosure(L, f, 1);
	lua_setfield(L, table, name);
}

lua_State *NewState() {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	lua_newtable(L); // 1: the metatable
	lua_newtable(L); // 2: the methods
	SetClosure(L, 1, 2, HandDot, "Dot");
	SetClosure(L, 1, 2, HandLen, "Len");
	lua_setfield(L, 1, "__index");
	SetClosure(L, 1, 1, HandAdd, "__add");
	SetClosure(L, 1, 1, HandMul, "__mul");
	SetClosure(L, 1, 1, HandDelete, "__gc");
	lua_pushcclosure(L, HandNew, 1);
	lua_setglobal(L, "HandVector3");
	luaL_dostring(L, kLuaVector);
	return L;
}

void Alternate(benchmark::State &state, const char *body) {
	auto code = [body](const std::string &name) {
		return CountedLoop("local V = " + name + " local a, b = V(1, 2, 3), V(4, 5, 6)", body);
	};
	RunBoundHandLua(state, NewState, code, "vx.Vector3", "HandVector3", "LuaVector3");
}

void Construct(benchmark::State &state) { Alternate(state, "local r = V(1, 2, 3)"); }
void AddVector(benchmark::State &state) { Alternate(state, "local r = a + b"); }
void MulNumber(benchmark::State &state) { Alternate(state, "local r = a * 2"); }
void Dot(benchmark::State &state) { Alternate(state, "s = s + a:Dot(b)"); }
void Len(benchmark::State &state) { Alternate(state, "s = s + a:Len()"); }

#define PATH(name) BENCHMARK(name)->UseManualTime()->Arg(100)->Arg(1000)->Arg(10000)
PATH(Construct);
PATH(AddVector);
PATH(MulNumber);
PATH(Dot);
PATH(Len);

} // namespace bench

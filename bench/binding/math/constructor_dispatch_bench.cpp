// Creating a Vector3 from Lua through its constructor dispatcher, against a hand-written
// lua_CFunction constructor that makes the same choices in the same order (count, then the
// wrapped classes one by one, then a table read as a colour) with the same allocation, and a
// plain-Lua table vector for reference, the three alternated in one Lua state. Loops of 100, 1000
// and 10000 calls show a cost that grows with use (garbage of the results included).
//
// Paths: three numbers (chosen by count alone); a copy (three class tests fail first); a table
// (every class test fails, then the colour reader). And SegmentClosestPoint, whose two results
// include a new Vector3, against a hand-written function doing the same.

#include "../alternating_loops.h"
#include "engine/math/geometric_queries.h"
#include "engine/math/vector3.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <string>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {
namespace {

using vx::Vector3;

const char kMetatable[] = "HandConstructedVector3";

Vector3 *Checked(lua_State *L, int idx) { return *static_cast<Vector3 **>(luaL_checkudata(L, idx, kMetatable)); }

void PushNew(lua_State *L, const Vector3 &value) {
	*static_cast<Vector3 **>(lua_newuserdata(L, sizeof(Vector3 *))) = new Vector3(value);
	luaL_getmetatable(L, kMetatable);
	lua_setmetatable(L, -2);
}

int Delete(lua_State *L) {
	Vector3 **cell = static_cast<Vector3 **>(luaL_checkudata(L, 1, kMetatable));
	delete *cell;
	*cell = nullptr;
	return 0;
}

// The same tests the bound dispatcher makes for one argument: three other classes first.
bool IsClass(lua_State *L, int idx, const char *name) {
	if (!lua_getmetatable(L, idx))
		return false;
	luaL_getmetatable(L, name);
	const bool same = lua_rawequal(L, -1, -2);
	lua_pop(L, 2);
	return same;
}

Vector3 TableOrBox(lua_State *L, int idx) {
	if (lua_isuserdata(L, idx))
		return *Checked(L, idx);
	luaL_checktype(L, idx, LUA_TTABLE);
	// The binding reads a table's values in traversal order (lua_next), not by index: so does this.
	float values[3];
	int count = 0;
	lua_pushnil(L);
	while (count < 3 && lua_next(L, idx)) {
		values[count++] = float(luaL_checknumber(L, -1));
		lua_pop(L, 1);
	}
	if (count < 3)
		luaL_error(L, "fewer than three numbers");
	lua_pop(L, 1); // the key the walk stopped at
	return Vector3(values[0], values[1], values[2]);
}

int New(lua_State *L) {
	const int count = lua_gettop(L);
	if (count == 3) {
		PushNew(L,
		        Vector3(float(luaL_checknumber(L, 1)), float(luaL_checknumber(L, 2)), float(luaL_checknumber(L, 3))));
		return 1;
	}
	if (count == 0) {
		PushNew(L, Vector3());
		return 1;
	}
	if (count != 1)
		return luaL_error(L, "wrong count");
	if (lua_isuserdata(L, 1) &&
	    (IsClass(L, 1, "HandVector2") || IsClass(L, 1, "HandIVector2") || IsClass(L, 1, "HandVector4")))
		return luaL_error(L, "not built here");
	PushNew(L, TableOrBox(L, 1));
	return 1;
}

int ClosestPoint(lua_State *L) {
	if (lua_gettop(L) != 3)
		return luaL_error(L, "wrong count");
	const Vector3 a = TableOrBox(L, 1), b = TableOrBox(L, 2), p = TableOrBox(L, 3);
	Vector3 point;
	const float t = vx::geometric::SegmentClosestPoint(a, b, p, &point);
	lua_pushnumber(L, t);
	PushNew(L, point);
	return 2;
}

// The reference in plain Lua: a table with a shared metatable.
const char kLuaVector[] = R"(
local mt = {}
mt.__index = mt
function LuaVector3(x, y, z)
	if type(x) == "table" then
		if getmetatable(x) == mt then return setmetatable({x = x.x, y = x.y, z = x.z}, mt) end
		return setmetatable({x = x[1], y = x[2], z = x[3]}, mt)
	end
	return setmetatable({x = x, y = y, z = z}, mt)
end
function LuaClosest(a, b, p)
	local dx, dy, dz = b[1] - a[1], b[2] - a[2], b[3] - a[3]
	local t = (dx * (p[1] - a[1]) + dy * (p[2] - a[2]) + dz * (p[3] - a[3])) / (dx * dx + dy * dy + dz * dz)
	if not (t >= 0) then t = 0 elseif t > 1 then t = 1 end
	return t, LuaVector3(a[1] + t * dx, a[2] + t * dy, a[3] + t * dz)
end
)";

lua_State *NewState() {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	for (const char *other : {"HandVector2", "HandIVector2", "HandVector4"}) {
		luaL_newmetatable(L, other);
		lua_pop(L, 1);
	}
	luaL_newmetatable(L, kMetatable);
	lua_pushcfunction(L, Delete);
	lua_setfield(L, -2, "__gc");
	lua_pop(L, 1);
	lua_register(L, "HandVector3", New);
	lua_register(L, "HandClosest", ClosestPoint);
	luaL_dostring(L, kLuaVector);
	return L;
}

void Alternate(benchmark::State &state, const char *body) {
	auto code = [body](const std::string &name) {
		return CountedLoop("local V = " + name + "\nlocal v = V(1, 2, 3)\nlocal t = {1, 2, 3}", body);
	};
	RunBoundHandLua(state, NewState, code, "vx.Vector3", "HandVector3", "LuaVector3");
}

void NewFromNumbers(benchmark::State &state) { Alternate(state, "local r = V(i, 2, 3)"); }
void NewCopy(benchmark::State &state) { Alternate(state, "local r = V(v)"); }
void NewFromTable(benchmark::State &state) { Alternate(state, "local r = V(t)"); }

void SegmentClosest(benchmark::State &state) {
	auto code = [](const std::string &name) {
		return CountedLoop("local F = " + name + "\nlocal a, b, p = {0, 0, 0}, {10, 0, 0}, {5, 3, 0}",
		                   "local t, q = F(a, b, p) s = s + t");
	};
	RunBoundHandLua(state, NewState, code, "vx.SegmentClosestPoint", "HandClosest", "LuaClosest");
}

#define PATH(name) BENCHMARK(name)->UseManualTime()->Arg(100)->Arg(1000)->Arg(10000)
PATH(NewFromNumbers);
PATH(NewCopy);
PATH(NewFromTable);
PATH(SegmentClosest);

} // namespace
} // namespace bench

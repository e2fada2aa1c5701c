// A bound method call and a bound constructor against hand-written Lua C functions doing the same
// work, in the same run.

#include "binding/runtime/class_record.h"
#include "binding/runtime/destructors.h"
#include "binding/runtime/module.h"
#include "binding/runtime/wrapper.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

namespace bench {

struct Point {
	float x = 0, y = 0;
	Point() = default;
	Point(float ax, float ay) : x(ax), y(ay) {}
	float Dot(float a, float b) const { return x * a + y * b; }
};

} // namespace bench

template <>
struct vx::binding::Bound<bench::Point> : BoundType<bench::Point, "_p_bench__Point", "bench::Point *"> {};

namespace bench {
namespace vb = vx::binding;

inline constexpr auto new_Point = vb::Constructor<Point, float, float>("bench::Point::Point", "new_Point", "float", "float");
inline constexpr vb::Fn point_dot{"bench::Point::Dot", "Point_Dot", &Point::Dot, "bench::Point const *", "float", "float"};
const vb::MethodEntry point_methods[] = {{"Dot", vb::Wrap<point_dot>}};
vb::ClassRecord point_class{
    .name = "Point",
    .qualified_name = "Point",
    .type = vb::TypeOf<Point>(),
    .constructor = vb::Wrap<new_Point>,
    .destructor = vb::DeleteValue<Point>,
    .methods = point_methods,
    .statics = {.name = "Point"},
};
vb::ClassRecord* classes[] = {&point_class};
vb::TypeInfo* types[] = {vb::TypeOf<Point>()};
vb::NamespaceRecord root{.name = "vx", .classes = classes};
vb::ModuleTypes module_types{types};
vb::ModuleDefinition module{module_types, root};

// The hand-written counterparts: a checked userdata, two checked numbers, one number.
int HandDot(lua_State* L) {
	auto* p = static_cast<Point*>(luaL_checkudata(L, 1, "HandPoint"));
	float a = static_cast<float>(luaL_checknumber(L, 2));
	float b = static_cast<float>(luaL_checknumber(L, 3));
	lua_pushnumber(L, p->Dot(a, b));
	return 1;
}

int HandNew(lua_State* L) {
	float x = static_cast<float>(luaL_checknumber(L, 1));
	float y = static_cast<float>(luaL_checknumber(L, 2));
	new (lua_newuserdata(L, sizeof(Point))) Point(x, y);
	luaL_getmetatable(L, "HandPoint");
	lua_setmetatable(L, -2);
	return 1;
}

// The same with what owned boxes need: a heap copy of the object, deleted by "__gc".
int HandNewOwned(lua_State* L) {
	float x = static_cast<float>(luaL_checknumber(L, 1));
	float y = static_cast<float>(luaL_checknumber(L, 2));
	*static_cast<Point**>(lua_newuserdata(L, sizeof(Point*))) = new Point(x, y);
	luaL_getmetatable(L, "HandOwnedPoint");
	lua_setmetatable(L, -2);
	return 1;
}

int HandDeleteOwned(lua_State* L) {
	delete *static_cast<Point**>(luaL_checkudata(L, 1, "HandOwnedPoint"));
	return 0;
}

lua_State* NewState() {
	lua_State* L = luaL_newstate();
	luaL_openlibs(L);
	vb::OpenModule(L, module);
	lua_settop(L, 0);
	luaL_newmetatable(L, "HandPoint");
	lua_newtable(L);
	lua_pushcfunction(L, HandDot);
	lua_setfield(L, -2, "Dot");
	lua_setfield(L, -2, "__index");
	lua_pop(L, 1);
	lua_register(L, "HandPoint", HandNew);
	luaL_newmetatable(L, "HandOwnedPoint");
	lua_pushcfunction(L, HandDeleteOwned);
	lua_setfield(L, -2, "__gc");
	lua_pop(L, 1);
	lua_register(L, "HandOwnedPoint", HandNewOwned);
	return L;
}

constexpr int kCalls = 1000;

void RunLoop(benchmark::State& state, const char* code) {
	lua_State* L = NewState();
	if (luaL_loadstring(L, code)) {
		state.SkipWithError(lua_tostring(L, -1));
		lua_close(L);
		return;
	}
	int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
	for (auto _ : state) {
		lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
		if (lua_pcall(L, 0, 0, 0)) {
			state.SkipWithError(lua_tostring(L, -1));
			break;
		}
	}
	state.SetItemsProcessed(state.iterations() * kCalls);
	lua_close(L);
}

void BoundMethodCall(benchmark::State& state) {
	RunLoop(state, "local p = vx.Point(1, 2); local s = 0; for i = 1, 1000 do s = s + p:Dot(i, 2) end");
}
void HandWrittenMethodCall(benchmark::State& state) {
	RunLoop(state, "local p = HandPoint(1, 2); local s = 0; for i = 1, 1000 do s = s + p:Dot(i, 2) end");
}
void BoundConstructor(benchmark::State& state) {
	RunLoop(state, "local Point = vx.Point; local p; for i = 1, 1000 do p = Point(i, 2) end");
}
void BareUserdataWithMetatable(benchmark::State& state) {
	RunLoop(state, "local HandPoint = HandPoint; local p; for i = 1, 1000 do p = HandPoint(i, 2) end");
}
void HandWrittenOwnedCopy(benchmark::State& state) {
	RunLoop(state, "local HandOwnedPoint = HandOwnedPoint; local p; for i = 1, 1000 do p = HandOwnedPoint(i, 2) end");
}

BENCHMARK(BoundMethodCall);
BENCHMARK(HandWrittenMethodCall);
BENCHMARK(BoundConstructor);
BENCHMARK(BareUserdataWithMetatable);
BENCHMARK(HandWrittenOwnedCopy);

} // namespace bench

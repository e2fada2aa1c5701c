// Every call path of a bound class against a hand-written lua_CFunction doing the same work, the
// two alternated in one Lua state (see alternating_loops.h for what keeps that fair), and the
// counters report the time per call of each and the ratio of the two. The loops run 100, 1000 and
// 10000 calls, so that a cost growing with use shows.
//
// Paths: a method of the object's own class (with and without attributes beside it), one
// inherited one and three levels down, an
// attribute read and write, a static function, an operator, a method taking an object argument,
// and a constructor of a value class (the yardstick with the same ownership: a heap copy and a
// checked "__gc").

#include "binding/runtime/class_declaration.h"
#include "binding/runtime/module.h"
#include "../alternating_loops.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <lua.hpp>
#include <string>

namespace bench {

struct Point {
	float x = 0, y = 0;
	Point() = default;
	Point(float ax, float ay) : x(ax), y(ay) {}
	float Dot(float a, float b) const { return x * a + y * b; }
	float Dist(const Point &other) const { return (x - other.x) * (x - other.x) + (y - other.y) * (y - other.y); }
	Point operator+(const Point &other) const { return Point(x + other.x, y + other.y); }
	static float Twice(float value) { return value * 2; }
};
// A class with methods only, as most shared engine objects are.
struct Plain {
	float x = 1, y = 2;
	float Dot(float a, float b) const { return x * a + y * b; }
};
struct Derived1 : Point {};
struct Derived2 : Derived1 {};
struct Derived3 : Derived2 {};

} // namespace bench

template <> struct vx::binding::Bound<bench::Point> : BoundAs<bench::Point, "bench::Point", "Point"> {};
template <> struct vx::binding::Bound<bench::Plain> : BoundAs<bench::Plain, "bench::Plain", "Plain"> {};
template <>
struct vx::binding::Bound<bench::Derived1> : BoundAs<bench::Derived1, "bench::Derived1", "Derived1", bench::Point> {};
template <>
struct vx::binding::Bound<bench::Derived2> : BoundAs<bench::Derived2, "bench::Derived2", "Derived2", bench::Derived1> {
};
template <>
struct vx::binding::Bound<bench::Derived3> : BoundAs<bench::Derived3, "bench::Derived3", "Derived3", bench::Derived2> {
};

namespace bench {
namespace vb = vx::binding;

using PointClass = vb::Class < Point, vb::Constructor<float, float>, vb::Method<"Dot", &Point::Dot>,
      vb::Method<"Dist", &Point::Dist>,
      vb::Operator<"__add", &Point::operator+>, vb::Attribute<"x", &Point::x>, vb::Static<"Twice", &Point::Twice>>;
using PlainClass = vb::Class<Plain, vb::Constructor<>, vb::Method<"Dot", &Plain::Dot>>;
using Derived1Class = vb::Class<Derived1, vb::Constructor<>>;
using Derived2Class = vb::Class<Derived2, vb::Constructor<>>;
using Derived3Class = vb::Class<Derived3, vb::Constructor<>>;

vb::ClassRecord *classes[] = {&PointClass::record, &PlainClass::record, &Derived1Class::record, &Derived2Class::record,
                              &Derived3Class::record};
vb::TypeInfo *types[] = {vb::TypeOf<Point>(), vb::TypeOf<Plain>(), vb::TypeOf<Derived1>(), vb::TypeOf<Derived2>(),
                         vb::TypeOf<Derived3>()};
vb::NamespaceRecord root{.name = "vx", .classes = classes};
vb::ModuleTypes module_types{types};
vb::ModuleDefinition module{module_types, root};

// The hand-written counterparts: boxes holding a heap Point, checked with luaL_checkudata. Two
// hand-written classes, each the cheapest for its paths: "HandPoint" finds its methods in a
// plain table, "HandField" reads and writes its attribute through C "__index"/"__newindex".
Point *HandCheck(lua_State *L, int idx, const char *metatable = "HandPoint") {
	return *static_cast<Point **>(luaL_checkudata(L, idx, metatable));
}

void HandPush(lua_State *L, Point *point, const char *metatable = "HandPoint") {
	*static_cast<Point **>(lua_newuserdata(L, sizeof(Point *))) = point;
	luaL_getmetatable(L, metatable);
	lua_setmetatable(L, -2);
}

int HandNew(lua_State *L) {
	float x = static_cast<float>(luaL_checknumber(L, 1));
	float y = static_cast<float>(luaL_checknumber(L, 2));
	HandPush(L, new Point(x, y));
	return 1;
}

int HandNewField(lua_State *L) {
	float x = static_cast<float>(luaL_checknumber(L, 1));
	float y = static_cast<float>(luaL_checknumber(L, 2));
	HandPush(L, new Point(x, y), "HandField");
	return 1;
}

template <const char *Metatable> int HandDelete(lua_State *L) {
	Point **cell = static_cast<Point **>(luaL_checkudata(L, 1, Metatable));
	delete *cell;
	*cell = nullptr;
	return 0;
}
const char kHandPoint[] = "HandPoint";
const char kHandFieldName[] = "HandField";

int HandDot(lua_State *L) {
	Point *p = HandCheck(L, 1);
	float a = static_cast<float>(luaL_checknumber(L, 2));
	float b = static_cast<float>(luaL_checknumber(L, 3));
	lua_pushnumber(L, p->Dot(a, b));
	return 1;
}

int HandDist(lua_State *L) {
	Point *p = HandCheck(L, 1);
	Point *q = HandCheck(L, 2);
	lua_pushnumber(L, p->Dist(*q));
	return 1;
}

int HandAdd(lua_State *L) {
	Point *p = HandCheck(L, 1);
	Point *q = HandCheck(L, 2);
	HandPush(L, new Point(*p + *q));
	return 1;
}

int HandTwice(lua_State *L) {
	lua_pushnumber(L, Point::Twice(static_cast<float>(luaL_checknumber(L, 1))));
	return 1;
}

// Attribute access through C "__index"/"__newindex" functions; methods from the method table.
int HandIndex(lua_State *L) {
	Point *p = HandCheck(L, 1, "HandField");
	const char *key = lua_tostring(L, 2);
	if (key && std::strcmp(key, "x") == 0) {
		lua_pushnumber(L, p->x);
		return 1;
	}
	lua_pushnil(L);
	return 1;
}

int HandNewIndex(lua_State *L) {
	Point *p = HandCheck(L, 1, "HandField");
	const char *key = lua_tostring(L, 2);
	if (!key || std::strcmp(key, "x") != 0)
		return luaL_error(L, "no member");
	p->x = static_cast<float>(luaL_checknumber(L, 3));
	return 0;
}

lua_State *NewState() {
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	vb::OpenModule(L, module);
	lua_settop(L, 0);
	luaL_newmetatable(L, "HandPoint");
	lua_newtable(L); // methods
	lua_pushcfunction(L, HandDot);
	lua_setfield(L, -2, "Dot");
	lua_pushcfunction(L, HandDist);
	lua_setfield(L, -2, "Dist");
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, HandAdd);
	lua_setfield(L, -2, "__add");
	lua_pushcfunction(L, HandDelete<kHandPoint>);
	lua_setfield(L, -2, "__gc");
	lua_pop(L, 1);
	luaL_newmetatable(L, "HandField");
	lua_pushcfunction(L, HandIndex);
	lua_setfield(L, -2, "__index");
	lua_pushcfunction(L, HandNewIndex);
	lua_setfield(L, -2, "__newindex");
	lua_pushcfunction(L, HandDelete<kHandFieldName>);
	lua_setfield(L, -2, "__gc");
	lua_pop(L, 1);
	lua_register(L, "HandPoint", HandNew);
	lua_register(L, "HandField", HandNewField);
	lua_register(L, "HandTwice", HandTwice);
	return L;
}

struct Path {
	const char *setup_bound; // defines `p` and `q`
	const char *setup_hand;
	const char *body; // one call, run n times
};

std::string LoopCode(const char *setup, const char *body) {
	return std::string("local n = ...\n") + setup + "\nlocal s = 0\nfor i = 1, n do " + body + " end\nreturn s";
}

void Alternate(benchmark::State &state, const Path &path) {
	lua_State *L = NewState();
	RunAlternating(state, L,
	               {{"bound", LoopCode(path.setup_bound, path.body)}, {"hand", LoopCode(path.setup_hand, path.body)}});
	lua_close(L);
}

const char kBound[] = "local p, q = vx.Point(1, 2), vx.Point(3, 4)";
const char kHand[] = "local p, q = HandPoint(1, 2), HandPoint(3, 4)";

void OwnMethod(benchmark::State &state) { Alternate(state, {kBound, kHand, "s = s + p:Dot(i, 2)"}); }
void MethodOfClassWithoutAttributes(benchmark::State &state) {
	Alternate(state, {"local p = vx.Plain()", kHand, "s = s + p:Dot(i, 2)"});
}
void InheritedMethod1(benchmark::State &state) {
	Alternate(state, {"local p = vx.Derived1()", kHand, "s = s + p:Dot(i, 2)"});
}
void InheritedMethod3(benchmark::State &state) {
	Alternate(state, {"local p = vx.Derived3()", kHand, "s = s + p:Dot(i, 2)"});
}
const char kHandField[] = "local p = HandField(1, 2)";
void AttributeGet(benchmark::State &state) { Alternate(state, {kBound, kHandField, "s = s + p.x"}); }
void AttributeSet(benchmark::State &state) { Alternate(state, {kBound, kHandField, "p.x = i"}); }
void StaticFunction(benchmark::State &state) {
	Alternate(state, {"local f = vx.Point.Twice", "local f = HandTwice", "s = s + f(i)"});
}
void Operator(benchmark::State &state) { Alternate(state, {kBound, kHand, "local r = p + q"}); }
void ObjectArgument(benchmark::State &state) { Alternate(state, {kBound, kHand, "s = s + p:Dist(q)"}); }
void ValueConstructor(benchmark::State &state) {
	Alternate(state, {"local Point = vx.Point", "local Point = HandPoint", "local r = Point(i, 2)"});
}

#define PATH(name) BENCHMARK(name)->UseManualTime()->Arg(100)->Arg(1000)->Arg(10000)
PATH(OwnMethod);
PATH(MethodOfClassWithoutAttributes);
PATH(InheritedMethod1);
PATH(InheritedMethod3);
PATH(AttributeGet);
PATH(AttributeSet);
PATH(StaticFunction);
PATH(Operator);
PATH(ObjectArgument);
PATH(ValueConstructor);

} // namespace bench

// Node:GetComponent, Node:GetUid and Scene:GetNodes from Lua: the bound classes against
// hand-written lua_CFunctions making the same engine call and pushing a box holding a reference,
// alternated in one Lua state. GetComponent and GetUid give the time per call at 100, 1000 and
// 10000 calls; GetNodes gives the time per node of a scene of 1,000, 10,000 and 100,000 nodes,
// which must stay flat (linear cost). The hand-written component push does not look up the most
// derived class, which the bound one does: that lookup is part of what is measured.

#include "../alternating_loops.h"
#include "../scene_engine.h"
#include "engine/scene/nodes/component.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <string>

extern "C" int luaopen_vx(lua_State *L);

namespace bench {

using vx::shared_object;

const char kObject[] = "HandSharedObject";
const char kNode[] = "HandNode";

// A box holding one reference, released when collected.
void PushHand(lua_State *L, shared_object *object, const char *metatable) {
	if (!object) {
		lua_pushnil(L);
		return;
	}
	object->add_ref();
	*static_cast<shared_object **>(lua_newuserdata(L, sizeof(shared_object *))) = object;
	luaL_getmetatable(L, metatable);
	lua_setmetatable(L, -2);
}

int HandRelease(lua_State *L) {
	auto **cell = static_cast<shared_object **>(lua_touserdata(L, 1));
	if (*cell)
		(*cell)->remove_ref();
	*cell = nullptr;
	return 0;
}

vx::core::Node *HandNodeOf(lua_State *L) {
	return static_cast<vx::core::Node *>(*static_cast<shared_object **>(luaL_checkudata(L, 1, kNode)));
}

int HandGetComponent(lua_State *L) {
	vx::core::Node *node = HandNodeOf(L);
	PushHand(L, node->GetComponent(luaL_checkstring(L, 2)), kObject);
	return 1;
}

int HandGetUid(lua_State *L) {
	lua_pushnumber(L, HandNodeOf(L)->GetUid());
	return 1;
}

// The bound scene's nodes, in a new table of hand boxes.
int HandGetNodes(lua_State *L) {
	auto *scene = static_cast<vx::core::Scene *>(*static_cast<void **>(lua_touserdata(L, 1)));
	const vx::core::NodeList &nodes = scene->GetNodes();
	lua_createtable(L, int(nodes.size()), 0);
	int key = 0;
	for (vx::core::Node *node : nodes) {
		PushHand(L, node, kNode);
		lua_rawseti(L, -2, ++key);
	}
	return 1;
}

// A state with a scene of that many nodes ("scene"), a node with a Transform as a bound box
// ("bound_node") and as a hand box ("hand_node"), and the hand-written functions.
lua_State *NewState(int nodes) {
	SetUpSceneEngine();
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	luaL_newmetatable(L, kObject);
	lua_pushcfunction(L, HandRelease);
	lua_setfield(L, -2, "__gc");
	lua_pop(L, 1);
	luaL_newmetatable(L, kNode);
	lua_pushcfunction(L, HandRelease);
	lua_setfield(L, -2, "__gc");
	lua_newtable(L);
	lua_pushcfunction(L, HandGetComponent);
	lua_setfield(L, -2, "GetComponent");
	lua_pushcfunction(L, HandGetUid);
	lua_setfield(L, -2, "GetUid");
	lua_setfield(L, -2, "__index");
	lua_pop(L, 1);
	lua_register(L, "HandGetNodes", HandGetNodes);
	const std::string setup = "scene = vx.Scene() for i = 1, " + std::to_string(nodes) +
	                          " do scene:AddNode(vx.Node()) end scene:Commit() scene:WaitCommit()"
	                          " bound_node = vx.Node('n') bound_node:AddComponent(vx.GetComponentFactory():Make("
	                          "'vx::core::Transform')) bound_node:SetUid(7)";
	if (luaL_dostring(L, setup.c_str()))
		return L;
	lua_getglobal(L, "bound_node");
	PushHand(L, *static_cast<shared_object **>(lua_touserdata(L, -1)), kNode);
	lua_setglobal(L, "hand_node");
	lua_pop(L, 1);
	return L;
}

void Alternate(benchmark::State &state, lua_State *L, const std::string &body, const char *bound, const char *hand) {
	RunAlternating(state, L,
	               {{"bound", CountedLoop(std::string("local f = ") + bound, body)},
	                {"hand", CountedLoop(std::string("local f = ") + hand, body)}});
	lua_close(L);
}

void GetComponent(benchmark::State &state) {
	Alternate(state, NewState(0), "local c = f:GetComponent('Transform')", "bound_node", "hand_node");
}
void GetUid(benchmark::State &state) { Alternate(state, NewState(0), "s = s + f:GetUid()", "bound_node", "hand_node"); }

// One call per round over a scene of range(0) nodes: the counters are per node.
void GetNodes(benchmark::State &state) {
	lua_State *L = NewState(int(state.range(0)));
	RunAlternating(state, L,
	               {{"bound", "local t = scene:GetNodes() assert(#t == ...)"},
	                {"hand", "local t = HandGetNodes(scene) assert(#t == ...)"}});
	lua_close(L);
}

#define CALLS(name) BENCHMARK(name)->UseManualTime()->Arg(100)->Arg(1000)->Arg(10000)
CALLS(GetComponent);
CALLS(GetUid);
BENCHMARK(GetNodes)->UseManualTime()->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace bench

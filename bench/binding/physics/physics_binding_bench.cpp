// The bound physics getters from Lua against hand-written lua_CFunctions doing the same engine call
// and push, alternated in one Lua state: RigidBody:GetLinearVelocity() (a new Vector3 box per
// call, the value asked of the Bullet system that holds the body) and BoxCollision:GetMass() (a
// member of the base class Collision reached through the BoxCollision box). N is 1,000, 10,000 and
// 100,000 calls: the time per call must stay flat.

#include "../alternating_loops.h"
#include "../scene_engine.h"
#include "engine/math/vector3.h"
#include "engine/scene/physics/physic_system_plugin.h"
#include "engine/scene/physics/collision.h"
#include "engine/scene/physics/rigid_body.h"
#include "plugins/physics_bullet/bullet_physic_system_plugin.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <lua.hpp>
#include <new>
#include <string>

extern "C" int luaopen_vx(lua_State *L);

namespace {

const char kHandBody[] = "HandBody";
const char kHandShape[] = "HandShape";
const char kHandVector[] = "HandVector";

template <class T> T *HandObject(lua_State *L, const char *metatable) {
	return *static_cast<T **>(luaL_checkudata(L, 1, metatable));
}

int HandGetLinearVelocity(lua_State *L) {
	auto *body = HandObject<vx::core::RigidBody>(L, kHandBody);
	auto *copy = new (std::nothrow) vx::Vector3(body->GetLinearVelocity());
	if (!copy)
		return luaL_error(L, "out of memory");
	*static_cast<vx::Vector3 **>(lua_newuserdata(L, sizeof(vx::Vector3 *))) = copy;
	luaL_getmetatable(L, kHandVector);
	lua_setmetatable(L, -2);
	return 1;
}

int HandGetMass(lua_State *L) {
	lua_pushnumber(L, HandObject<vx::core::BoxCollision>(L, kHandShape)->GetMass());
	return 1;
}

int HandDeleteVector(lua_State *L) {
	auto **cell = static_cast<vx::Vector3 **>(lua_touserdata(L, 1));
	delete *cell;
	*cell = nullptr;
	return 0;
}

int HandRelease(lua_State *L) {
	auto **cell = static_cast<vx::shared_object **>(lua_touserdata(L, 1));
	if (*cell)
		(*cell)->remove_ref();
	*cell = nullptr;
	return 0;
}

// A hand box of the engine object in the global, under its own metatable with one method.
void HandBox(lua_State *L, const char *global, const char *hand, const char *metatable, const char *method,
             lua_CFunction function) {
	luaL_newmetatable(L, metatable);
	lua_pushcfunction(L, HandRelease);
	lua_setfield(L, -2, "__gc");
	lua_newtable(L);
	lua_pushcfunction(L, function);
	lua_setfield(L, -2, method);
	lua_setfield(L, -2, "__index");
	lua_pop(L, 1);
	lua_getglobal(L, global);
	auto *object = *static_cast<vx::shared_object **>(lua_touserdata(L, -1));
	lua_pop(L, 1);
	object->add_ref();
	*static_cast<vx::shared_object **>(lua_newuserdata(L, sizeof(vx::shared_object *))) = object;
	luaL_getmetatable(L, metatable);
	lua_setmetatable(L, -2);
	lua_setglobal(L, hand);
}

// A scene with a transform system and the Bullet system holding one falling body with a box.
lua_State *PhysicsState() {
	bench::SetUpSceneEngine();
	static vx::bullet::BulletPhysicSystemPlugin plugin;
	vx::core::SetPhysicSystemPlugin(&plugin);
	lua_State *L = luaL_newstate();
	luaL_openlibs(L);
	luaopen_vx(L);
	lua_settop(L, 0);
	const char *setup = "scene = vx.Scene() scene:AddSystem(vx.TransformSystem())"
	                    " scene:AddSystem(vx.MakePhysicSystem())"
	                    " node = vx.Node('n') node:AddComponent(vx.Transform({0, 3, 0}))"
	                    " body = vx.MakeRigidBody() shape = vx.MakeBoxCollision()"
	                    " node:AddComponent(body) node:AddComponent(shape)"
	                    " camera = vx.Node('camera') scene:SetCurrentCamera(camera)"
	                    " scene:AddNode(node) scene:UpdateAndCommitWaitAll(vx.time_from_us(15625))";
	if (luaL_dostring(L, setup))
		std::abort();
	luaL_newmetatable(L, kHandVector);
	lua_pushcfunction(L, HandDeleteVector);
	lua_setfield(L, -2, "__gc");
	lua_pop(L, 1);
	HandBox(L, "body", "hand_body", kHandBody, "GetLinearVelocity", HandGetLinearVelocity);
	HandBox(L, "shape", "hand_shape", kHandShape, "GetMass", HandGetMass);
	return L;
}

void Alternate(benchmark::State &state, const char *bound, const char *hand, const std::string &body) {
	lua_State *L = PhysicsState();
	bench::RunAlternating(state, L,
	                      {{"bound", bench::CountedLoop(std::string("local f = ") + bound, body)},
	                       {"hand", bench::CountedLoop(std::string("local f = ") + hand, body)}});
	lua_close(L);
}

void GetLinearVelocity(benchmark::State &state) {
	Alternate(state, "body", "hand_body", "local v = f:GetLinearVelocity()");
}
void GetMass(benchmark::State &state) { Alternate(state, "shape", "hand_shape", "s = s + f:GetMass()"); }

#define CALLS(name) BENCHMARK(name)->UseManualTime()->Arg(1000)->Arg(10000)->Arg(100000)
CALLS(GetLinearVelocity);
CALLS(GetMass);

} // namespace

/*
 * Gives a handle's registry slot back when the handle is destroyed or re-pointed, unless its state
 * has closed since.
 */
#include "engine/script/lua_object_impl.h"

#include "engine/script/lua_state_map.h"

#include <lua.hpp>

namespace vx::script {

LuaObjectImpl::~LuaObjectImpl() { Release(); }

void LuaObjectImpl::SetRef(int32_t new_reference) {
	// The old slot is freed first, so new_reference must not be the one already held.
	Release();
	reference = new_reference;
}

void LuaObjectImpl::Release() {
	if (reference != kNoRef && reference != kNilRef)
		WithOpenState(state, generation, [this](lua_State *L) { luaL_unref(L, LUA_REGISTRYINDEX, reference); });
	reference = kNoRef;
}

} // namespace vx::script

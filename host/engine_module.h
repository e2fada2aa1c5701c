#pragma once

struct lua_State;

namespace vx::app {

// Registers the engine module "vx" in the state; false when it could not be registered.
bool BindEngineModule(lua_State *L);

} // namespace vx::app

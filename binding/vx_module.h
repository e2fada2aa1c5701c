#pragma once

// The engine module "vx": every area's wrappers gathered under one namespace table.

struct lua_State;

extern "C" int luaopen_vx(lua_State *L);

namespace vx::script {

// Opens the engine module in the state; true when it was registered.
bool BindEngineModule(lua_State *L);

} // namespace vx::script

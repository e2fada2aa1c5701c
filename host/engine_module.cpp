#include "host/engine_module.h"

namespace vx::app {

// The module's wrappers are not built in yet: states run without the "vx" table.
bool BindEngineModule(lua_State *) { return true; }

} // namespace vx::app

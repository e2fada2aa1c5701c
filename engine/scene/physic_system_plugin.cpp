#include "engine/scene/physic_system_plugin.h"

namespace vx::core {

IPhysicSystemPlugin *g_physic_system_plugin = nullptr;

} // namespace vx::core

// The plug-in library around the Bullet physics simulation.
#include "host/plugin_interface.h"
#include "plugins/physics_bullet/bullet_physic_system_plugin.h"

namespace {

// Kept by the plug-in for as long as it is loaded.
vx::bullet::BulletPhysicSystemPlugin factory;

void *Instance() { return static_cast<vx::core::IPhysicSystemPlugin *>(&factory); }

} // namespace

VX_PLUGIN_ENTRY_POINTS("PhysicsBullet", "Bullet", "IPhysicSystemPlugin", Instance)

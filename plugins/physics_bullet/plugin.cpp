// The plug-in library around the Bullet physics simulation.
#include "host/plugin_interface.h"
#include "plugins/physics_bullet/bullet_physic_system_plugin.h"

namespace {

// Kept by the plug-in for as long as it is loaded.
vx::bullet::BulletPhysicSystemPlugin factory;

void *Instance() { return static_cast<vx::core::IPhysicSystemPlugin *>(&factory); }

} // namespace

extern "C" __attribute__((visibility("default"))) vx::PluginDescription PluginGetDescription() {
	vx::PluginDescription description = {};
	description.api_version = vx::plugin_api_version;
	description.name = "PhysicsBullet";
	description.version = "1.0";
	description.comment = "Bullet";
	description.interface_name = "IPhysicSystemPlugin";
	description.flags = vx::plugin_flag_compatible_build;
	description.instance = Instance;
	return description;
}

extern "C" __attribute__((visibility("default"))) int32_t PluginLoad(vx::HostServiceQuery) { return 0; }

extern "C" __attribute__((visibility("default"))) void PluginUnload() {}

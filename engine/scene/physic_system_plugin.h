#pragma once

namespace vx::core {

// The factory of the physics simulation, provided by a plug-in. The plug-in keeps it: the engine
// never deletes it and stops using it before the plug-in is unloaded.
class IPhysicSystemPlugin {
protected:
	~IPhysicSystemPlugin() = default;
};

// The physics factory in use; null while no physics plug-in is registered.
IPhysicSystemPlugin *GetPhysicSystemPlugin();
void SetPhysicSystemPlugin(IPhysicSystemPlugin *plugin);

} // namespace vx::core

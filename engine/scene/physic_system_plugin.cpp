/*
 * Keeps one process-wide factory pointer in an atomic, so one thread may read it while another
 * registers or clears it.
 */
#include "engine/scene/physic_system_plugin.h"

#include <atomic>

namespace vx::core {
namespace {

std::atomic<IPhysicSystemPlugin *> process_physic_system_plugin{nullptr};

} // namespace

IPhysicSystemPlugin *GetPhysicSystemPlugin() { return process_physic_system_plugin.load(); }
void SetPhysicSystemPlugin(IPhysicSystemPlugin *plugin) { process_physic_system_plugin.store(plugin); }

} // namespace vx::core

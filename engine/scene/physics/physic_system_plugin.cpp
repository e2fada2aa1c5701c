/*
 * Keeps one process-wide pointer to the physics factory and routes every creation function through
 * it. Make receives the factory method to call as a member pointer, so the null check stands in
 * one place.
 */
#include "engine/scene/physics/physic_system_plugin.h"

#include <atomic>

namespace vx::core {
namespace {

std::atomic<IPhysicSystemPlugin *> process_physic_system_plugin{nullptr};

template <class T> T *Make(T *(IPhysicSystemPlugin::*make)()) {
	// The pointer is loaded once, so the check and the call use the same factory even if another
	// thread replaces it in between.
	IPhysicSystemPlugin *plugin = GetPhysicSystemPlugin();
	return plugin ? (plugin->*make)() : nullptr;
}

} // namespace

IPhysicSystemPlugin *GetPhysicSystemPlugin() { return process_physic_system_plugin.load(); }
// Only the pointer is swapped; the previous factory is not deleted, and objects it made are not
// touched.
void SetPhysicSystemPlugin(IPhysicSystemPlugin *plugin) { process_physic_system_plugin.store(plugin); }

IPhysicSystem *MakePhysicSystem() { return Make(&IPhysicSystemPlugin::MakePhysicSystem); }
RigidBody *MakeRigidBody() { return Make(&IPhysicSystemPlugin::MakeRigidBody); }
BoxCollision *MakeBoxCollision() { return Make(&IPhysicSystemPlugin::MakeBoxCollision); }
CapsuleCollision *MakeCapsuleCollision() { return Make(&IPhysicSystemPlugin::MakeCapsuleCollision); }
SphereCollision *MakeSphereCollision() { return Make(&IPhysicSystemPlugin::MakeSphereCollision); }
ConvexCollision *MakeConvexCollision() { return Make(&IPhysicSystemPlugin::MakeConvexCollision); }
MeshCollision *MakeMeshCollision() { return Make(&IPhysicSystemPlugin::MakeMeshCollision); }
SphericalJoint *MakeSphericalJoint() { return Make(&IPhysicSystemPlugin::MakeSphericalJoint); }
D6Joint *MakeD6Joint() { return Make(&IPhysicSystemPlugin::MakeD6Joint); }

} // namespace vx::core

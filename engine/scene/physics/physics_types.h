#pragma once

namespace vx {
class TypeRegistry;
}

namespace vx::core {

// The reflected physics types, each a step of the scene's type registration.
void RegisterRigidBodyType(TypeRegistry &registry);
// The collision shapes, then the joints with their limit record.
void RegisterCollisionTypes(TypeRegistry &registry);
void RegisterJointTypes(TypeRegistry &registry);
void RegisterPhysicSystemType(TypeRegistry &registry);

} // namespace vx::core

#pragma once

namespace vx {
class TypeRegistry;
}

namespace vx::core {

// The reflected physics types, each a step of the scene's type registration.
void RegisterRigidBodyType(TypeRegistry &registry);
void RegisterPhysicSystemType(TypeRegistry &registry);

} // namespace vx::core

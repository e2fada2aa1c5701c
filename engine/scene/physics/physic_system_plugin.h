#pragma once

namespace vx::core {

class IPhysicSystem;
class RigidBody;
class BoxCollision;
class CapsuleCollision;
class SphereCollision;
class ConvexCollision;
class MeshCollision;
class SphericalJoint;
class D6Joint;

// The factory of the physics simulation, provided by a plug-in. The plug-in keeps it: the engine
// never deletes it and stops using it before the plug-in is unloaded. Each operation returns a new
// object, whose first reference the caller takes, or null.
class IPhysicSystemPlugin {
public:
	virtual IPhysicSystem *MakePhysicSystem() = 0;
	virtual RigidBody *MakeRigidBody() = 0;
	virtual BoxCollision *MakeBoxCollision() = 0;
	virtual CapsuleCollision *MakeCapsuleCollision() = 0;
	virtual SphereCollision *MakeSphereCollision() = 0;
	virtual ConvexCollision *MakeConvexCollision() = 0;
	virtual MeshCollision *MakeMeshCollision() = 0;
	virtual SphericalJoint *MakeSphericalJoint() = 0;
	virtual D6Joint *MakeD6Joint() = 0;

protected:
	~IPhysicSystemPlugin() = default;
};

// The physics factory in use; null while no physics plug-in is registered.
IPhysicSystemPlugin *GetPhysicSystemPlugin();
void SetPhysicSystemPlugin(IPhysicSystemPlugin *plugin);

// Forward to the factory in use; null without one.
IPhysicSystem *MakePhysicSystem();
RigidBody *MakeRigidBody();
BoxCollision *MakeBoxCollision();
CapsuleCollision *MakeCapsuleCollision();
SphereCollision *MakeSphereCollision();
ConvexCollision *MakeConvexCollision();
MeshCollision *MakeMeshCollision();
SphericalJoint *MakeSphericalJoint();
D6Joint *MakeD6Joint();

} // namespace vx::core

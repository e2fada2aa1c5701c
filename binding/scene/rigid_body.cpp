// The Lua class RigidBody: the component that makes its node a simulated body. Its box holds one
// reference. Inside a physic system the getters ask the system and the setters wait for its commit;
// outside one both use the body's pending record.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"
#include "binding/scene/physics_types.h"
#include "binding/scene/scene_component_types.h"

namespace vx::binding {
namespace {

using core::RigidBody;
using V = Vector3Arg;

// Taking wraps setters with a single vector, so this call with two has its own function. Both
// parameters have the same type, so swapping them would still compile: the impulse comes first and
// the point second. ApplyImpulse with (0, 10, 0) and (1, 0, 0) passes 10 along y as the impulse
// and x = 1 as the position.
void ApplyImpulseAt(RigidBody &body, V impulse, V position) { body.ApplyImpulse(impulse, position); }
// The same order holds for a force: vector first, position second. A script that has no position
// to give uses ApplyLinearForce, which takes the one vector.
void ApplyForceAt(RigidBody &body, V force, V position) { body.ApplyForce(force, position); }

using RigidBodyClass =
    Class<RigidBody,
          Method<"GetIsSleeping", &RigidBody::GetIsSleeping>,
          Method<"SetIsSleeping", &RigidBody::SetIsSleeping>,
          Method<"GetAngularVelocity", &RigidBody::GetAngularVelocity>,
          Method<"SetAngularVelocity", &Taking<&RigidBody::SetAngularVelocity, V>::Set>,
          Method<"GetLinearVelocity", &RigidBody::GetLinearVelocity>,
          Method<"SetLinearVelocity", &Taking<&RigidBody::SetLinearVelocity, V>::Set>,
          Method<"GetLinearDamping", &RigidBody::GetLinearDamping>,
          Method<"SetLinearDamping", &RigidBody::SetLinearDamping>,
          Method<"GetAngularDamping", &RigidBody::GetAngularDamping>,
          Method<"SetAngularDamping", &RigidBody::SetAngularDamping>,
          Method<"GetStaticFriction", &RigidBody::GetStaticFriction>,
          Method<"SetStaticFriction", &RigidBody::SetStaticFriction>,
          Method<"GetDynamicFriction", &RigidBody::GetDynamicFriction>,
          Method<"SetDynamicFriction", &RigidBody::SetDynamicFriction>,
          Method<"GetRestitution", &RigidBody::GetRestitution>,
          Method<"SetRestitution", &RigidBody::SetRestitution>,
          Method<"GetType", Pick<core::RigidBodyType() const>(&RigidBody::GetType)>,
          Method<"SetType", &RigidBody::SetType>,
          Method<"GetAxisLock", &RigidBody::GetAxisLock>,
          Method<"SetAxisLock", &SetLowByte<RigidBody, &RigidBody::SetAxisLock>, ByteSpelling>,
          Method<"GetCollisionLayer", &RigidBody::GetCollisionLayer>,
          Method<"SetCollisionLayer", &SetLowByte<RigidBody, &RigidBody::SetCollisionLayer>, ByteSpelling>,
          Method<"ApplyLinearImpulse", &Taking<&RigidBody::ApplyLinearImpulse, V>::Set>,
          Method<"ApplyLinearForce", &Taking<&RigidBody::ApplyLinearForce, V>::Set>,
          Method<"ApplyImpulse", &ApplyImpulseAt>,
          Method<"ApplyForce", &ApplyForceAt>,
          Method<"ApplyTorque", &Taking<&RigidBody::ApplyTorque, V>::Set>,
          Method<"ResetWorld", &RigidBody::ResetWorld>>;

} // namespace

// The class lists no constructor, so scripts get a body from the MakeRigidBody function of the
// physics part. SetAxisLock and SetCollisionLayer go through SetLowByte: 255 arrives unchanged,
// while 256 arrives as 0 and so means the same layer as 0. Pick on GetType selects the const
// overload without arguments that returns the type.
ClassRecord &rigid_body_class = RigidBodyClass::record;

} // namespace vx::binding

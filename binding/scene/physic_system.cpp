// The Lua class IPhysicSystem: the scene system that simulates bodies, shapes and joints, made by
// the physics plug-in. Its box holds one reference. Ray casts make their own trace and answer it
// with the hit flag, also on a miss; collision pairs cross as tables of owned copies.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/table_conversion.h"
#include "binding/runtime/value_conversion.h"
#include "binding/scene/physics_types.h"
#include "binding/scene/scene_component_types.h"

namespace vx::binding {
namespace {

using core::CollisionPair;
using core::IPhysicSystem;
using core::Node;
using core::PhysicTrace;
using V = Vector3Arg;

// Every ray starts from a trace of zero vectors without a node; only the mask's low 8 bits reach
// the system.
bool Raycast(IPhysicSystem &system, V a, V b, PhysicTrace &trace, int layer_mask, float distance) {
	trace = PhysicTrace();
	return system.Raycast(a, b, trace, static_cast<uint8_t>(layer_mask), distance);
}

void SetDefaultAxisLock(IPhysicSystem &system, unsigned value) {
	system.SetDefaultRigidBodyAxisLock(static_cast<uint8_t>(value));
}

using Trace = Spell<3, "vx::core::PhysicTrace &">;
using PairsOut = Spell<2, "vx::vector< vx::core::CollisionPair > &">;

using PhysicSystemClass =
    Class<IPhysicSystem,
          Method<"GetImplementationName", &IPhysicSystem::GetImplementationName>,
          Method<"GetDefaultRigidBodyStateIsSleeping", &IPhysicSystem::GetDefaultRigidBodyStateIsSleeping>,
          Method<"SetDefaultRigidBodyStateIsSleeping", &IPhysicSystem::SetDefaultRigidBodyStateIsSleeping>,
          Method<"GetDefaultRigidBodyAxisLock", &IPhysicSystem::GetDefaultRigidBodyAxisLock>,
          Method<"SetDefaultRigidBodyAxisLock", &SetDefaultAxisLock, Spell<1, "unsigned char">>,
          Method<"GetTimestep", &IPhysicSystem::GetTimestep>,
          Method<"SetTimestep", &IPhysicSystem::SetTimestep>,
          Method<"GetGravity", &IPhysicSystem::GetGravity>,
          Method<"SetGravity", &Taking<&IPhysicSystem::SetGravity, V>::Set>,
          Method<"Raycast", &Raycast, Outs<3>, Trace, Defaults<255, -1.f>>,
          Overloads<"GetCollisionPairs",
                    Form<Pick<const vector<CollisionPair> &() const>(&IPhysicSystem::GetCollisionPairs)>,
                    Form<Pick<void(const Node *, vector<CollisionPair> &) const>(&IPhysicSystem::GetCollisionPairs),
                         Outs<2>,
                         PairsOut>>,
          Overloads<"HasCollided",
                    Form<Pick<bool(const Node *) const>(&IPhysicSystem::HasCollided)>,
                    Form<Pick<bool(const Node *, const Node *) const>(&IPhysicSystem::HasCollided)>>,
          Method<"SetCollisionLayerPairState", &IPhysicSystem::SetCollisionLayerPairState>,
          Method<"GetCollisionLayerPairState", &IPhysicSystem::GetCollisionLayerPairState>>;

} // namespace

ClassRecord &physic_system_class = PhysicSystemClass::record;

} // namespace vx::binding

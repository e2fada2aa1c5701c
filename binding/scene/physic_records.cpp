// The Lua classes of what the physic system answers: PhysicTrace (where a ray met a body),
// CollisionPair (two nodes that touched, with their contacts) and CollisionPairVector. Every box
// owns its copy; traces and pairs hold references on their nodes.
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"
#include "binding/scene/physics_types.h"

namespace vx::binding {
namespace {

using core::CollisionPair;
using core::PhysicTrace;

// Copies, so that a kept vector never points into a trace collected meanwhile.
Vector3 TracePosition(const PhysicTrace &trace) { return trace.GetPosition(); }
Vector3 TraceNormal(const PhysicTrace &trace) { return trace.GetNormal(); }

using PhysicTraceClass = Class<PhysicTrace,
                               Constructor<>,
                               Method<"GetPosition", &TracePosition>,
                               Method<"GetNormal", &TraceNormal>,
                               Method<"GetNode", &PhysicTrace::GetNode>>;

using CollisionPairClass = Class<CollisionPair,
                                 Method<"GetNodeA", &CollisionPair::GetNodeA>,
                                 Method<"GetNodeB", &CollisionPair::GetNodeB>,
                                 Method<"GetContactCount", &CollisionPair::GetContactCount>,
                                 Method<"GetContactPosition", &CollisionPair::GetContactPosition>,
                                 Method<"GetContactNormal", &CollisionPair::GetContactNormal>>;

using CollisionPairVectorClass = Class<vector<CollisionPair>, Constructor<>>;

} // namespace

ClassRecord *const physic_record_classes[3] = {
    &PhysicTraceClass::record, &CollisionPairClass::record, &CollisionPairVectorClass::record};

} // namespace vx::binding

// Physics in the "vx" namespace table: its classes, the factory functions of the physics plug-in
// (each answers nil while no plug-in is registered) and the rigid body types.
#include "binding/module_parts.h"
#include "binding/runtime/class_declaration.h"
#include "binding/scene/physics_types.h"
#include "engine/scene/physics/physic_system_plugin.h"

namespace vx::binding {
namespace {

// The table has 2 + 6 + 4 + 3 = 15 entries, written out one by one, so a class added to
// collision_classes, joint_classes or physic_record_classes is not registered until it gets an
// entry here too. The array elements are read from other source files while the program starts, so
// those arrays must already be filled by then; physic_record_classes meets this because its
// initialisers are plain addresses of static objects. Collision and Joint, at index 0 of their
// arrays, come before the classes derived from them.
ClassRecord *const classes[] = {&physic_system_class,
                                &rigid_body_class,
                                collision_classes[0],
                                collision_classes[1],
                                collision_classes[2],
                                collision_classes[3],
                                collision_classes[4],
                                collision_classes[5],
                                joint_classes[0],
                                joint_classes[1],
                                joint_classes[2],
                                joint_classes[3],
                                physic_record_classes[0],
                                physic_record_classes[1],
                                physic_record_classes[2]};

using Members = NamespaceMembers<Function<"vx::core::MakePhysicSystem", &core::MakePhysicSystem>,
                                 Function<"vx::core::MakeRigidBody", &core::MakeRigidBody>,
                                 Function<"vx::core::MakeBoxCollision", &core::MakeBoxCollision>,
                                 Function<"vx::core::MakeCapsuleCollision", &core::MakeCapsuleCollision>,
                                 Function<"vx::core::MakeSphereCollision", &core::MakeSphereCollision>,
                                 Function<"vx::core::MakeConvexCollision", &core::MakeConvexCollision>,
                                 Function<"vx::core::MakeMeshCollision", &core::MakeMeshCollision>,
                                 Function<"vx::core::MakeSphericalJoint", &core::MakeSphericalJoint>,
                                 Function<"vx::core::MakeD6Joint", &core::MakeD6Joint>,
                                 Constant<"RigidBodyDynamic", core::RigidBodyDynamic>,
                                 Constant<"RigidBodyKinematic", core::RigidBodyKinematic>,
                                 Constant<"RigidBodyStatic", core::RigidBodyStatic>>;

} // namespace

// The functions, constants and classes all have static storage, so the record may refer to them
// for the whole run. C++ requires these designators to follow the order in which NamespaceRecord
// declares its members. The three body type constants sit beside the factories because
// RigidBodyType has no class record to carry them.
const NamespaceRecord physics_part{
    .name = "vx", .functions = Members::functions, .constants = Members::constants, .classes = classes};

} // namespace vx::binding

/*
 * Ties each physics type of the engine to its C++ spelling, its Lua name and, where it has one,
 * its bound base class, so that the class declarations and argument conversions can look these up
 * at compile time. The source files that declare the Lua classes include it for these entries and
 * for SetLowByte, which narrows numbers for byte-sized setters. Each of them then defines one of
 * the records or record arrays announced at the end, and the physics part gathers these into the
 * namespace table. A new physics type therefore needs an entry here, a class record and a place in
 * that table.
 */
#pragma once

// The bound types of physics: the physic system, rigid bodies, collision shapes, joints and their
// limits, ray traces and collision pairs.

#include "binding/math/math_types.h"
#include "binding/runtime/bound_type.h"
#include "binding/runtime/class_record.h"
#include "binding/runtime/declaration_forms.h"
#include "binding/runtime/type_text.h"
#include "binding/scene/scene_types.h"
#include "engine/foundation/vector.h"
#include "engine/scene/physics/collision.h"
#include "engine/scene/physics/collision_pair.h"
#include "engine/scene/physics/joint.h"
#include "engine/scene/physics/physic_system.h"
#include "engine/scene/physics/physic_trace.h"
#include "engine/scene/physics/rigid_body.h"

#include <cstdint>

// The arguments are the type, its full C++ name, its Lua name and its base. A specialisation like
// this must be visible before the first use of Bound for its type, so source files that bind
// physics types include this header rather than repeat the entries.
template <>
struct vx::binding::Bound<vx::core::IPhysicSystem>
    : BoundAs<vx::core::IPhysicSystem, "vx::core::IPhysicSystem", "IPhysicSystem", vx::core::SceneSystem> {};
template <>
struct vx::binding::Bound<vx::core::RigidBody>
    : BoundAs<vx::core::RigidBody, "vx::core::RigidBody", "RigidBody", vx::core::Component> {};
// The five shapes below name Collision as their base, and it names Component, so the declared
// chain for a box is BoxCollision, Collision, Component.
template <>
struct vx::binding::Bound<vx::core::Collision>
    : BoundAs<vx::core::Collision, "vx::core::Collision", "Collision", vx::core::Component> {};
template <>
struct vx::binding::Bound<vx::core::BoxCollision>
    : BoundAs<vx::core::BoxCollision, "vx::core::BoxCollision", "BoxCollision", vx::core::Collision> {};
template <>
struct vx::binding::Bound<vx::core::CapsuleCollision>
    : BoundAs<vx::core::CapsuleCollision, "vx::core::CapsuleCollision", "CapsuleCollision", vx::core::Collision> {};
template <>
struct vx::binding::Bound<vx::core::SphereCollision>
    : BoundAs<vx::core::SphereCollision, "vx::core::SphereCollision", "SphereCollision", vx::core::Collision> {};
template <>
struct vx::binding::Bound<vx::core::ConvexCollision>
    : BoundAs<vx::core::ConvexCollision, "vx::core::ConvexCollision", "ConvexCollision", vx::core::Collision> {};
template <>
struct vx::binding::Bound<vx::core::MeshCollision>
    : BoundAs<vx::core::MeshCollision, "vx::core::MeshCollision", "MeshCollision", vx::core::Collision> {};
template <>
struct vx::binding::Bound<vx::core::Joint> : BoundAs<vx::core::Joint, "vx::core::Joint", "Joint", vx::core::Component> {
};
template <>
struct vx::binding::Bound<vx::core::SphericalJoint>
    : BoundAs<vx::core::SphericalJoint, "vx::core::SphericalJoint", "SphericalJoint", vx::core::Joint> {};
template <>
struct vx::binding::Bound<vx::core::D6Joint>
    : BoundAs<vx::core::D6Joint, "vx::core::D6Joint", "D6Joint", vx::core::Joint> {};
// Unlike the joints, JointLimit names no base, so it is not a Component to the binding even though
// its record shares the joint_classes array.
template <>
struct vx::binding::Bound<vx::core::JointLimit> : BoundAs<vx::core::JointLimit, "vx::core::JointLimit", "JointLimit"> {
};
template <>
struct vx::binding::Bound<vx::core::PhysicTrace>
    : BoundAs<vx::core::PhysicTrace, "vx::core::PhysicTrace", "PhysicTrace"> {};
template <>
struct vx::binding::Bound<vx::core::CollisionPair>
    : BoundAs<vx::core::CollisionPair, "vx::core::CollisionPair", "CollisionPair"> {};
// The C++ text keeps the spaces inside the angle brackets, as does the spelling given for the out
// parameter of GetCollisionPairs; keep the two alike when editing either.
template <>
struct vx::binding::Bound<vx::vector<vx::core::CollisionPair>>
    : BoundAs<vx::vector<vx::core::CollisionPair>, "vx::vector< vx::core::CollisionPair >", "CollisionPairVector"> {};

// An enumeration gets only a type name and no Bound entry, because it has no Lua class; scripts
// get its values from the constants of the physics part.
template <> struct vx::binding::TypeName<vx::core::RigidBodyType> : Named<"vx::core::RigidBodyType"> {};

namespace vx::binding {

// Axis locks, masks and layers: any number that is not negative, of which the low 8 bits reach the
// engine (300 gives 44). Taken whole, so that a negative number raises instead of wrapping.
template <class C, void (C::*Set)(const uint8_t &)> void SetLowByte(C &object, unsigned value) {
	(object.*Set)(static_cast<uint8_t>(value));
}
using ByteSpelling = Spell<1, "unsigned char const &">;

extern ClassRecord &physic_system_class;
// Const arrays at namespace scope are private to their source file unless declared extern first,
// so the files defining the three arrays below must include this header for the physics part to
// link.
extern ClassRecord &rigid_body_class;
// Collision, then BoxCollision, CapsuleCollision, SphereCollision, ConvexCollision and
// MeshCollision.
extern ClassRecord *const collision_classes[6];
// Joint, SphericalJoint, D6Joint and JointLimit.
extern ClassRecord *const joint_classes[4];
// PhysicTrace, CollisionPair and CollisionPairVector.
extern ClassRecord *const physic_record_classes[3];

} // namespace vx::binding

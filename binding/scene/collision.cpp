// The Lua classes of collision shapes: Collision with its mass and matrix, and the box, capsule,
// sphere, convex and mesh shapes. Each box holds one reference; the setters wait for the commit of
// the physic system that holds the shape.
#include "binding/geometry/geometry_types.h"
#include "binding/runtime/class_declaration.h"
#include "binding/runtime/value_conversion.h"
#include "binding/scene/physics_types.h"
#include "binding/scene/scene_component_types.h"

namespace vx::binding {
namespace {

using core::BoxCollision;
using core::CapsuleCollision;
using core::Collision;
using core::ConvexCollision;
using core::Geometry;
using core::MeshCollision;
using core::SphereCollision;

// The convex and mesh shapes share these through their common base, which Lua does not see.
template <class S> shared_ptr<Geometry> GeometryOf(const S &shape) { return shape.GetGeometry(); }
template <class S> void SetGeometryOf(S &shape, Geometry *geometry) { shape.SetGeometry(geometry); }

using CollisionClass = Class<Collision,
                             Method<"GetMass", &Collision::GetMass>,
                             Method<"SetMass", &Collision::SetMass>,
                             Method<"GetMatrix", &Collision::GetMatrix>,
                             Method<"SetMatrix", &Collision::SetMatrix>>;

using BoxCollisionClass = Class<BoxCollision,
                                Method<"GetDimensions", &BoxCollision::GetDimensions>,
                                Method<"SetDimensions", &Taking<&BoxCollision::SetDimensions, Vector3Arg>::Set>>;

using CapsuleCollisionClass = Class<CapsuleCollision,
                                    Method<"GetLength", &CapsuleCollision::GetLength>,
                                    Method<"SetLength", &CapsuleCollision::SetLength>,
                                    Method<"GetRadius", &CapsuleCollision::GetRadius>,
                                    Method<"SetRadius", &CapsuleCollision::SetRadius>>;

using SphereCollisionClass = Class<SphereCollision,
                                   Method<"GetRadius", &SphereCollision::GetRadius>,
                                   Method<"SetRadius", &SphereCollision::SetRadius>>;

using ConvexCollisionClass = Class<ConvexCollision,
                                   Method<"GetGeometry", &GeometryOf<ConvexCollision>>,
                                   Method<"SetGeometry", &SetGeometryOf<ConvexCollision>>>;

using MeshCollisionClass = Class<MeshCollision,
                                 Method<"GetGeometry", &GeometryOf<MeshCollision>>,
                                 Method<"SetGeometry", &SetGeometryOf<MeshCollision>>>;

} // namespace

ClassRecord *const collision_classes[6] = {&CollisionClass::record,
                                           &BoxCollisionClass::record,
                                           &CapsuleCollisionClass::record,
                                           &SphereCollisionClass::record,
                                           &ConvexCollisionClass::record,
                                           &MeshCollisionClass::record};

} // namespace vx::binding

#pragma once

#include "engine/foundation/vector.h"
#include "engine/math/vector3.h"
#include "engine/scene/physics/collision.h"

#include <LinearMath/btVector3.h>

#include <memory>
#include <vector>

class btCollisionShape;
class btStridingMeshInterface;

namespace vx::bullet {

// The library's shape of one body, made from its node's collision components, and what it owns.
//
// Shapes keep their true size. The library pads a hull and a triangle mesh with a margin around
// their surface (boxes, spheres and capsules keep theirs inside): a hull is shrunk by its margin
// before it is padded back, and a triangle mesh gets a margin too small to see.
//
// Frames: each shape sits at its component's matrix in the node's frame; a geometry's positions
// are read in the shape's frame. A capsule lies along the shape's Y axis and its length is the
// distance between the centres of its caps (the caps come on top). A triangle mesh needs a body
// that the simulation does not push: on a dynamic body it collides as the hull of its positions.
struct BulletShapes {
	// Null when no component gave a shape: the body keeps the system's shapeless form.
	btCollisionShape *root = nullptr;
	std::vector<std::unique_ptr<btCollisionShape>> owned;
	std::vector<std::unique_ptr<btStridingMeshInterface>> meshes;
	// The sum of the shapes' masses, and the inertia of those masses about the node's origin.
	float mass = 0;
	btVector3 inertia{0, 0, 0};
};

// Builds from the components in order; a shape it cannot build is left out with a warning.
void BuildShapes(const std::vector<core::Collision *> &components, bool dynamic, const Vector3 &scale,
                 BulletShapes &out);

// Which shape class a component is, or false for a component that is no shape.
bool IsCollision(const core::Component *component);

} // namespace vx::bullet

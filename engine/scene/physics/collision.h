#pragma once

#include "engine/scene/component.h"

namespace vx::core {

// The shapes that give a node's rigid body its form. The physics plug-in makes them and answers
// their aspect, "Collision"; each concrete type is the registered type of its class.
class Collision : public Component {
protected:
	explicit Collision(const char *concrete_type_name) : Component(concrete_type_name) {}
};

class BoxCollision : public Collision {
protected:
	BoxCollision() : Collision("vx::core::BoxCollision") {}
};

class CapsuleCollision : public Collision {
protected:
	CapsuleCollision() : Collision("vx::core::CapsuleCollision") {}
};

class SphereCollision : public Collision {
protected:
	SphereCollision() : Collision("vx::core::SphereCollision") {}
};

class ConvexCollision : public Collision {
protected:
	ConvexCollision() : Collision("vx::core::ConvexCollision") {}
};

class MeshCollision : public Collision {
protected:
	MeshCollision() : Collision("vx::core::MeshCollision") {}
};

} // namespace vx::core

#pragma once

#include "engine/foundation/shared_object.h"
#include "engine/geometry/geometry.h"
#include "engine/math/matrix4.h"
#include "engine/math/vector3.h"
#include "engine/scene/nodes/component.h"

namespace vx::core {

// The shapes that give a node's rigid body its form. The physics plug-in makes them and answers
// their aspect, "Collision"; each concrete type is the registered type of its class. The engine
// checks no value: the plug-in decides what a shape of no size or without geometry becomes.
//
// Setters are deferred: once the physic system holds the shape, the change applies in its commit
// and puts the node's rigid body on the system's rebuild list.
class Collision : public Component {
public:
	float GetMass() const { return mass; }
	void SetMass(const float &value);
	Matrix4 GetMatrix() const { return matrix; }
	void SetMatrix(const Matrix4 &value);

	void CommitSetMass(float value);
	void CommitSetMatrix(Matrix4 value);

protected:
	explicit Collision(const char *concrete_type_name) : Component(concrete_type_name) {}
	// After a field changed: the system holding the shape rebuilds its node's body.
	void Changed();

	float mass = 1;
	Matrix4 matrix = Matrix4::Identity;
};

// Full edge lengths, centred on the shape's origin.
class BoxCollision : public Collision {
public:
	Vector3 GetDimensions() const { return dimensions; }
	void SetDimensions(const Vector3 &value);
	void CommitSetDimensions(Vector3 value);

protected:
	BoxCollision() : Collision("vx::core::BoxCollision") {}

	Vector3 dimensions = Vector3::One;
};

class CapsuleCollision : public Collision {
public:
	float GetLength() const { return length; }
	void SetLength(const float &value);
	float GetRadius() const { return radius; }
	void SetRadius(const float &value);
	void CommitSetLength(float value);
	void CommitSetRadius(float value);

protected:
	CapsuleCollision() : Collision("vx::core::CapsuleCollision") {}

	float length = 1;
	float radius = 0.25f;
};

class SphereCollision : public Collision {
public:
	float GetRadius() const { return radius; }
	void SetRadius(const float &value);
	void CommitSetRadius(float value);

protected:
	SphereCollision() : Collision("vx::core::SphereCollision") {}

	float radius = 0.5f;
};

// The two shapes made from a geometry's positions. The plain-pointer setter is the scripts' form:
// the shared pointer it makes takes a reference (null gives an empty pointer).
class GeometryCollision : public Collision {
public:
	shared_ptr<Geometry> GetGeometry() const { return geometry; }
	void SetGeometry(const shared_ptr<Geometry> &value);
	void SetGeometry(Geometry *value) { SetGeometry(shared_ptr<Geometry>(value)); }
	void CommitSetGeometry(shared_ptr<Geometry> value);

protected:
	using Collision::Collision;

	shared_ptr<Geometry> geometry;
};

class ConvexCollision : public GeometryCollision {
protected:
	ConvexCollision() : GeometryCollision("vx::core::ConvexCollision") {}
};

class MeshCollision : public GeometryCollision {
protected:
	MeshCollision() : GeometryCollision("vx::core::MeshCollision") {}
};

} // namespace vx::core

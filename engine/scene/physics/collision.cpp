/*
 * Passes each new value through Defer to a matching Commit method, which stores the field and then
 * calls Changed. That tells the physic system holding the shape, if there is one; without a system
 * the value is just kept for later.
 */
#include "engine/scene/physics/collision.h"

#include "engine/scene/physics/physic_system.h"

namespace vx::core {

void Collision::Changed() {
	// Only the physic system takes shapes, so a shape's system is always one.
	if (SceneSystem *system = GetSceneSystem())
		static_cast<IPhysicSystem *>(system)->OnCollisionChanged(this);
}

void Collision::SetMass(const float &value) { Defer(&Collision::CommitSetMass, value); }
void Collision::SetMatrix(const Matrix4 &value) { Defer(&Collision::CommitSetMatrix, value); }
void Collision::CommitSetMass(float value) {
	// Stored before Changed, so that a system reading the shape during the notification sees the
	// new mass.
	mass = value;
	Changed();
}
void Collision::CommitSetMatrix(Matrix4 value) {
	matrix = value;
	Changed();
}

void BoxCollision::SetDimensions(const Vector3 &value) { Defer(&BoxCollision::CommitSetDimensions, value); }
// The new value is not compared with the old one, so setting equal dimensions again also reports a
// change.
void BoxCollision::CommitSetDimensions(Vector3 value) {
	dimensions = value;
	Changed();
}

void CapsuleCollision::SetLength(const float &value) { Defer(&CapsuleCollision::CommitSetLength, value); }
void CapsuleCollision::SetRadius(const float &value) { Defer(&CapsuleCollision::CommitSetRadius, value); }
void CapsuleCollision::CommitSetLength(float value) {
	length = value;
	Changed();
}
void CapsuleCollision::CommitSetRadius(float value) {
	radius = value;
	Changed();
}

void SphereCollision::SetRadius(const float &value) { Defer(&SphereCollision::CommitSetRadius, value); }
void SphereCollision::CommitSetRadius(float value) {
	radius = value;
	Changed();
}

void GeometryCollision::SetGeometry(const shared_ptr<Geometry> &value) {
	Defer(&GeometryCollision::CommitSetGeometry, value);
}
void GeometryCollision::CommitSetGeometry(shared_ptr<Geometry> value) {
	// Takes over the parameter's reference and drops the one on the previous geometry. An empty
	// pointer is stored and reported like any other value.
	geometry = std::move(value);
	Changed();
}

} // namespace vx::core

/*
 * Test bodies, shapes and joints add little more than an aspect name to the engine's classes, and
 * that name decides whether RecordingPhysicSystem takes them. AddComponent hands a taken body the
 * address of its entry in values; from then on the body's getters read that entry, while its
 * setters and actions arrive through the commit queue that RunQueue runs. Setters store the value
 * and then add a line to calls, actions add a line alone, and Take empties the list. A test
 * therefore acts on a body, runs the queue and compares what Take returns.
 */
#pragma once

// A physic system that records what reaches it, and the physics components it takes, for the tests
// of the engine's side of the physics contract.

#include "engine/foundation/format.h"
#include "engine/scene/physics/physic_system_plugin.h"
#include "engine/scene/physics/collision.h"
#include "engine/scene/physics/joint.h"
#include "engine/scene/physics/physic_system.h"
#include "engine/scene/physics/rigid_body.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

// The text is compared literally in tests: (0, 1, 0) comes out as "0.0000 1.0000 0.0000", while
// single floats recorded through std::to_string have six decimals.
inline std::string Text(const Vector3 &v) { return format("%1 %2 %3").arg(v.x).arg(v.y).arg(v.z).c_str(); }

class TestRigidBody : public core::RigidBody {
public:
	// The flag is written from the destructor, so it must outlive the last reference to the body,
	// including references held by queued calls. With null nothing is reported.
	explicit TestRigidBody(bool *deleted = nullptr) : deleted(deleted) {}
	~TestRigidBody() override {
		if (deleted)
			*deleted = true;
	}
	const string &GetAspect() const override {
		// GetAspect returns a reference, so the string has to be static; a local one would be gone
		// on return.
		static const string aspect("Dynamics");
		return aspect;
	}

private:
	bool *deleted;
};

// One template serves all the shapes, since each needs the same override on top of its engine base
// class.
template <class Base> class TestCollision : public Base {
public:
	const string &GetAspect() const override {
		static const string aspect("Collision");
		return aspect;
	}
};
using TestBoxCollision = TestCollision<core::BoxCollision>;
using TestCapsuleCollision = TestCollision<core::CapsuleCollision>;
using TestSphereCollision = TestCollision<core::SphereCollision>;
using TestConvexCollision = TestCollision<core::ConvexCollision>;
using TestMeshCollision = TestCollision<core::MeshCollision>;

template <class Base> class TestJoint : public Base {
public:
	const string &GetAspect() const override {
		static const string aspect("Joint");
		return aspect;
	}
};
using TestSphericalJoint = TestJoint<core::SphericalJoint>;
using TestD6Joint = TestJoint<core::D6Joint>;

// Takes rigid bodies (giving each a simulation body), shapes and joints; keeps per-body values
// of its own and records every call that changes something, as "Name value" lines.
class RecordingPhysicSystem : public core::IPhysicSystem {
public:
	struct Values {
		bool is_sleeping = false;
		Vector3 angular_velocity, linear_velocity;
		float linear_damping = 0, angular_damping = 0, static_friction = 0, dynamic_friction = 0, restitution = 0;
		core::RigidBodyType type = core::RigidBodyDynamic;
		uint8_t axis_lock = 0, collision_layer = 0;
	};

	// 0.25 has an exact binary form, so sums of steps can be compared without rounding: four steps
	// make exactly 1.
	RecordingPhysicSystem() { timestep = 0.25f; }

	const string &GetAspect() const override {
		static const string aspect("Physics");
		return aspect;
	}
	void AddComponent(core::Component *component) override {
		// A component that already belongs to a system, this one included, is left alone, so
		// adding twice has no second effect.
		if (!component || component->GetSceneSystem())
			return;
		const string &aspect = component->GetAspect();
		if (aspect != "Dynamics" && aspect != "Collision" && aspect != "Joint")
			return;
		// The base class registers the component before the body gets its simulation body, so a
		// body that starts forwarding is already linked to the system.
		SceneSystem::AddComponent(component);
		if (aspect == "Dynamics") {
			auto *body = static_cast<core::RigidBody *>(component);
			// operator[] creates the entry with the defaults of Values if there is none. A
			// std::map does not move its entries when others are added, so the address stays good
			// while more bodies come in.
			body->SetSimulationBody(&values[body]);
		}
	}
	void RemoveComponent(core::Component *component) override {
		if (!component || component->GetSceneSystem() != this)
			return;
		// The simulation body is taken away while the component is still linked here; from then on
		// the body answers from its pending record. Its entry in values is not erased.
		if (component->GetAspect() == "Dynamics")
			static_cast<core::RigidBody *>(component)->SetSimulationBody(nullptr);
		SceneSystem::RemoveComponent(component);
	}

	const string &GetImplementationName() const override {
		static const string name("Recording");
		return name;
	}
	Vector3 GetGravity() const override { return gravity; }
	void SetGravityImpl(const Vector3 &value) override {
		gravity = value;
		Record("SetGravityImpl " + Text(value));
	}
	bool Raycast(const Vector3 &, const Vector3 &, core::PhysicTrace &, uint8_t, float) override { return false; }

// Defines a getter and a setter for one field of Values. The text argument is expanded inside the
// setter, where value names the new value: LinearDamping with 0.25 stores it and records
// "SetLinearDamping 0.250000". The getter is const and uses at(), which throws for a body without
// an entry, whereas the setter creates one.
#define VX_RECORDED(Name, V, field, text)                                                                              \
	V Get##Name(const core::RigidBody *body) const override { return values.at(body).field; }                          \
	void Set##Name(core::RigidBody *body, const V &value) override {                                                   \
		values[body].field = value;                                                                                    \
		Record(std::string("Set" #Name " ") + text);                                                                   \
	}
	// std::to_string turns a bool, a uint8_t or an unscoped enum into an integer, so true is
	// recorded as "1".
	VX_RECORDED(IsSleeping, bool, is_sleeping, std::to_string(value))
	VX_RECORDED(AngularVelocity, Vector3, angular_velocity, Text(value))
	VX_RECORDED(LinearVelocity, Vector3, linear_velocity, Text(value))
	VX_RECORDED(LinearDamping, float, linear_damping, std::to_string(value))
	VX_RECORDED(AngularDamping, float, angular_damping, std::to_string(value))
	VX_RECORDED(StaticFriction, float, static_friction, std::to_string(value))
	VX_RECORDED(DynamicFriction, float, dynamic_friction, std::to_string(value))
	VX_RECORDED(Restitution, float, restitution, std::to_string(value))
	VX_RECORDED(Type, core::RigidBodyType, type, std::to_string(value))
	VX_RECORDED(AxisLock, uint8_t, axis_lock, std::to_string(value))
	VX_RECORDED(CollisionLayer, uint8_t, collision_layer, std::to_string(value))
#undef VX_RECORDED

	void ApplyLinearImpulse(core::RigidBody *, const Vector3 &v) override { Record("ApplyLinearImpulse " + Text(v)); }
	// Actions leave values as they were: after a force or an impulse the stored velocity is
	// unchanged.
	void ApplyLinearForce(core::RigidBody *, const Vector3 &v) override { Record("ApplyLinearForce " + Text(v)); }
	void ApplyTorque(core::RigidBody *, const Vector3 &v) override { Record("ApplyTorque " + Text(v)); }
	void ApplyImpulse(core::RigidBody *, const Vector3 &v, const Vector3 &p) override {
		Record("ApplyImpulse " + Text(v) + " at " + Text(p));
	}
	void ApplyForce(core::RigidBody *, const Vector3 &v, const Vector3 &p) override {
		Record("ApplyForce " + Text(v) + " at " + Text(p));
	}
	// The record holds the translation alone; a different rotation or scale does not show in it.
	void ResetWorld(core::RigidBody *, const Matrix4 &world) override {
		Record("ResetWorld " + Text(world.GetTranslation()));
	}
	void SetCollisionLayerPairStateImpl(uint16_t a, uint16_t b) override {
		Record("SetCollisionLayerPairStateImpl " + std::to_string(a) + " " + std::to_string(b));
	}

	using SceneSystem::GetType;
	// Moves the list out and leaves an empty one, so a second call returns just what was recorded
	// in between.
	std::vector<std::string> Take() {
		std::lock_guard<std::mutex> guard(lock);
		return std::exchange(calls, {});
	}
	// What the plug-in side sees and does.
	const shared_vector<core::RigidBody *> &DirtyRigidBodies() const { return dirty_rigid_bodies; }
	const shared_vector<core::Joint *> &DirtyJoints() const { return dirty_joints; }
	using IPhysicSystem::GetNextCollisionPairs;
	using IPhysicSystem::SwitchCollisionPairs;
	using IPhysicSystem::TakeDirtyJoints;
	using IPhysicSystem::TakeDirtyRigidBodies;
	void RunQueue() { commit_queue.execute_lock(); }

	// Public so that a test can plant a value without a setter, which would add a line to calls.
	std::map<const core::RigidBody *, Values> values;
	Vector3 gravity;

private:
	void Record(const std::string &call) {
		// The lock covers calls, shared with Take.
		std::lock_guard<std::mutex> guard(lock);
		calls.push_back(call);
	}

	std::mutex lock;
	std::vector<std::string> calls;
};

// A physics factory that makes the recording system and test bodies and counts what it made.
class RecordingPhysicSystemPlugin : public core::IPhysicSystemPlugin {
public:
	core::IPhysicSystem *MakePhysicSystem() override { return Count(new RecordingPhysicSystem); }
	core::RigidBody *MakeRigidBody() override { return Count(new TestRigidBody); }
	core::BoxCollision *MakeBoxCollision() override { return Count(new TestBoxCollision); }
	// Null stands for a kind this factory does not make. The template argument is spelled out
	// because T cannot be deduced from nullptr.
	core::CapsuleCollision *MakeCapsuleCollision() override { return Count<core::CapsuleCollision>(nullptr); }
	core::SphereCollision *MakeSphereCollision() override { return Count<core::SphereCollision>(nullptr); }
	core::ConvexCollision *MakeConvexCollision() override { return Count<core::ConvexCollision>(nullptr); }
	core::MeshCollision *MakeMeshCollision() override { return Count<core::MeshCollision>(nullptr); }
	core::SphericalJoint *MakeSphericalJoint() override { return Count(new TestSphericalJoint); }
	core::D6Joint *MakeD6Joint() override { return Count<core::D6Joint>(nullptr); }

	int made = 0;

private:
	// Passes the pointer through unchanged and counts the request, so a Make call that returns
	// null raises made as well.
	template <class T> T *Count(T *object) {
		++made;
		return object;
	}
};

} // namespace vx::test

#pragma once

#include "engine/foundation/time.h"
#include "engine/scene/physics/physic_system.h"
#include "plugins/physics_bullet/bullet_body.h"
#include "plugins/physics_bullet/bullet_joint.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionShape;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;

namespace vx::bullet {

// The physic system over one Bullet dynamics world.
//
// Each update adds the frame's delta to an accumulator and takes as many whole steps of the
// timestep as it holds (none of the remainder is interpolated), in a task of the update set. After
// stepping, each moved body's world matrix goes to the transform system that holds its node's
// Transform, so the same frame's commit shows it.
//
// Shapes and joints are built when their body or joint joins, and rebuilt from the change lists
// before the next step. A joint whose other node has no body here, or has none, links its body to
// the world; a joint that names its own node does too.
//
// Pairs: one per contact manifold of the last step that has contacts, up to four points each,
// the normal pointing from node B towards node A.
//
// Threads: the library's objects are touched only under world_lock. The step holds it for all its
// steps; getters, GetGravity and Raycast, which logic workers call while a step runs, take it
// and so wait for the step to end. The queued setters and actions take it in the commit.
class BulletPhysicSystem : public core::IPhysicSystem {
public:
	static constexpr float initial_timestep = 1.f / 60.f;
	// A frame that owes more steps than this takes this many and drops the rest, so that a long
	// stall never turns into an ever longer catch-up.
	static constexpr uint32_t max_steps_per_update = 128;
	// The mass of a dynamic body whose shapes weigh nothing, or that has no shape.
	static constexpr float default_mass = 1.f;

	BulletPhysicSystem();
	~BulletPhysicSystem() override;

	const string &GetAspect() const override;
	void Update(time dt) override;
	void Commit() override;
	void AddComponent(core::Component *component) override;
	void RemoveComponent(core::Component *component) override;

	const string &GetImplementationName() const override;
	Vector3 GetGravity() const override;
	void SetGravityImpl(const Vector3 &gravity) override;
	bool Raycast(const Vector3 &start, const Vector3 &direction, core::PhysicTrace &trace, uint8_t layer_mask,
	             float distance) override;

	bool GetIsSleeping(const core::RigidBody *body) const override;
	void SetIsSleeping(core::RigidBody *body, const bool &value) override;
	Vector3 GetAngularVelocity(const core::RigidBody *body) const override;
	void SetAngularVelocity(core::RigidBody *body, const Vector3 &value) override;
	Vector3 GetLinearVelocity(const core::RigidBody *body) const override;
	void SetLinearVelocity(core::RigidBody *body, const Vector3 &value) override;
	float GetLinearDamping(const core::RigidBody *body) const override;
	void SetLinearDamping(core::RigidBody *body, const float &value) override;
	float GetAngularDamping(const core::RigidBody *body) const override;
	void SetAngularDamping(core::RigidBody *body, const float &value) override;
	float GetStaticFriction(const core::RigidBody *body) const override;
	void SetStaticFriction(core::RigidBody *body, const float &value) override;
	float GetDynamicFriction(const core::RigidBody *body) const override;
	void SetDynamicFriction(core::RigidBody *body, const float &value) override;
	float GetRestitution(const core::RigidBody *body) const override;
	void SetRestitution(core::RigidBody *body, const float &value) override;
	using SceneSystem::GetType;
	core::RigidBodyType GetType(const core::RigidBody *body) const override;
	void SetType(core::RigidBody *body, const core::RigidBodyType &value) override;
	uint8_t GetAxisLock(const core::RigidBody *body) const override;
	void SetAxisLock(core::RigidBody *body, const uint8_t &value) override;
	uint8_t GetCollisionLayer(const core::RigidBody *body) const override;
	void SetCollisionLayer(core::RigidBody *body, const uint8_t &value) override;

	void ApplyLinearImpulse(core::RigidBody *body, const Vector3 &impulse) override;
	void ApplyLinearForce(core::RigidBody *body, const Vector3 &force) override;
	void ApplyTorque(core::RigidBody *body, const Vector3 &torque) override;
	// The position is a point in world space.
	void ApplyImpulse(core::RigidBody *body, const Vector3 &impulse, const Vector3 &position) override;
	void ApplyForce(core::RigidBody *body, const Vector3 &force, const Vector3 &position) override;
	void ResetWorld(core::RigidBody *body, const Matrix4 &world) override;
	void SetCollisionLayerPairStateImpl(uint16_t a, uint16_t b) override;

	// The steps of one update, run by its task (or at once without task workers).
	void Step(uint32_t steps);
	// What the library holds for a body of this system: its world matrix, with the node's scale.
	bool GetBodyWorld(const core::RigidBody *body, Matrix4 &world) const;
	uint32_t GetBodyCount() const { return uint32_t(bodies.size()); }
	uint64_t GetStepCount() const { return step_count.load(); }
	// What the library holds for a body: its mass (0 unless dynamic), and whether a shape was built.
	float GetBodyMass(const core::RigidBody *body) const;
	bool HasShape(const core::RigidBody *body) const;
	// Whether the joint links two bodies (or a body and the world) in the library now.
	bool IsJointBuilt(const core::Joint *joint) const;
	// The library's world, for measuring the library alone on the same bodies; only while no
	// step runs.
	btDiscreteDynamicsWorld &GetLibraryWorld() { return *world; }

private:
	BulletBody *Find(const core::RigidBody *body) const;
	// Runs apply on the body's record under the world lock, when this system holds the body.
	template <class F> void Change(core::RigidBody *body, F apply);
	// A change of motion, made only of finite values; it wakes the body.
	template <class F> void Push(core::RigidBody *body, bool finite, F push);
	template <class R, class F> R Read(const core::RigidBody *body, R fallback, F read) const;
	uint32_t TakeDueSteps(time dt);
	void CreateBody(core::RigidBody *component);
	void DestroyBody(BulletBody *record);
	// The body of the node's RigidBody when this system holds it.
	BulletBody *FindNodeBody(const core::Node *node) const;
	// Under the world lock: the shape from the components this system holds on the body's node.
	void BuildBodyShape(BulletBody &record);
	void ForgetBodyShape(BulletBody &record);
	void RebuildShapes(shared_vector<core::RigidBody *> &changed);
	void RebuildJoint(core::Joint *joint);
	void RemoveConstraint(BulletJointRecord &record);
	// The joints that may link the node's body: rebuilt before the next step.
	void QueueJointsOf(const core::Node *node);
	void ApplyType(BulletBody &record, core::RigidBodyType type);
	void ApplyAxisLock(BulletBody &record);
	// Every body's group and mask from its layer and the table, under the world lock.
	void RefreshCollisionFilters();
	void PlaceKinematicBodies();
	void HandOverMatrices();
	void CollectCollisionPairs();

	mutable std::mutex world_lock;
	std::unique_ptr<btDefaultCollisionConfiguration> configuration;
	std::unique_ptr<btCollisionDispatcher> dispatcher;
	std::unique_ptr<btBroadphaseInterface> broadphase;
	std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
	std::unique_ptr<btDiscreteDynamicsWorld> world;
	// The shape of a body that has no collision shape of its own.
	std::unique_ptr<btCollisionShape> shapeless;
	std::vector<std::unique_ptr<BulletBody>> bodies;
	// The body whose shape each held collision component is part of.
	std::unordered_map<core::Collision *, BulletBody *> shape_owners;
	// Bodies and joints to rebuild that the engine's change lists do not carry: a shape let go,
	// a body that came or went under a joint.
	shared_vector<core::RigidBody *> bodies_to_rebuild;
	shared_vector<core::Joint *> joints_to_rebuild;
	std::unordered_map<core::Joint *, BulletJointRecord> joints;

	time accumulator;
	// A layer or the table changed: the next step refreshes the filters.
	std::atomic<bool> layers_changed{false};
	// Set by a step that filled the next pair buffer; the commit makes it current.
	bool pairs_ready = false;
	std::atomic<uint64_t> step_count{0};
};

} // namespace vx::bullet

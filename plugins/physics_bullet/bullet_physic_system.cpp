/*
 * Simulates a scene's rigid bodies and joints with Bullet and answers ray casts. Update takes in
 * changed components, turns the elapsed time into whole steps and runs or queues Step, which
 * places kinematic bodies, simulates, gathers contact pairs and hands matrices to the transform
 * system; Commit then publishes the pairs. Setters, getters and steps share the world and its
 * records under world_lock. That mutex is not recursive, so helpers such as DestroyBody, ApplyType
 * and RebuildJoint expect it to be held and must not take it. Work that depends on other
 * components goes into rebuild lists, which Update empties, shapes before joints.
 */
#include "plugins/physics_bullet/bullet_physic_system.h"

#include "engine/foundation/format.h"
#include "engine/foundation/log.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"
#include "engine/scene/transforms/transform_system.h"
#include "engine/task_system/call_task.h"
#include "plugins/physics_bullet/bullet_math.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <cmath>

namespace vx::bullet {

namespace {

// The registry is asked at the first call and the answer is kept, so components are then told
// apart by comparing pointers.
const Type *RigidBodyType() {
	static const Type *const type = GetTypeRegistry().GetType("vx::core::RigidBody");
	return type;
}
const Type *SphericalJointType() {
	static const Type *const type = GetTypeRegistry().GetType("vx::core::SphericalJoint");
	return type;
}
const Type *D6JointType() {
	static const Type *const type = GetTypeRegistry().GetType("vx::core::D6Joint");
	return type;
}

// A free-falling body with no shape turns like a unit sphere of the default mass.
const btVector3 shapeless_inertia(0.4f, 0.4f, 0.4f);

// Guards against a number outside the enumeration: CreateBody takes such a body as dynamic,
// SetType ignores the value.
bool IsKnownType(core::RigidBodyType type) {
	return type == core::RigidBodyDynamic || type == core::RigidBodyKinematic || type == core::RigidBodyStatic;
}

// The node's world matrix as its Transform gives it (the identity without a Transform).
Matrix4 NodeWorld(const core::RigidBody &body) {
	core::Node *node = body.GetNode();
	core::Transform *t = node ? node->GetTransform() : nullptr;
	return t ? t->GetWorld() : Matrix4::Identity;
}

// Where a node's local values put it: the transform system does not recompute nodes with a body,
// so a kinematic body follows its node's local values itself.
Matrix4 NodeTargetWorld(const core::Transform &t) {
	core::Node *parent = t.GetParent();
	const core::Transform *above = parent ? parent->GetTransform() : nullptr;
	// The parent's world matrix comes first, then the node's own values. Without a transform
	// above, the local matrix already is the world one.
	return above ? above->GetWorld() * t.GetLocal() : t.GetLocal();
}

// Whether the body's node is still this system's to move and to follow: a scene that ended unbinds
// its components from a system that something else may keep alive.
bool Follows(const BulletBody &record) { return record.component->GetSceneSystem() == record.system; }

// A dynamic body whose shapes weigh nothing holds still, as a static body does: a ground made as a
// body of mass 0 stays where it is put. A body without shapes moves with the default mass.
bool Moves(const BulletBody &record) { return record.type == core::RigidBodyDynamic && record.mass > 0; }

} // namespace

// Bullet's world keeps plain pointers to the dispatcher, broadphase, solver and configuration, so
// all four must outlive it. The one empty shape is shared by the bodies that have no collision
// components.
BulletPhysicSystem::BulletPhysicSystem()
    : configuration(new btDefaultCollisionConfiguration), dispatcher(new btCollisionDispatcher(configuration.get())),
      broadphase(new btDbvtBroadphase), solver(new btSequentialImpulseConstraintSolver),
      world(new btDiscreteDynamicsWorld(dispatcher.get(), broadphase.get(), solver.get(), configuration.get())),
      shapeless(new btEmptyShape) {
	default_is_sleeping = false;
	default_axis_lock = 0;
	timestep = initial_timestep;
	for (auto &row : collision_layer_pairs)
		row.store(0xFF);
	world->setGravity(btVector3(0, -9.81f, 0));
	// Twice the library's default: a joint swinging fast then stays within a centimetre or two.
	world->getSolverInfo().m_numIterations = 20;
}

// No lock is needed: a queued step holds a reference to the system, so none can still be running
// here.
BulletPhysicSystem::~BulletPhysicSystem() {
	// A scene that ends drops its systems without letting them release their components.
	for (auto &record : bodies)
		if (record->component->GetSimulationBody() == record.get())
			record->component->SetSimulationBody(nullptr);
	// The world goes first, with every body still in it: taking the bodies out one by one costs
	// the library a search of its list each. The constraints go before the bodies they link.
	world.reset();
	joints.clear();
	bodies.clear();
}

const string &BulletPhysicSystem::GetAspect() const {
	static const string aspect("Physics");
	return aspect;
}

const string &BulletPhysicSystem::GetImplementationName() const {
	static const string name = [] {
		// The library packs its version into one integer: the hundreds are the major part, the
		// remainder the minor one.
		const int version = btGetVersion();
		return string(format("Bullet %1.%2").arg(version / 100).arg(version % 100).c_str());
	}();
	return name;
}

// The component carries a pointer to its record; comparing the system keeps a body that another
// system simulates from being touched here. Callers hold world_lock, since records are freed under
// it.
BulletBody *BulletPhysicSystem::Find(const core::RigidBody *body) const {
	auto *record = body ? static_cast<BulletBody *>(body->GetSimulationBody()) : nullptr;
	return record && record->system == this ? record : nullptr;
}

// Runs apply on the body's record under the lock, so that a setter waits for a running step
// instead of changing a body in the middle of it. apply must not call anything that takes the lock
// again.
template <class F> void BulletPhysicSystem::Change(core::RigidBody *body, F apply) {
	std::lock_guard<std::mutex> guard(world_lock);
	// A body released, or taken by another system, since the call was queued is left alone.
	if (BulletBody *record = Find(body))
		apply(*record);
}

// The caller passes the result of its own number test as finite: a single NaN in a velocity or
// force would spread through the solver to the bodies this one touches.
template <class F> void BulletPhysicSystem::Push(core::RigidBody *body, bool finite, F push) {
	if (finite)
		Change(body, [&push](BulletBody &r) {
			push(*r.body);
			// A sleeping body is not integrated, so without this the push would not move it.
			r.body->activate(true);
		});
}

// The fallback is the answer for a body that this system does not simulate, null included.
template <class R, class F> R BulletPhysicSystem::Read(const core::RigidBody *body, R fallback, F read) const {
	std::lock_guard<std::mutex> guard(world_lock);
	const BulletBody *record = Find(body);
	return record ? read(*record) : fallback;
}

// Frame protocol.

uint32_t BulletPhysicSystem::TakeDueSteps(time dt) {
	// Turns uneven frame times into equal steps and keeps the remainder for the next update. With
	// steps of 10 ms, a limit of 4 and frames of 16 ms, the first update takes one step and keeps
	// 6 ms; the second has 22 ms, takes two and keeps 2.
	const time step(timestep);
	// A timestep that is not finite, not above zero or longer than an hour stops the simulation,
	// and the time gathered so far is dropped. Otherwise a step of zero would always be due.
	if (!std::isfinite(timestep) || !(time::Zero < step) || timestep > 3600.f) {
		accumulator = time::Zero;
		return 0;
	}
	// Time running backwards takes no step and leaves the gathered remainder alone.
	if (dt < time::Zero)
		return 0;
	// More than the steps one update may take is dropped anyway; bounding it keeps the sum small.
	const time backlog = step * float(max_steps_per_update + 1);
	if (backlog < dt)
		dt = backlog;
	accumulator += dt;
	uint32_t steps = 0;
	while (step <= accumulator && steps < max_steps_per_update) {
		accumulator = accumulator - step;
		++steps;
	}
	// At the limit the rest is dropped, not carried over: a simulation slower than real time would
	// otherwise start each frame further behind. With steps of 10 ms and a limit of 4, a frame of
	// 200 ms is cut to 50, takes four steps and drops what is left.
	if (steps == max_steps_per_update)
		accumulator = time::Zero;
	return steps;
}

void BulletPhysicSystem::Update(time dt) {
	shared_vector<core::RigidBody *> changed_bodies;
	TakeDirtyRigidBodies(changed_bodies);
	shared_vector<core::Joint *> changed_joints;
	TakeDirtyJoints(changed_joints);
	// The lock is taken only when there is something to rebuild, so that a quiet update does not
	// wait for a step still running.
	if (!changed_bodies.empty() || !bodies_to_rebuild.empty() || !changed_joints.empty() ||
	    !joints_to_rebuild.empty()) {
		std::lock_guard<std::mutex> guard(world_lock);
		// Shapes first: a joint takes its bodies as they will step.
		RebuildShapes(changed_bodies);
		RebuildShapes(bodies_to_rebuild);
		bodies_to_rebuild.clear();
		// A joint found in both lists is simply built twice, as RebuildJoint starts from nothing
		// each time. It looks the pointer up before using it, so a joint removed in the meantime
		// is skipped.
		for (core::Joint *joint : changed_joints)
			RebuildJoint(joint);
		for (core::Joint *joint : joints_to_rebuild)
			RebuildJoint(joint);
		joints_to_rebuild.clear();
	}

	const uint32_t steps = TakeDueSteps(dt);
	if (steps == 0)
		return;
	if (task_system *tasks = GetTaskSystem())
		// The steps of one update; the task holds the system until it has run.
		tasks->queue(MakeTask([system = shared_ptr<BulletPhysicSystem>(this), steps] { system->Step(steps); }),
		             GetUpdateSet());
	else
		Step(steps);
}

void BulletPhysicSystem::Commit() {
	// Outside the update step: no reader walks the pairs while the index changes.
	if (pairs_ready) {
		// An update that took no step leaves pairs_ready false, and the pairs of the last step
		// stay current.
		SwitchCollisionPairs();
		pairs_ready = false;
	}
	SceneSystem::Commit();
}

void BulletPhysicSystem::Step(uint32_t steps) {
	// The filters come before the steps, so that these collide by the latest table. Pairs and
	// matrices are taken once, after the last step: an update of three steps reports only where
	// the third one ended.
	std::lock_guard<std::mutex> guard(world_lock);
	// The flag is cleared before the table is read: a change that arrives meanwhile sets it again,
	// and the next Step picks it up.
	if (layers_changed.exchange(false))
		RefreshCollisionFilters();
	for (uint32_t i = 0; i < steps; ++i) {
		PlaceKinematicBodies();
		// No sub-steps: exactly one step of the timestep, with nothing interpolated.
		world->stepSimulation(timestep, 0, timestep);
	}
	step_count.fetch_add(steps);
	CollectCollisionPairs();
	HandOverMatrices();
}

void BulletPhysicSystem::PlaceKinematicBodies() {
	for (auto &record : bodies) {
		if (record->type != core::RigidBodyKinematic || !Follows(*record))
			continue;
		core::Node *node = record->component->GetNode();
		core::Transform *t = node ? node->GetTransform() : nullptr;
		// A kinematic body is given a place, not a velocity: the library works out its speed from
		// how far it moved since the step before. The record's scale is refreshed along with it,
		// as HandOverMatrices and GetBodyWorld give it back.
		if (t)
			record->body->setWorldTransform(ToBullet(NodeTargetWorld(*t), &record->scale));
	}
}

void BulletPhysicSystem::HandOverMatrices() {
	for (auto &record : bodies) {
		// Skips what the simulation does not move: static bodies, dynamic ones that weigh nothing,
		// and bodies whose scene has let go of them. Their nodes keep the matrix they have.
		if (record->type == core::RigidBodyStatic || (record->type == core::RigidBodyDynamic && !Moves(*record)) ||
		    !Follows(*record))
			continue;
		core::Node *node = record->component->GetNode();
		core::Transform *t = node ? node->GetTransform() : nullptr;
		core::TransformSystem *transforms = t ? t->GetTransformSystem() : nullptr;
		if (!transforms)
			continue;
		if (record->type == core::RigidBodyKinematic) {
			const Matrix4 target = NodeTargetWorld(*t);
			// ApplyType clears handed, so the first matrix after a change of type or shape goes
			// out even when it equals the last one.
			if (record->handed && target == record->handed_world)
				continue;
			record->handed_world = target;
			record->handed = true;
			transforms->QueueWorldMatrix(t, target);
		} else if (record->body->isActive()) {
			// A sleeping body has not moved, so the matrix queued before still holds. The scale is
			// put back from the record because the library's transform has none.
			transforms->QueueWorldMatrix(t, FromBullet(record->body->getWorldTransform(), record->scale));
		}
	}
}

void BulletPhysicSystem::CollectCollisionPairs() {
	vector<core::CollisionPair> &pairs = GetNextCollisionPairs();
	// Only the list that readers do not see yet is written here; Commit switches to it.
	pairs.clear();
	const int manifolds = dispatcher->getNumManifolds();
	for (int i = 0; i < manifolds; ++i) {
		btPersistentManifold *manifold = dispatcher->getManifoldByIndexInternal(i);
		const int contacts = manifold->getNumContacts();
		// The library keeps a manifold while the bounding boxes of two bodies overlap; without
		// contact points the bodies are near each other but do not touch.
		if (contacts == 0)
			continue;
		// The user pointer is the record that CreateBody stored, the way back from a library body
		// to its node.
		auto *a = static_cast<BulletBody *>(manifold->getBody0()->getUserPointer());
		auto *b = static_cast<BulletBody *>(manifold->getBody1()->getUserPointer());
		core::Node *node_a = a ? a->component->GetNode() : nullptr;
		core::Node *node_b = b ? b->component->GetNode() : nullptr;
		if (!node_a || !node_b)
			continue;
		core::CollisionPair pair(node_a, node_b);
		for (int c = 0; c < contacts; ++c) {
			const btManifoldPoint &point = manifold->getContactPoint(c);
			// The library's normal lies on B and points towards A.
			pair.AddContact(FromBullet(point.getPositionWorldOnB()), FromBullet(point.m_normalWorldOnB));
		}
		pairs.push_back(pair);
	}
	// Set even when the list is empty, so that Commit also publishes that bodies have parted.
	pairs_ready = true;
}

// Components.

void BulletPhysicSystem::AddComponent(core::Component *component) {
	// A component that already belongs to a system, be it this one or another, stays where it is.
	if (!component || component->GetSceneSystem())
		return;
	const string &aspect = component->GetAspect();
	if (aspect == "Dynamics") {
		// The aspect is only a text that a class returns. The concrete type decides, because the
		// casts further down hold for these classes alone.
		if (component->GetConcreteType() != RigidBodyType())
			return;
		SceneSystem::AddComponent(component);
		CreateBody(static_cast<core::RigidBody *>(component));
	} else if (aspect == "Collision") {
		if (!IsCollision(component))
			return;
		// Registered before its body is rebuilt: BuildBodyShape takes only the collisions whose
		// scene system is this one.
		SceneSystem::AddComponent(component);
		OnCollisionChanged(static_cast<core::Collision *>(component));
	} else if (aspect == "Joint") {
		if (component->GetConcreteType() != SphericalJointType() && component->GetConcreteType() != D6JointType())
			return;
		auto *joint = static_cast<core::Joint *>(component);
		SceneSystem::AddComponent(component);
		{
			std::lock_guard<std::mutex> guard(world_lock);
			// The entry starts without a constraint and must exist before the joint is reported as
			// changed, since RebuildJoint skips a joint that is not in the map.
			joints[joint].joint = joint;
		}
		OnJointChanged(joint);
	}
}

void BulletPhysicSystem::RemoveComponent(core::Component *component) {
	if (!component || component->GetSceneSystem() != this)
		return;
	const Type *type = component->GetConcreteType();
	// A lock that can be released early: the base class is called with it open on every path.
	std::unique_lock<std::mutex> guard(world_lock);
	if (type == RigidBodyType()) {
		if (BulletBody *record = Find(static_cast<core::RigidBody *>(component)))
			DestroyBody(record);
	} else if (type == SphericalJointType() || type == D6JointType()) {
		auto found = joints.find(static_cast<core::Joint *>(component));
		if (found != joints.end()) {
			RemoveConstraint(found->second);
			// Released outside the lock: the last reference may be this one.
			shared_ptr<core::Joint> held = std::move(found->second.joint);
			joints.erase(found);
			guard.unlock();
		}
	} else if (IsCollision(component)) {
		// The body it was part of is rebuilt without it.
		auto found = shape_owners.find(static_cast<core::Collision *>(component));
		if (found != shape_owners.end()) {
			// The body keeps its present shape until the next Update rebuilds it from the
			// components that remain.
			bodies_to_rebuild.push_back(found->second->component.get());
			shape_owners.erase(found);
		}
	}
	if (guard.owns_lock())
		guard.unlock();
	SceneSystem::RemoveComponent(component);
}

void BulletPhysicSystem::CreateBody(core::RigidBody *component) {
	// Starts the body from the values the component holds while it is not simulated. Friction,
	// restitution and damping that are not finite numbers fall back to defaults, and such
	// velocities or actions are left out.
	core::RigidBody::PendingState &pending = component->GetPendingState();
	auto record = std::make_unique<BulletBody>();
	record->system = this;
	record->component = component;
	// No motion state is passed: Step writes and reads the transforms on the body itself. The
	// mass, inertia and empty shape given here only serve until BuildBodyShape and ApplyType
	// replace them.
	btRigidBody::btRigidBodyConstructionInfo info(default_mass, nullptr, shapeless.get(), shapeless_inertia);
	info.m_startWorldTransform = ToBullet(NodeWorld(*component), &record->scale);
	info.m_friction = std::isfinite(pending.dynamic_friction) ? pending.dynamic_friction : 0.5f;
	info.m_restitution = std::isfinite(pending.restitution) ? pending.restitution : 0.f;
	info.m_linearDamping = std::isfinite(pending.linear_damping) ? pending.linear_damping : 0.f;
	info.m_angularDamping = std::isfinite(pending.angular_damping) ? pending.angular_damping : 0.f;
	record->body = std::make_unique<btRigidBody>(info);
	// The record keeps its address while the list grows or is reordered, since the list holds
	// pointers to records. Both the library's body and the component can therefore point at it
	// until DestroyBody.
	record->body->setUserPointer(record.get());
	record->static_friction = pending.static_friction;
	record->collision_layer = pending.collision_layer;
	record->axis_lock = pending.axis_lock == core::RigidBody::unset ? default_axis_lock : pending.axis_lock;
	record->index = uint32_t(bodies.size());
	BulletBody &body = *record;

	std::lock_guard<std::mutex> guard(world_lock);
	bodies.push_back(std::move(record));
	// The order matters. The type must be known before the shape is built, because dynamic bodies
	// get other shapes; ApplyType needs the mass and inertia found with the shape; the impulse
	// further down is divided by that mass, and forces and impulses are filtered by the axis lock.
	body.type = IsKnownType(pending.type) ? pending.type : core::RigidBodyDynamic;
	BuildBodyShape(body);
	ApplyType(body, body.type);
	ApplyAxisLock(body);
	if (IsFinite(pending.linear_velocity))
		body.body->setLinearVelocity(ToBullet(pending.linear_velocity));
	if (IsFinite(pending.angular_velocity))
		body.body->setAngularVelocity(ToBullet(pending.angular_velocity));
	// The accumulated actions are handed over once: a body taken again starts without them.
	if (IsFinite(pending.linear_force))
		body.body->applyCentralForce(ToBullet(pending.linear_force));
	if (IsFinite(pending.linear_impulse))
		body.body->applyCentralImpulse(ToBullet(pending.linear_impulse));
	if (IsFinite(pending.torque))
		body.body->applyTorque(ToBullet(pending.torque));
	pending.linear_force = pending.linear_impulse = pending.torque = Vector3::Zero;
	const bool sleeping =
	    pending.is_sleeping == core::RigidBody::unset ? default_is_sleeping : pending.is_sleeping != 0;
	// Done after ApplyType, which leaves the body active, and after the velocities and actions,
	// which do not wake it here.
	if (sleeping && Moves(body))
		body.body->setActivationState(ISLAND_SLEEPING);
	component->SetSimulationBody(&body);
	// Joints that came before this body were left unbuilt or linked to the world; the next Update
	// builds them again with it.
	QueueJointsOf(component->GetNode());
}

void BulletPhysicSystem::DestroyBody(BulletBody *record) {
	// Its joints go with it; rebuilt, they link the world instead or nothing.
	for (auto &[joint, linked] : joints)
		if (linked.a == record || linked.b == record) {
			// Must happen while the body still exists: the constraint refers to it, and the world
			// would go on solving it with a freed body.
			RemoveConstraint(linked);
			joints_to_rebuild.push_back(joint);
		}
	world->removeRigidBody(record->body.get());
	ForgetBodyShape(*record);
	if (record->component->GetSimulationBody() == record)
		record->component->SetSimulationBody(nullptr);
	// The last record fills the gap, so no others shift: of records 0 to 4, removing 1 moves 4 to
	// place 1 and updates its index. When the record is itself the last, it is just popped. Either
	// way it is freed here and must not be used afterwards.
	const uint32_t index = record->index;
	if (index + 1 != bodies.size()) {
		bodies[index] = std::move(bodies.back());
		bodies[index]->index = index;
	}
	bodies.pop_back();
}

void BulletPhysicSystem::ApplyType(BulletBody &record, core::RigidBodyType type) {
	btRigidBody &body = *record.body;
	// Out of the world before mass and flags change: the library sorts bodies into static and
	// moving ones when they are added, and would keep this one in the wrong group.
	if (body.isInWorld())
		world->removeRigidBody(&body);
	record.type = type;
	record.handed = false;
	int flags =
	    body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
	if (Moves(record)) {
		// setMassProps sets or clears the static flag by itself, according to the mass, so the
		// flags are written after it here and below.
		body.setMassProps(record.mass, record.inertia);
		body.setCollisionFlags(flags);
		body.forceActivationState(ACTIVE_TAG);
		// A body that was resting starts its count again: a new shape may have to move it.
		body.setDeactivationTime(0);
	} else {
		// Mass 0 is the library's sign for a body that no force moves. The velocities are cleared
		// too, or contacts would treat the body as still moving.
		body.setMassProps(0, btVector3(0, 0, 0));
		body.setLinearVelocity(btVector3(0, 0, 0));
		body.setAngularVelocity(btVector3(0, 0, 0));
		if (type == core::RigidBodyKinematic) {
			body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT |
			                       btCollisionObject::CF_STATIC_OBJECT);
			// A kinematic body may not fall asleep: the library stops working out the speed of one
			// that does.
			body.forceActivationState(DISABLE_DEACTIVATION);
		} else {
			body.setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
			body.forceActivationState(ACTIVE_TAG);
		}
	}
	// setMassProps changes only the inertia in the body's own frame; this derives the one in world
	// axes from it and the present rotation.
	body.updateInertiaTensor();
	const uint8_t layer = record.collision_layer;
	// Each layer has one bit: layer 2 gives group 4. Group 0 shares no bit with any mask.
	const int group = layer < layer_count ? 1 << layer : 0;
	world->addRigidBody(&body, group, GetCollisionLayerMask(layer));
}

BulletBody *BulletPhysicSystem::FindNodeBody(const core::Node *node) const {
	if (!node)
		return nullptr;
	// The node's first rigid body decides: if this system does not simulate it, the result is null
	// and no further component is tried.
	for (core::Component *component : node->GetComponents())
		if (component->GetConcreteType() == RigidBodyType())
			return Find(static_cast<core::RigidBody *>(component));
	return nullptr;
}

void BulletPhysicSystem::ForgetBodyShape(BulletBody &record) {
	for (core::Collision *component : record.shape_components) {
		auto found = shape_owners.find(component);
		// Erased only while it still names this record: another body on the same node may have
		// been built later from the same component and own it now.
		if (found != shape_owners.end() && found->second == &record)
			shape_owners.erase(found);
	}
	record.shape_components.clear();
}

void BulletPhysicSystem::BuildBodyShape(BulletBody &record) {
	ForgetBodyShape(record);
	if (core::Node *node = record.component->GetNode())
		for (core::Component *component : node->GetComponents())
			if (component->GetSceneSystem() == this && IsCollision(component)) {
				auto *shape = static_cast<core::Collision *>(component);
				record.shape_components.push_back(shape);
				// Leads RemoveComponent from a collision component to the body that has to be
				// rebuilt without it.
				shape_owners[shape] = &record;
			}
	BulletShapes built;
	// The scale is handed to the shapes because the body's rigid transform cannot hold it.
	BuildShapes(record.shape_components, record.type == core::RigidBodyDynamic, record.scale, built);
	record.body->setCollisionShape(built.root ? built.root : shapeless.get());
	// The old shapes go only now that the body no longer points at them.
	record.shapes = std::move(built);
	const bool weighed = record.shapes.root && record.shapes.mass > 0;
	// Shapes that weigh nothing give mass 0, which makes Moves false and holds the body still;
	// only a body with no shape at all takes the default mass. Its inertia is that of a solid
	// sphere, two fifths of mass times radius squared, so 0.4 for a mass and radius of 1.
	record.mass = record.shapes.root ? record.shapes.mass : default_mass;
	record.inertia = weighed ? record.shapes.inertia : shapeless_inertia;
}

void BulletPhysicSystem::RebuildShapes(shared_vector<core::RigidBody *> &changed) {
	for (core::RigidBody *component : changed)
		if (BulletBody *record = Find(component)) {
			// Out of the world and back: the library keeps per-pair state made for the old shape.
			// A sleeping body stays asleep when its first shapes arrive (a body read from a document, or
			// added before its shapes): that is no reason to wake it. A shape that changes may have to
			// move it, and wakes it.
			const bool sleeping = !record->shapes.root && record->body->getActivationState() == ISLAND_SLEEPING;
			world->removeRigidBody(record->body.get());
			BuildBodyShape(*record);
			// Puts the body back into the world with the new mass and inertia. It also leaves the
			// body active, so the sleep noted above is restored afterwards.
			ApplyType(*record, record->type);
			if (sleeping && Moves(*record))
				record->body->setActivationState(ISLAND_SLEEPING);
		}
}

void BulletPhysicSystem::RemoveConstraint(BulletJointRecord &record) {
	if (!record.constraint)
		return;
	// The world keeps a plain pointer to the constraint, so it must let go before the constraint
	// is freed. Clearing both bodies then keeps DestroyBody from matching this record again.
	world->removeConstraint(record.constraint.get());
	record.constraint.reset();
	record.a = record.b = nullptr;
}

void BulletPhysicSystem::QueueJointsOf(const core::Node *node) {
	if (!node)
		return;
	// Both ends count: a joint whose other node had no body was linked to the world and must now
	// be built anew.
	for (auto &[joint, record] : joints)
		if (joint->GetNode() == node || joint->GetOtherBody().get() == node)
			joints_to_rebuild.push_back(joint);
}

void BulletPhysicSystem::RebuildJoint(core::Joint *joint) {
	auto found = joints.find(joint);
	if (found == joints.end())
		return;
	BulletJointRecord &record = found->second;
	// Rebuilt from nothing, since the pivots, the limits or either body may have changed.
	RemoveConstraint(record);
	core::Node *node = joint->GetNode();
	// Without a body on its own node the joint stays unbuilt, until CreateBody queues it again.
	BulletBody *a = FindNodeBody(node);
	if (!a)
		return;
	const core::Node *other = joint->GetOtherBody().get();
	if (other == node) {
		warn("A joint names its own node as its other body: it links its body to the world");
		other = nullptr;
	}
	// Null when there is no other node or it has no body here; the joint then links to the world.
	BulletBody *b = FindNodeBody(other);
	record.constraint = BuildConstraint(*joint, *a, b);
	if (!record.constraint) {
		warn("A joint's pivots are not numbers: it links nothing");
		return;
	}
	record.a = a;
	record.b = b;
	// The linked bodies do not collide with each other.
	world->addConstraint(record.constraint.get(), true);
	// A body asleep would stay where it is although the new joint pulls at it.
	a->body->activate(true);
	if (b)
		b->body->activate(true);
}

float BulletPhysicSystem::GetBodyMass(const core::RigidBody *body) const {
	return Read(body, 0.f, [](const BulletBody &r) {
		// The library stores the inverse mass, which is 0 for a body that does not move: 0.25
		// gives 4, and 0 gives 0 instead of a division by zero.
		const btScalar inverse = r.body->getInvMass();
		return inverse > 0 ? float(1 / inverse) : 0.f;
	});
}

bool BulletPhysicSystem::HasShape(const core::RigidBody *body) const {
	return Read(body, false, [](const BulletBody &r) { return r.shapes.root != nullptr; });
}

bool BulletPhysicSystem::IsJointBuilt(const core::Joint *joint) const {
	std::lock_guard<std::mutex> guard(world_lock);
	// The cast is only for the search, as the map's keys are pointers to non-const joints; the
	// joint is not changed.
	auto found = joints.find(const_cast<core::Joint *>(joint));
	return found != joints.end() && found->second.constraint != nullptr;
}

void BulletPhysicSystem::ApplyAxisLock(BulletBody &record) {
	const uint8_t lock = record.axis_lock;
	// Bits 0 to 2 lock movement along x, y and z, bits 3 to 5 rotation about them. A locked axis
	// gets the factor 0, which cancels what would move it: a lock of 2 gives (1, 0, 1) for
	// movement and (1, 1, 1) for rotation.
	auto factor = [lock](int first) {
		return btVector3((lock >> first) & 1 ? 0.f : 1.f, (lock >> (first + 1)) & 1 ? 0.f : 1.f,
		                 (lock >> (first + 2)) & 1 ? 0.f : 1.f);
	};
	record.body->setLinearFactor(factor(0));
	record.body->setAngularFactor(factor(3));
}

void BulletPhysicSystem::RefreshCollisionFilters() {
	// A layer past the table collides with nothing and no ray meets it.
	for (auto &record : bodies)
		if (btBroadphaseProxy *proxy = record->body->getBroadphaseHandle()) {
			const uint8_t layer = record->collision_layer;
			// Changed in place, so that pairs which still pass the filter keep their contacts.
			proxy->m_collisionFilterGroup = layer < layer_count ? 1 << layer : 0;
			proxy->m_collisionFilterMask = GetCollisionLayerMask(layer);
		}
	// Pairs found before stay until dropped; one pass over them all, not one per body.
	struct DropFiltered : btOverlapCallback {
		// Returning true makes the library drop the pair. Each side's group must be in the other's
		// mask: group 1 with mask 3 against group 2 with mask 2 is dropped, because the second
		// does not accept group 1.
		bool processOverlap(btBroadphasePair &pair) override {
			const btBroadphaseProxy &a = *pair.m_pProxy0, &b = *pair.m_pProxy1;
			return !((a.m_collisionFilterGroup & b.m_collisionFilterMask) &&
			         (b.m_collisionFilterGroup & a.m_collisionFilterMask));
		}
	} drop;
	// The dispatcher is passed along so that the contact data of a dropped pair is freed with it.
	world->getBroadphase()->getOverlappingPairCache()->processAllOverlappingPairs(&drop, dispatcher.get());
}

void BulletPhysicSystem::SetCollisionLayerPairStateImpl(uint16_t, uint16_t) {
	// From the script's thread, maybe while a step runs: the next step applies the table.
	layers_changed.store(true);
}

// World.

Vector3 BulletPhysicSystem::GetGravity() const {
	std::lock_guard<std::mutex> guard(world_lock);
	return FromBullet(world->getGravity());
}

void BulletPhysicSystem::SetGravityImpl(const Vector3 &gravity) {
	if (!IsFinite(gravity))
		return;
	std::lock_guard<std::mutex> guard(world_lock);
	world->setGravity(ToBullet(gravity));
	for (auto &record : bodies)
		record->body->activate(true);
}

bool BulletPhysicSystem::Raycast(const Vector3 &start, const Vector3 &direction, core::PhysicTrace &trace,
                                 uint8_t layer_mask, float distance) {
	const float length = direction.Len();
	// A finite length implies finite components, so the direction needs no test of its own. A
	// distance that is NaN is refused here, because the test below would take it for no limit.
	if (!IsFinite(start) || !std::isfinite(length) || length == 0 || std::isnan(distance))
		return false;
	std::lock_guard<std::mutex> guard(world_lock);
	float reach = distance;
	if (!(reach > 0)) {
		// No limit: far enough to leave every body behind.
		btVector3 low, high;
		world->getBroadphase()->getBroadphaseAabb(low, high);
		const btVector3 from = ToBullet(start);
		// The way to the farther corner of the box around all bodies, plus the box's diagonal,
		// plus one. From the origin, with corners at (-1, -1, -1) and (1, 1, 1), that is 1.73 +
		// 3.46 + 1, about 6.2.
		reach = std::max((high - from).length(), (low - from).length()) + (high - low).length() + 1.f;
		if (!std::isfinite(reach))
			return false;
	}
	const btVector3 from = ToBullet(start);
	// Only reach sets how far the ray goes; the length of the direction given does not count.
	const btVector3 to = from + ToBullet(direction / length) * reach;
	btCollisionWorld::ClosestRayResultCallback result(from, to);
	// All bits set, so the ray passes the mask of every body that accepts at least one layer, and
	// layer_mask alone chooses among those: bit 2 lets it meet bodies of layer 2.
	result.m_collisionFilterGroup = -1;
	result.m_collisionFilterMask = layer_mask;
	world->rayTest(from, to, result);
	// Without a hit, trace keeps what the caller had in it.
	if (!result.hasHit())
		return false;
	auto *record = static_cast<const BulletBody *>(result.m_collisionObject->getUserPointer());
	trace = core::PhysicTrace(FromBullet(result.m_hitPointWorld), FromBullet(result.m_hitNormalWorld),
	                          record ? record->component->GetNode() : nullptr);
	return true;
}

bool BulletPhysicSystem::GetBodyWorld(const core::RigidBody *body, Matrix4 &out) const {
	std::lock_guard<std::mutex> guard(world_lock);
	const BulletBody *record = Find(body);
	if (!record)
		return false;
	// This is where the simulation has the body now, which may be ahead of the matrix its node
	// shows. Without a record, out is left unchanged.
	out = FromBullet(record->body->getWorldTransform(), record->scale);
	return true;
}

// Bodies.

bool BulletPhysicSystem::GetIsSleeping(const core::RigidBody *body) const {
	return Read(body, false, [](const BulletBody &r) { return r.body->getActivationState() == ISLAND_SLEEPING; });
}
void BulletPhysicSystem::SetIsSleeping(core::RigidBody *body, const bool &value) {
	Change(body, [value](BulletBody &r) {
		// Resting and waking concern only bodies that the solver moves; the others ignore the
		// request, as CreateBody does with a pending one.
		if (!Moves(r))
			return;
		if (value)
			r.body->setActivationState(ISLAND_SLEEPING);
		else
			r.body->activate(true);
	});
}

Vector3 BulletPhysicSystem::GetAngularVelocity(const core::RigidBody *body) const {
	return Read(body, Vector3::Zero, [](const BulletBody &r) { return FromBullet(r.body->getAngularVelocity()); });
}
void BulletPhysicSystem::SetAngularVelocity(core::RigidBody *body, const Vector3 &value) {
	// Capturing value by reference is enough, as Push runs the function before it returns.
	Push(body, IsFinite(value), [&](btRigidBody &b) { b.setAngularVelocity(ToBullet(value)); });
}

Vector3 BulletPhysicSystem::GetLinearVelocity(const core::RigidBody *body) const {
	return Read(body, Vector3::Zero, [](const BulletBody &r) { return FromBullet(r.body->getLinearVelocity()); });
}
void BulletPhysicSystem::SetLinearVelocity(core::RigidBody *body, const Vector3 &value) {
	Push(body, IsFinite(value), [&](btRigidBody &b) { b.setLinearVelocity(ToBullet(value)); });
}

float BulletPhysicSystem::GetLinearDamping(const core::RigidBody *body) const {
	return Read(body, 0.f, [](const BulletBody &r) { return float(r.body->getLinearDamping()); });
}
void BulletPhysicSystem::SetLinearDamping(core::RigidBody *body, const float &value) {
	// The library sets both dampings in one call, so the other one is read and passed back
	// unchanged. It also holds each between 0 and 1: a value of 1.5 reads back as 1.
	if (std::isfinite(value))
		Change(body, [value](BulletBody &r) { r.body->setDamping(value, r.body->getAngularDamping()); });
}

float BulletPhysicSystem::GetAngularDamping(const core::RigidBody *body) const {
	return Read(body, 0.f, [](const BulletBody &r) { return float(r.body->getAngularDamping()); });
}
void BulletPhysicSystem::SetAngularDamping(core::RigidBody *body, const float &value) {
	if (std::isfinite(value))
		Change(body, [value](BulletBody &r) { r.body->setDamping(r.body->getLinearDamping(), value); });
}

float BulletPhysicSystem::GetStaticFriction(const core::RigidBody *body) const {
	return Read(body, 0.f, [](const BulletBody &r) { return r.static_friction; });
}
void BulletPhysicSystem::SetStaticFriction(core::RigidBody *body, const float &value) {
	if (std::isfinite(value))
		Change(body, [value](BulletBody &r) { r.static_friction = value; });
}

float BulletPhysicSystem::GetDynamicFriction(const core::RigidBody *body) const {
	return Read(body, 0.f, [](const BulletBody &r) { return float(r.body->getFriction()); });
}
void BulletPhysicSystem::SetDynamicFriction(core::RigidBody *body, const float &value) {
	if (std::isfinite(value))
		Change(body, [value](BulletBody &r) { r.body->setFriction(value); });
}

float BulletPhysicSystem::GetRestitution(const core::RigidBody *body) const {
	return Read(body, 0.f, [](const BulletBody &r) { return float(r.body->getRestitution()); });
}
void BulletPhysicSystem::SetRestitution(core::RigidBody *body, const float &value) {
	if (std::isfinite(value))
		Change(body, [value](BulletBody &r) { r.body->setRestitution(value); });
}

core::RigidBodyType BulletPhysicSystem::GetType(const core::RigidBody *body) const {
	return Read(body, core::RigidBodyDynamic, [](const BulletBody &r) { return r.type; });
}
void BulletPhysicSystem::SetType(core::RigidBody *body, const core::RigidBodyType &value) {
	if (IsKnownType(value))
		Change(body, [this, value](BulletBody &r) {
			// Applying the same type again would take the body out of the world and back and wake
			// it for nothing.
			if (r.type == value)
				return;
			// A triangle mesh becomes a hull on a dynamic body and back: the shape follows.
			if ((r.type == core::RigidBodyDynamic) != (value == core::RigidBodyDynamic))
				bodies_to_rebuild.push_back(r.component.get());
			// Takes effect at once with the present shape and mass; if a rebuild was queued, the
			// next Update applies the type again with the new ones. A body that stops being
			// dynamic loses its velocities here.
			ApplyType(r, value);
		});
}

uint8_t BulletPhysicSystem::GetAxisLock(const core::RigidBody *body) const {
	return Read(body, uint8_t(0), [](const BulletBody &r) { return r.axis_lock; });
}
void BulletPhysicSystem::SetAxisLock(core::RigidBody *body, const uint8_t &value) {
	Change(body, [this, value](BulletBody &r) {
		r.axis_lock = value;
		ApplyAxisLock(r);
	});
}

uint8_t BulletPhysicSystem::GetCollisionLayer(const core::RigidBody *body) const {
	return Read(body, uint8_t(0), [](const BulletBody &r) { return r.collision_layer; });
}
void BulletPhysicSystem::SetCollisionLayer(core::RigidBody *body, const uint8_t &value) {
	Change(body, [this, value](BulletBody &r) {
		r.collision_layer = value;
		// Applied with the table before the next step.
		layers_changed.store(true);
	});
}

// Actions.

void BulletPhysicSystem::ApplyLinearImpulse(core::RigidBody *body, const Vector3 &impulse) {
	// An impulse changes the velocity at once, by impulse over mass: 10 on a body of mass 2 adds
	// 5. It acts at the centre of mass and gives no spin.
	Push(body, IsFinite(impulse), [&](btRigidBody &b) { b.applyCentralImpulse(ToBullet(impulse)); });
}

void BulletPhysicSystem::ApplyLinearForce(core::RigidBody *body, const Vector3 &force) {
	// A force is gathered until the next step and cleared by the library after it, so in an update
	// of three steps it acts in the first one only. A lasting force must be applied again.
	Push(body, IsFinite(force), [&](btRigidBody &b) { b.applyCentralForce(ToBullet(force)); });
}

void BulletPhysicSystem::ApplyTorque(core::RigidBody *body, const Vector3 &torque) {
	Push(body, IsFinite(torque), [&](btRigidBody &b) { b.applyTorque(ToBullet(torque)); });
}

void BulletPhysicSystem::ApplyImpulse(core::RigidBody *body, const Vector3 &impulse, const Vector3 &position) {
	// position is a point of the world, while the library expects the arm from the centre of mass:
	// a point at (3, 0, 0) on a body centred at (1, 0, 0) gives (2, 0, 0).
	Push(body, IsFinite(impulse) && IsFinite(position),
	     [&](btRigidBody &b) { b.applyImpulse(ToBullet(impulse), ToBullet(position) - b.getCenterOfMassPosition()); });
}

void BulletPhysicSystem::ApplyForce(core::RigidBody *body, const Vector3 &force, const Vector3 &position) {
	Push(body, IsFinite(force) && IsFinite(position),
	     [&](btRigidBody &b) { b.applyForce(ToBullet(force), ToBullet(position) - b.getCenterOfMassPosition()); });
}

void BulletPhysicSystem::ResetWorld(core::RigidBody *body, const Matrix4 &matrix) {
	// One element that is not a finite number would spoil the whole placement, so the body then
	// stays where it is.
	for (float e : matrix.e)
		if (!std::isfinite(e))
			return;
	Change(body, [&](BulletBody &r) {
		const btTransform placed = ToBullet(matrix, &r.scale);
		r.body->setWorldTransform(placed);
		// Set together with the world transform, because the library takes the difference between
		// the two as movement, and this jump is not one. The velocities stay as they were.
		r.body->setInterpolationWorldTransform(placed);
		r.body->activate(true);
		// Shown at the next commit even when no step moves the body (a static one).
		core::Node *node = r.component->GetNode();
		core::Transform *t = node ? node->GetTransform() : nullptr;
		if (core::TransformSystem *transforms = t ? t->GetTransformSystem() : nullptr)
			transforms->QueueWorldMatrix(t, FromBullet(placed, r.scale));
	});
}

} // namespace vx::bullet

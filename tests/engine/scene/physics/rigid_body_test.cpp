// The rigid body's two halves: the pending record before a physic system takes it, forwarding and
// queuing once it is in one, and the hand-over between them.
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type.h"
#include "engine/reflection/type_field.h"
#include "engine/reflection/type_registry.h"
#include "engine/reflection/type_value.h"
#include "engine/scene/scene_types.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/scene/physics/physics_doubles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace vx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Members are destroyed in reverse order: body, then system, then log, so the log is still there
// while the other two go away.
class RigidBodyTest : public ::testing::Test {
protected:
	RecordedLog log;
	shared_ptr<RecordingPhysicSystem> system{new RecordingPhysicSystem};
	shared_ptr<TestRigidBody> body{new TestRigidBody};
};

TEST_F(RigidBodyTest, ANewBodyAnswersItsDefaults) {
	// Has to come before the getters. Nothing but reads stands between this check and the opposite
	// one below, so reading a value is enough to create the pending record.
	EXPECT_FALSE(body->HasPendingState());
	EXPECT_EQ(body->GetSimulationBody(), nullptr);
	EXPECT_EQ(body->GetStaticFriction(), 0.5f);
	EXPECT_EQ(body->GetDynamicFriction(), 0.5f);
	EXPECT_EQ(body->GetRestitution(), 0.5f);
	EXPECT_EQ(body->GetLinearDamping(), 0.f);
	EXPECT_EQ(body->GetAngularDamping(), 0.f);
	EXPECT_EQ(body->GetType(), core::RigidBodyDynamic);
	EXPECT_EQ(body->GetAxisLock(), 0);
	EXPECT_EQ(body->GetCollisionLayer(), 0);
	EXPECT_EQ(body->GetLinearVelocity(), Vector3::Zero);
	EXPECT_EQ(body->GetAngularVelocity(), Vector3::Zero);
	EXPECT_TRUE(body->GetIsSleeping()); // unset reads as sleeping
	EXPECT_TRUE(body->HasPendingState());
	// The record keeps unset apart from 0 and 1, although the getter has just answered true for
	// it.
	EXPECT_EQ(body->GetPendingState().is_sleeping, core::RigidBody::unset);
	EXPECT_EQ(body->GetPendingState().axis_lock, core::RigidBody::unset);
	// The test class has no reflected type of its own and reports the engine class.
	EXPECT_EQ(body->GetConcreteType(), GetTypeRegistry().GetType("vx::core::RigidBody"));
}

TEST_F(RigidBodyTest, OutsideASystemValuesGoToThePendingRecord) {
	// With the unset state of a new body, is_sleeping has three values: unset, 0 for awake and 1
	// for asleep.
	body->SetIsSleeping(false);
	EXPECT_FALSE(body->GetIsSleeping());
	EXPECT_EQ(body->GetPendingState().is_sleeping, 0);
	body->SetIsSleeping(true);
	EXPECT_EQ(body->GetPendingState().is_sleeping, 1);
	body->SetAxisLock(0x2A);
	EXPECT_EQ(body->GetAxisLock(), 0x2A);
	body->SetLinearVelocity({1, 2, 3});
	EXPECT_EQ(body->GetLinearVelocity(), Vector3(1, 2, 3));
	body->SetType(core::RigidBodyStatic);
	EXPECT_EQ(body->GetType(), core::RigidBodyStatic);
	body->SetCollisionLayer(200); // stored as given; the system decides what it means
	EXPECT_EQ(body->GetCollisionLayer(), 200);

	// Forces and impulses add up in the record instead of replacing each other: 1 + 1 gives 2 on
	// x, and 2 + 3 gives 5 on y.
	body->ApplyLinearForce({1, 0, 0});
	body->ApplyLinearForce({1, 0, 0});
	body->ApplyLinearImpulse({0, 2, 0});
	body->ApplyLinearImpulse({0, 3, 0});
	body->ApplyTorque({0, 0, 1});
	const core::RigidBody::PendingState &pending = body->GetPendingState();
	EXPECT_EQ(pending.linear_force, Vector3(2, 0, 0));
	EXPECT_EQ(pending.linear_impulse, Vector3(0, 5, 0));
	EXPECT_EQ(pending.torque, Vector3(0, 0, 1));
	EXPECT_THAT(log.Take(), IsEmpty());
}

TEST_F(RigidBodyTest, ActionsThatNeedTheSimulationWarnOutsideASystem) {
	// Called twice to show that the warning is repeated for each call and not logged once.
	body->ApplyForce({1, 0, 0}, {0, 1, 0});
	body->ApplyForce({1, 0, 0}, {0, 1, 0});
	body->ApplyImpulse({1, 0, 0}, {0, 1, 0});
	// Adds no warning: four calls, three lines in the log.
	body->ResetWorld(Matrix4::TranslationMatrix({1, 2, 3}));
	EXPECT_THAT(log.Take(),
	            ElementsAre("warn|Cannot apply non-linear force before the rigid body is in a physic system",
	                        "warn|Cannot apply non-linear force before the rigid body is in a physic system",
	                        "warn|Cannot apply non-linear impulse before the rigid body is in a physic system"));
	// The refused calls are dropped whole; their linear part is not kept as a plain force or
	// impulse either.
	const core::RigidBody::PendingState &pending = body->GetPendingState();
	EXPECT_EQ(pending.linear_force, Vector3::Zero);
	EXPECT_EQ(pending.linear_impulse, Vector3::Zero);
}

// In a system: getters answer the system at once, setters and actions wait for its commit.
TEST_F(RigidBodyTest, InASystemSettersAndActionsAreQueued) {
	// From here the body has a simulation body, the address of its entry in the system's values.
	system->AddComponent(body.get());
	ASSERT_NE(body->GetSimulationBody(), nullptr);
	// Written straight into the system, past the setters, so the getters below can have the
	// numbers from nowhere but there.
	system->values[body.get()].linear_velocity = {4, 5, 6};
	system->values[body.get()].is_sleeping = false;
	EXPECT_EQ(body->GetLinearVelocity(), Vector3(4, 5, 6));
	EXPECT_FALSE(body->GetIsSleeping());

	struct Case {
		std::function<void()> call;
		const char *recorded;
	};
	// Each row pairs one call with the exact line it must leave. Vectors have four decimals,
	// floats six, and flags, enums and small integers are whole numbers, as in "SetAxisLock 7".
	const Case cases[] = {
	    {[&] { body->SetIsSleeping(true); }, "SetIsSleeping 1"},
	    {[&] {
		     body->SetAngularVelocity({0, 1, 0});
	     },
	     "SetAngularVelocity 0.0000 1.0000 0.0000"},
	    {[&] {
		     body->SetLinearVelocity({1, 0, 0});
	     },
	     "SetLinearVelocity 1.0000 0.0000 0.0000"},
	    {[&] { body->SetLinearDamping(0.25f); }, "SetLinearDamping 0.250000"},
	    {[&] { body->SetAngularDamping(0.5f); }, "SetAngularDamping 0.500000"},
	    {[&] { body->SetStaticFriction(0.75f); }, "SetStaticFriction 0.750000"},
	    {[&] { body->SetDynamicFriction(0.125f); }, "SetDynamicFriction 0.125000"},
	    {[&] { body->SetRestitution(1.f); }, "SetRestitution 1.000000"},
	    {[&] { body->SetType(core::RigidBodyKinematic); }, "SetType 1"},
	    {[&] { body->SetAxisLock(7); }, "SetAxisLock 7"},
	    {[&] { body->SetCollisionLayer(3); }, "SetCollisionLayer 3"},
	    {[&] {
		     body->ApplyLinearForce({1, 0, 0});
	     },
	     "ApplyLinearForce 1.0000 0.0000 0.0000"},
	    {[&] {
		     body->ApplyLinearImpulse({0, 1, 0});
	     },
	     "ApplyLinearImpulse 0.0000 1.0000 0.0000"},
	    {[&] {
		     body->ApplyTorque({0, 0, 1});
	     },
	     "ApplyTorque 0.0000 0.0000 1.0000"},
	    {[&] {
		     body->ApplyForce({1, 0, 0}, {0, 2, 0});
	     },
	     "ApplyForce 1.0000 0.0000 0.0000 at 0.0000 2.0000 0.0000"},
	    {[&] {
		     body->ApplyImpulse({0, 1, 0}, {3, 0, 0});
	     },
	     "ApplyImpulse 0.0000 1.0000 0.0000 at 3.0000 0.0000 0.0000"},
	    {[&] {
		     body->ResetWorld(Matrix4::TranslationMatrix({1, 2, 3}));
	     },
	     "ResetWorld 1.0000 2.0000 3.0000"},
	};
	for (const Case &c : cases) {
		c.call();
		// Empty before the queue runs shows that the call was deferred. Since Take also clears the
		// list, the check after RunQueue sees the line of this row alone.
		EXPECT_THAT(system->Take(), IsEmpty()) << c.recorded;
		system->RunQueue();
		EXPECT_THAT(system->Take(), ElementsAre(c.recorded));
	}
	// Before the commit the old value; after it the new one.
	body->SetLinearVelocity({7, 8, 9});
	// (1, 0, 0) is left from the SetLinearVelocity row of the table; the force and impulse rows
	// after it were recorded but moved nothing.
	EXPECT_EQ(body->GetLinearVelocity(), Vector3(1, 0, 0));
	system->RunQueue();
	EXPECT_EQ(body->GetLinearVelocity(), Vector3(7, 8, 9));
	// Nothing reached the pending record, and no warning was logged.
	EXPECT_FALSE(body->HasPendingState());
	// ApplyForce and ApplyImpulse, which warn outside a system, are silent here.
	EXPECT_THAT(log.Take(), IsEmpty());
}

// A queued call keeps its body alive: a body dropped by every owner meanwhile is still valid when
// the system runs the call.
TEST_F(RigidBodyTest, QueuedCallsHoldTheirBody) {
	// Declared before the body so that the destructor still has a valid flag to write to.
	bool deleted = false;
	shared_ptr<TestRigidBody> held(new TestRigidBody(&deleted));
	system->AddComponent(held.get());
	held->SetLinearVelocity({1, 0, 0});
	held->ApplyLinearImpulse({0, 1, 0});
	held->ApplyForce({1, 0, 0}, {0, 0, 0});
	held->ResetWorld(Matrix4::Identity);
	// Drops the test's own reference. The body is in the system at this point, yet the check after
	// RunQueue finds it deleted, so it is the queued calls that keep it alive and not the system.
	held.reset();
	EXPECT_FALSE(deleted);
	system->RunQueue();
	// One line for each of the four calls queued above.
	EXPECT_EQ(system->Take().size(), 4u);
	EXPECT_TRUE(deleted);
}

TEST_F(RigidBodyTest, AReleasedBodyAnswersFromItsPendingRecordAgain) {
	// Goes to the pending record, because the body is in no system yet.
	body->SetLinearVelocity({1, 1, 1});
	system->AddComponent(body.get());
	// Differs from the pending (1, 1, 1), so each read below tells which of the two places
	// answered.
	system->values[body.get()].linear_velocity = {2, 2, 2};
	EXPECT_EQ(body->GetLinearVelocity(), Vector3(2, 2, 2));
	system->RemoveComponent(body.get());
	EXPECT_EQ(body->GetSimulationBody(), nullptr);
	// The record has survived the stay in the system, and the system's (2, 2, 2) is not copied
	// back into it.
	EXPECT_EQ(body->GetLinearVelocity(), Vector3(1, 1, 1));
	body->SetLinearVelocity({3, 3, 3});
	EXPECT_EQ(body->GetLinearVelocity(), Vector3(3, 3, 3));
	// Both setters ran while the body had no simulation body, so neither was sent to the system.
	EXPECT_THAT(system->Take(), IsEmpty());
}

// Being bound to a system is not enough: only a simulation body sends calls there.
TEST_F(RigidBodyTest, TheSimulationBodyDecidesNotTheSystemLink) {
	// Sets the link without AddComponent, the step that would also hand out a simulation body.
	body->SetSceneSystem(system.get());
	body->SetLinearVelocity({1, 0, 0});
	EXPECT_EQ(body->GetLinearVelocity(), Vector3(1, 0, 0));
	// Running the queue first makes the check below mean that nothing was queued, not merely that
	// it had not run yet.
	system->RunQueue();
	EXPECT_THAT(system->Take(), IsEmpty());
	// The link was made by hand, so it is undone by hand before the fixture destroys the body and
	// the system.
	body->SetSceneSystem(nullptr);
}

TEST(RigidBodyTypeTest, ReflectedPropertiesInOrderWithTheirDefaults) {
	// A registry of its own keeps the test independent of what others put into the global one. The
	// type lookups by name further down use this same registry.
	TypeRegistry registry;
	RegisterBasicTypes(registry);
	core::RegisterSceneTypes(registry);
	const Type *type = registry.FindType("vx::core::RigidBody");
	ASSERT_NE(type, nullptr);
	EXPECT_STREQ(type->GetBaseType(0)->GetName(), "vx::core::Component");
	std::vector<std::string> names;
	for (uint32_t i = 0; i < type->GetFieldCount(); ++i)
		names.push_back(type->GetFieldName(i));
	// Comparing whole vectors fixes the names, their number and their order at once.
	EXPECT_EQ(names,
	          (std::vector<std::string>{"IsSleeping", "StaticFriction", "DynamicFriction", "Restitution",
	                                    "LinearDamping", "AngularDamping", "CollisionLayer", "Type", "AxisLock"}));

	// A new body: every value but the restitution equals its registered default, and the unset
	// sleeping state reads as false through reflection (the getter answers true).
	shared_ptr<TestRigidBody> held(new TestRigidBody);
	TestRigidBody &body = *held;
	// The expected result is the comparison itself: true for eight of the nine names, false for
	// Restitution.
	for (const std::string &name : names)
		EXPECT_EQ(type->GetField(name.c_str())->IsDefault(&body), name != "Restitution") << name;
	// Starts as true so that the false found below must have been written by Get.
	bool sleeping = true;
	type->GetField("IsSleeping")->Get(&body, &sleeping);
	EXPECT_FALSE(sleeping);
	EXPECT_TRUE(body.GetIsSleeping());

	// A document's values arrive through the setters.
	const float friction = 0.25f;
	const uint8_t layer = 6;
	const bool asleep = true;
	// TypeValue is given the address of the local, so the type looked up must match the variable
	// behind it; for a uint8_t that is "unsigned char".
	EXPECT_TRUE(type->GetField("StaticFriction")->Set(&body, TypeValue(registry.FindType("float"), &friction)));
	EXPECT_TRUE(type->GetField("CollisionLayer")->Set(&body, TypeValue(registry.FindType("unsigned char"), &layer)));
	EXPECT_TRUE(type->GetField("IsSleeping")->Set(&body, TypeValue(registry.FindType("bool"), &asleep)));
	EXPECT_EQ(body.GetStaticFriction(), 0.25f);
	EXPECT_EQ(body.GetCollisionLayer(), 6);
	// Setting through reflection has moved the state from unset to 1, and the reflected read now
	// agrees with the getter.
	EXPECT_EQ(body.GetPendingState().is_sleeping, 1);
	type->GetField("IsSleeping")->Get(&body, &sleeping);
	EXPECT_TRUE(sleeping);
}

} // namespace
} // namespace vx::test

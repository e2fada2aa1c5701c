// The engine's side of the physic system: queued system setters, the layer table, the pair buffer
// and its queries, and the change lists, against a recording system.
#include "engine/reflection/type.h"
#include "engine/reflection/type_registry.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/physics/collision_pair.h"
#include "engine/scene/physics/physic_trace.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_types.h"
#include "tests/engine/scene/physics/physics_doubles.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Tests the engine's share of a physic system through a recording one, which logs the calls to its
// implementation as text until Take is called. System settings wait for the scene's commit,
// whereas layer changes and change notices act at once. Publish fills the next pair buffer and
// switches it, after which the queries read it. Pairs, traces and change lists own references to
// their objects, which the tests prove with weak pointers and reference counts.
class PhysicSystemTest : public ::testing::Test {
protected:
	shared_ptr<RecordingPhysicSystem> system{new RecordingPhysicSystem};
	shared_ptr<core::Node> a{new core::Node("a")}, b{new core::Node("b")}, c{new core::Node("c")};

	// Makes the pairs current, as the plug-in does outside the update step.
	void Publish(std::initializer_list<core::CollisionPair> pairs) {
		vector<core::CollisionPair> &next = system->GetNextCollisionPairs();
		// The next buffer may still hold pairs from before, and these would be published along
		// with the new ones.
		next.clear();
		for (const core::CollisionPair &pair : pairs)
			next.push_back(pair);
		system->SwitchCollisionPairs();
	}
};

TEST_F(PhysicSystemTest, ANewSystemHoldsNoPair) {
	EXPECT_EQ(system->GetCollisionPairs().size(), 0u);
	EXPECT_FALSE(system->HasCollided(a.get()));
	EXPECT_FALSE(system->HasCollided(a.get(), b.get()));
	EXPECT_FALSE(system->HasCollided(nullptr));
	vector<core::CollisionPair> out;
	// The output starts with an entry so that the query has to drop it even when it has nothing to
	// add.
	out.push_back(core::CollisionPair(a.get(), b.get()));
	system->GetCollisionPairs(a.get(), out);
	EXPECT_EQ(out.size(), 0u);
}

TEST_F(PhysicSystemTest, TheSceneFindsTheSystemByItsRegisteredType) {
	TypeRegistry registry;
	core::RegisterSceneTypes(registry);
	const Type *type = registry.FindType("vx::core::IPhysicSystem");
	ASSERT_NE(type, nullptr);
	ASSERT_EQ(type->GetBaseTypeCount(), 1u);
	EXPECT_STREQ(type->GetBaseType(0)->GetName(), "vx::core::SceneSystem");
	EXPECT_EQ(type->GetFieldCount(), 0u);

	shared_ptr<core::Scene> scene(new core::Scene);
	// Another system is added first, so the physic system cannot be found by its position.
	scene->AddSystem(new RecordingSystem("Other"));
	scene->AddSystem(system.get());
	EXPECT_EQ(scene->GetPhysicSystem(), system.get());
	// This compares against the program's shared registry, not the local one filled above, because
	// the system's own type comes from there.
	EXPECT_EQ(system->GetType(), GetTypeRegistry().GetType("vx::core::IPhysicSystem"));
}

// The setters only queue: the getters answer the old value until the system's commit ran the queue.
TEST_F(PhysicSystemTest, SystemSettersApplyInTheSystemsCommitOnly) {
	system->SetTimestep(0.5f);
	system->SetDefaultRigidBodyStateIsSleeping(true);
	system->SetDefaultRigidBodyAxisLock(9);
	system->SetGravity({0, -2, 0});
	EXPECT_EQ(system->GetTimestep(), 0.25f);
	EXPECT_FALSE(system->GetDefaultRigidBodyStateIsSleeping());
	EXPECT_EQ(system->GetDefaultRigidBodyAxisLock(), 0);
	// The implementation has not heard of the new gravity either, so both the stored values and
	// the plug-in's side wait.
	EXPECT_THAT(system->Take(), IsEmpty());

	shared_ptr<core::Scene> scene(new core::Scene);
	scene->AddSystem(system.get());
	// The system's queue is run as part of the scene's commit, which is why the system has to be
	// in a scene first.
	scene->UpdateAndCommitWaitAll();
	EXPECT_EQ(system->GetTimestep(), 0.5f);
	EXPECT_TRUE(system->GetDefaultRigidBodyStateIsSleeping());
	EXPECT_EQ(system->GetDefaultRigidBodyAxisLock(), 9);
	// Of the four settings, gravity alone shows up in the log; the others are read back through
	// their getters.
	EXPECT_THAT(system->Take(), ElementsAre("SetGravityImpl 0.0000 -2.0000 0.0000"));
}

TEST_F(PhysicSystemTest, ASystemInNoSceneNeverAppliesItsSetters) {
	system->SetTimestep(0.5f);
	system.reset(); // the queued call is released unrun
	SUCCEED();
}

TEST_F(PhysicSystemTest, TheLayerTableIsSymmetricAndEveryChangeReachesTheImplementation) {
	for (uint16_t i = 0; i < 8; ++i)
		for (uint16_t j = 0; j < 8; ++j)
			EXPECT_FALSE(system->GetCollisionLayerPairState(i, j));
	struct Case {
		uint16_t a, b;
		bool enable;
		std::vector<std::pair<uint16_t, uint16_t>> on; // every pair that reads true afterwards
	};
	// The rows build on each other because the system is kept: 3 with 3 stays on to the end, and
	// the fourth row turns off 2 with 5 in both directions.
	const Case cases[] = {
	    {3, 3, true, {{3, 3}}},                 // one bit
	    {2, 5, true, {{3, 3}, {2, 5}, {5, 2}}}, // both bits
	    {5, 2, true, {{3, 3}, {2, 5}, {5, 2}}}, // nothing changes, the implementation still hears it
	    {2, 5, false, {{3, 3}}},
	    {0, 7, true, {{3, 3}, {0, 7}, {7, 0}}},
	};
	for (const Case &c : cases) {
		system->SetCollisionLayerPairState(c.a, c.b, c.enable);
		// The layers are passed on in the caller's order even though the table is symmetric, so
		// the third row logs 5 2.
		EXPECT_THAT(system->Take(),
		            ElementsAre("SetCollisionLayerPairStateImpl " + std::to_string(c.a) + " " + std::to_string(c.b)));
		// All 64 cells are read after each change, so a bit set in the wrong place or missing from
		// the mirrored place is caught.
		for (uint16_t i = 0; i < 8; ++i)
			for (uint16_t j = 0; j < 8; ++j) {
				const bool expected = std::find(c.on.begin(), c.on.end(), std::make_pair(i, j)) != c.on.end();
				EXPECT_EQ(system->GetCollisionLayerPairState(i, j), expected)
				    << c.a << "," << c.b << ": " << i << "," << j;
			}
	}
	// The mask of a layer has bit j set when it collides with layer j. Layer 3 meets itself, which
	// gives 8, and layer 0 meets 7, which gives 128.
	EXPECT_EQ(system->GetCollisionLayerMask(3), 1 << 3);
	EXPECT_EQ(system->GetCollisionLayerMask(0), 1 << 7);
}

// Layers past the eight of the table would write past it: they change nothing, reach no
// implementation and read as false.
TEST_F(PhysicSystemTest, LayersPastTheTableChangeNothing) {
	// Either layer may be out of range on its own; one bad layer is enough to refuse the pair.
	for (const auto &[a, b] : std::vector<std::pair<uint16_t, uint16_t>>{{8, 0}, {0, 8}, {255, 255}, {65535, 3}}) {
		system->SetCollisionLayerPairState(a, b, true);
		EXPECT_FALSE(system->GetCollisionLayerPairState(a, b));
		EXPECT_FALSE(system->GetCollisionLayerPairState(b, a));
		// For the pair 0 and 8 this asks a layer that is inside the table: the refused call must
		// not have set half of the pair.
		EXPECT_EQ(system->GetCollisionLayerMask(a), 0);
	}
	EXPECT_THAT(system->Take(), IsEmpty());
	for (uint16_t i = 0; i < 8; ++i)
		EXPECT_EQ(system->GetCollisionLayerMask(i), 0) << i;
}

TEST_F(PhysicSystemTest, PairQueries) {
	core::CollisionPair ab(a.get(), b.get());
	ab.AddContact({1, 2, 3}, {0, 1, 0});
	const core::CollisionPair aa(a.get(), a.get()); // no contact: counted all the same
	Publish({ab, aa});
	EXPECT_EQ(system->GetCollisionPairs().size(), 2u);

	vector<core::CollisionPair> out;
	out.push_back(core::CollisionPair(c.get(), c.get()));
	system->GetCollisionPairs(a.get(), out); // old content dropped, the a-a pair once
	ASSERT_EQ(out.size(), 2u);
	// Results keep the order of the buffer. The query matches either side of a pair, and the pair
	// of `a` with itself is still added once.
	EXPECT_EQ(out[0].GetNodeB(), b.get());
	EXPECT_EQ(out[1].GetNodeB(), a.get());
	system->GetCollisionPairs(b.get(), out);
	ASSERT_EQ(out.size(), 1u);
	EXPECT_EQ(out[0].GetContactPosition(0), Vector3(1, 2, 3));
	system->GetCollisionPairs(c.get(), out);
	EXPECT_EQ(out.size(), 0u);

	EXPECT_TRUE(system->HasCollided(b.get()));
	EXPECT_FALSE(system->HasCollided(c.get()));
	// Either node in any pair: c never met b, b met a.
	EXPECT_TRUE(system->HasCollided(c.get(), b.get()));
	EXPECT_TRUE(system->HasCollided(b.get(), c.get()));
	// Neither argument is in a pair: `c` touched nothing, and null matches no node.
	EXPECT_FALSE(system->HasCollided(c.get(), nullptr));

	// Readers keep their buffer until the next switch.
	system->GetNextCollisionPairs().clear();
	// Clearing the next buffer leaves the current one alone, so the two published pairs are still
	// there until the switch below.
	EXPECT_EQ(system->GetCollisionPairs().size(), 2u);
	system->SwitchCollisionPairs();
	EXPECT_EQ(system->GetCollisionPairs().size(), 0u);
}

TEST(CollisionPairTest, HoldsUpToFourContactsAndAReferenceOnEachNode) {
	// Held by plain pointers so that the test owns no reference; the weak pointers then show
	// exactly when the pairs let the nodes go.
	core::Node *a = new core::Node("a");
	core::Node *b = new core::Node("b");
	weak_ptr<core::Node> watch_a(a), watch_b(b);
	{
		core::CollisionPair pair(a, b);
		// Contacts 0 to 3 are accepted. The fifth, i = 4, returns false and leaves the four stored
		// ones as they are.
		for (int i = 0; i < 5; ++i)
			EXPECT_EQ(pair.AddContact({float(i), 0, 0}, {0, float(i), 0}), i < 4) << i;
		EXPECT_EQ(pair.GetContactCount(), 4);
		EXPECT_EQ(pair.GetContactPosition(3), Vector3(3, 0, 0));
		EXPECT_EQ(pair.GetContactNormal(3), Vector3(0, 3, 0));
		// 4 is the first index past the stored contacts and 0xFFFFFFFF the largest possible; all
		// of them read as zero vectors.
		for (uint32_t past : {4u, 5u, 0xFFFFFFFFu}) {
			EXPECT_EQ(pair.GetContactPosition(past), Vector3::Zero);
			EXPECT_EQ(pair.GetContactNormal(past), Vector3::Zero);
		}
		// The copy takes its own references, so overwriting the original with an empty pair does
		// not release the nodes.
		core::CollisionPair copy = pair;
		pair = core::CollisionPair();
		EXPECT_EQ(pair.GetNodeA(), nullptr);
		EXPECT_EQ(pair.GetContactPosition(0), Vector3::Zero);
		// The copy alone keeps both nodes alive.
		EXPECT_TRUE(watch_a.lock());
		EXPECT_EQ(copy.GetNodeA(), a);
		EXPECT_EQ(copy.GetNodeB(), b);
		EXPECT_EQ(copy.GetContactNormal(2), Vector3(0, 2, 0));
	}
	EXPECT_FALSE(watch_a.lock());
	EXPECT_FALSE(watch_b.lock());
}

TEST(PhysicTraceTest, HoldsAReferenceOnItsNode) {
	const core::PhysicTrace empty;
	EXPECT_EQ(empty.GetPosition(), Vector3::Zero);
	EXPECT_EQ(empty.GetNormal(), Vector3::Zero);
	EXPECT_EQ(empty.GetNode(), nullptr);

	core::Node *node = new core::Node("hit");
	weak_ptr<core::Node> watch(node);
	// Declared outside the block so that it outlives `trace` and has to keep the node alive by
	// itself.
	core::PhysicTrace copy;
	{
		const core::PhysicTrace trace({1, 2, 3}, {0, 0, 1}, node);
		copy = trace;
	}
	ASSERT_TRUE(watch.lock());
	EXPECT_EQ(copy.GetNode(), node);
	EXPECT_EQ(copy.GetPosition(), Vector3(1, 2, 3));
	EXPECT_EQ(copy.GetNormal(), Vector3(0, 0, 1));
	// Assigning an empty trace drops the last reference, and the node goes with it.
	copy = core::PhysicTrace();
	EXPECT_FALSE(watch.lock());
}

TEST_F(PhysicSystemTest, AShapeChangeListsItsNodesBodyOnce) {
	shared_ptr<TestRigidBody> body(new TestRigidBody);
	shared_ptr<TestBoxCollision> first(new TestBoxCollision), second(new TestBoxCollision), alone(new TestBoxCollision);
	shared_ptr<TestBoxCollision> loose(new TestBoxCollision);
	a->AddComponent(first.get());
	a->AddComponent(body.get());
	a->AddComponent(second.get());
	b->AddComponent(alone.get());

	// The notices are sent directly here, without setters or a queue, so the list can be read
	// straight after them.
	system->OnCollisionChanged(first.get());
	system->OnCollisionChanged(second.get());
	system->OnCollisionChanged(first.get());
	system->OnCollisionChanged(alone.get()); // no body on its node
	system->OnCollisionChanged(loose.get()); // no node
	system->OnCollisionChanged(nullptr);
	ASSERT_EQ(system->DirtyRigidBodies().size(), 1u);
	EXPECT_EQ(system->DirtyRigidBodies()[0], body.get());

	// The list holds a reference until the plug-in lets the body go.
	weak_ptr<TestRigidBody> watch(body.get());
	// The node and then the local pointer let the body go, which leaves the list as its remaining
	// owner.
	a->RemoveComponent(body.get());
	body.reset();
	ASSERT_TRUE(watch.lock());
	{
		// Taking moves the entries and their references into `taken`, so the body lives until the
		// end of this block.
		shared_vector<core::RigidBody *> taken;
		system->TakeDirtyRigidBodies(taken);
		EXPECT_EQ(taken.size(), 1u);
		EXPECT_EQ(system->DirtyRigidBodies().size(), 0u);
	}
	EXPECT_FALSE(watch.lock());
}

TEST_F(PhysicSystemTest, AJointChangeListsTheJointOnceWithAReference) {
	shared_ptr<TestSphericalJoint> joint(new TestSphericalJoint), other(new TestSphericalJoint);
	system->OnJointChanged(joint.get());
	system->OnJointChanged(other.get());
	system->OnJointChanged(joint.get());
	system->OnJointChanged(nullptr);
	// Three notices for two joints give two entries in the order of first notice; the null one
	// adds nothing.
	ASSERT_EQ(system->DirtyJoints().size(), 2u);
	EXPECT_EQ(system->DirtyJoints()[0], joint.get());
	// A joint dropped by its node before the plug-in takes the list stays valid until then.
	EXPECT_EQ(joint->get_refcount(), 2);
	weak_ptr<TestSphericalJoint> watch(other.get());
	other.reset();
	ASSERT_TRUE(watch.lock());
	{
		shared_vector<core::Joint *> taken;
		system->TakeDirtyJoints(taken);
		EXPECT_EQ(taken.size(), 2u);
		EXPECT_EQ(system->DirtyJoints().size(), 0u);
	}
	EXPECT_FALSE(watch.lock());
	EXPECT_EQ(joint->get_refcount(), 1);
	// Taken lists start afresh.
	system->OnJointChanged(joint.get());
	// A joint is kept out only while it is on the current list, so one that was taken earlier can
	// be listed again.
	EXPECT_EQ(system->DirtyJoints().size(), 1u);
}

} // namespace
} // namespace vx::test

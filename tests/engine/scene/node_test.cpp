/*
 * Checks how a node keeps its component list, cached slots, instantiation links and flags, both on
 * its own and inside a scene. On a free node a change shows at once. In a scene, changes to
 * components and to most properties are queued, so those tests read the old value, call CommitNow
 * and then read the new one. NodeEventLog and RecordingSystem collect what the scene reports, and
 * each Take empties the log, so an expectation covers only what happened since the previous Take.
 */
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"

#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::core {
namespace {

using test::CommitNow;
using test::NodeEventLog;
using test::RecordingSystem;
using test::TestComponent;

TEST(NodeTest, NewNode) {
	shared_ptr<Node> node(new Node);
	EXPECT_EQ(node->GetName().size(), 0u);
	EXPECT_TRUE(node->GetEnabled());
	EXPECT_FALSE(node->GetIsStatic() || node->GetDoNotSerialize() || node->GetDoNotInstantiate() ||
	             node->GetUseForNavigation());
	EXPECT_EQ(node->GetUid(), 0u);
	EXPECT_EQ(node->GetScene(), nullptr);
	EXPECT_FALSE(node->IsInstantiated());
	// With no components, each slot must answer null rather than index into an empty list.
	for (int slot = 0; slot < Node::CachedSlotCount; ++slot)
		EXPECT_EQ(node->GetCachedComponent(Node::CachedSlot(slot)), nullptr);
	EXPECT_EQ(node->Hash(), node->Hash());
	EXPECT_TRUE(*node == *node);
}

// Cached slots follow their components as others are inserted and removed.
TEST(NodeTest, CachedSlotsFollowTheirComponents) {
	shared_ptr<Node> node(new Node("n"));
	Component *transform = node->AddComponent(new TestComponent("Transform"));
	EXPECT_EQ(node->GetCachedComponent(Node::TransformSlot), transform);
	// Inserting at 0 and then at 1 gives Object, Other, Transform, so the cached Transform
	// position has to move from 0 to 2 although the Transform itself was not touched.
	Component *object = node->AddComponent(new TestComponent("Object"), 0);
	Component *other = node->AddComponent(new TestComponent("Other"), 1);
	EXPECT_EQ(node->GetCachedComponent(Node::TransformSlot), transform);
	EXPECT_EQ(node->GetCachedComponent(Node::ObjectSlot), object);
	EXPECT_EQ(node->GetCachedPosition(Node::TransformSlot), 2);
	EXPECT_EQ(node->GetComponent("Other"), other);
	node->RemoveComponent(object);
	EXPECT_EQ(node->GetCachedComponent(Node::ObjectSlot), nullptr);
	EXPECT_EQ(node->GetCachedComponent(Node::TransformSlot), transform);
	// Removing the Object at position 0 leaves Other, Transform, and the cached position drops
	// from 2 to 1. A position left at 2 would point past the end of the list.
	EXPECT_EQ(node->GetCachedPosition(Node::TransformSlot), 1);
	// The last one added of an aspect wins.
	Component *second = node->AddComponent(new TestComponent("Transform"));
	EXPECT_EQ(node->GetCachedComponent(Node::TransformSlot), second);
	node->RemoveComponent(second);
	// The first Transform is still in the list, which is why HasAspect holds, but removing the
	// slot's component empties the slot without searching for an earlier one of the same aspect.
	EXPECT_EQ(node->GetCachedComponent(Node::TransformSlot), nullptr);
	EXPECT_TRUE(node->HasAspect("Transform"));
}

// The Transform is the Transform slot's component when it is a Transform, through inserts before
// it, removals and the byte limit.
TEST(NodeTest, TheTransformFollowsItsSlot) {
	shared_ptr<Node> node(new Node("n"));
	// This double answers the aspect "Transform" without being a Transform, so it takes the slot
	// while GetTransform must not hand it out under the wrong type.
	node->AddComponent(new TestComponent("Transform"));
	EXPECT_EQ(node->GetTransform(), nullptr) << "another class answering the aspect";
	auto *transform = static_cast<Transform *>(node->AddComponent(new Transform));
	EXPECT_EQ(node->GetTransform(), transform);
	node->AddComponent(new TestComponent("Filler"), 0);
	EXPECT_EQ(node->GetTransform(), transform);
	// Takes out the filler just inserted at the front, which moves the Transform from position 2
	// back to 1.
	node->RemoveComponent(node->GetComponents()[0]);
	EXPECT_EQ(node->GetTransform(), transform);
	node->RemoveComponent(transform);
	EXPECT_EQ(node->GetTransform(), nullptr);

	// The double still sits at 0, so this Transform starts at 1, and the 254 inserts at the front
	// push it to 255, the first position that cannot be cached.
	transform = static_cast<Transform *>(node->AddComponent(new Transform));
	for (int i = 0; i < 254; ++i)
		node->AddComponent(new TestComponent("Filler"), 0);
	EXPECT_EQ(node->GetTransform(), nullptr) << "pushed past the byte";
	EXPECT_EQ(node->GetComponents()[255], transform);
}

// Positions from 255 on cannot be cached: the slot says none rather than a wrong component.
TEST(NodeTest, SlotsPastTheByteAreNone) {
	shared_ptr<Node> node(new Node("n"));
	for (int i = 0; i < 254; ++i)
		node->AddComponent(new TestComponent("Filler"));
	// The fillers occupy 0 to 253, so the light lands on 254, the last position a slot can hold,
	// and the camera after it on 255.
	Component *light = node->AddComponent(new TestComponent("Light"));
	EXPECT_EQ(node->GetCachedPosition(Node::LightSlot), 254);
	Component *camera = node->AddComponent(new TestComponent("Camera"));
	EXPECT_EQ(node->GetCachedComponent(Node::CameraSlot), nullptr);
	node->AddComponent(new TestComponent("Filler"), 0); // pushes the light past the byte
	EXPECT_EQ(node->GetCachedComponent(Node::LightSlot), nullptr);
	// Looking up by aspect does not depend on the slot, so both components are still found once
	// their slots say none.
	EXPECT_EQ(node->GetComponent("Light"), light);
	EXPECT_EQ(node->GetComponent("Camera"), camera);
}

// Position 0 inserts at the front. Position 2 equals the current size and appends, and so does
// anything beyond the end or negative: -1, -7 and 3 all give a, b, c.
TEST(NodeTest, InsertionPositions) {
	const struct {
		int position;
		std::vector<std::string> order;
	} cases[] = {
	    {-1, {"a", "b", "c"}}, {0, {"c", "a", "b"}}, {2, {"a", "b", "c"}}, {3, {"a", "b", "c"}}, {-7, {"a", "b", "c"}}};
	for (const auto &c : cases) {
		shared_ptr<Node> node(new Node);
		node->AddComponent(new TestComponent("a"));
		node->AddComponent(new TestComponent("b"));
		node->AddComponent(new TestComponent("c"), c.position);
		std::vector<std::string> order;
		for (Component *component : node->GetComponents())
			order.push_back(component->GetAspect().text());
		EXPECT_EQ(order, c.order) << c.position;
	}
}

// A component that already belongs to another node or to a scene stays with its owner.
// AddComponent still returns the pointer it was given, so a non-null result does not prove that
// the component was attached.
TEST(NodeTest, ForeignAndNullComponentsChangeNothing) {
	shared_ptr<Node> a(new Node("a")), b(new Node("b"));
	shared_ptr<Scene> scene(new Scene);
	Component *taken = a->AddComponent(new TestComponent);
	shared_ptr<Component> scene_level(new TestComponent);
	scene->AddComponent(scene_level);
	EXPECT_EQ(b->AddComponent(taken), taken);
	EXPECT_EQ(b->AddComponent(scene_level), scene_level.get());
	EXPECT_EQ(b->AddComponent(nullptr), nullptr);
	// Removing a component through a node that does not own it must leave the real owner's list
	// intact.
	b->RemoveComponent(taken);
	b->RemoveComponent(nullptr);
	EXPECT_EQ(a->GetComponents().size(), 1u);
	EXPECT_EQ(b->GetComponents().size(), 0u);
	EXPECT_EQ(taken->GetNode(), a.get());
	EXPECT_EQ(scene_level->GetScene(), scene.get());
}

// Without an Instance component a node has no group of child nodes.
TEST(NodeTest, ChildNodeOperationsWithoutAGroup) {
	shared_ptr<Node> node(new Node("parent")), child(new Node("child"));
	EXPECT_EQ(node->AddNode(child), nullptr);
	EXPECT_EQ(node->GetNode(1u), nullptr);
	EXPECT_EQ(node->GetNode("child"), nullptr);
	shared_array_list<Node *> out;
	// The list starts with one entry to show that GetNodes leaves the caller's list as it was when
	// there is no group, neither clearing nor extending it.
	out.push_back(child);
	EXPECT_EQ(node->GetNodes(out), 0u);
	EXPECT_EQ(out.size(), 1u);
	node->RemoveNode(child);
	EXPECT_EQ(child->GetScene(), nullptr);
}

// Only NotReady holds a node back. Failed counts as finished, so Failed with Ready is ready, while
// a single NotReady among others is enough to make the answer false. A node without components is
// ready.
TEST(NodeTest, Readiness) {
	const struct {
		std::vector<ComponentState> states;
		bool ready;
	} cases[] = {{{}, true}, {{NotReady}, false}, {{Failed, Ready}, true}, {{Ready, NotReady, Failed}, false}};
	for (const auto &c : cases) {
		shared_ptr<Node> node(new Node);
		for (ComponentState state : c.states)
			node->AddComponent(new TestComponent("T", state));
		EXPECT_EQ(node->IsReady(), c.ready);
	}
}

// A node is instantiated by a node or by a scene, not both: setting one link clears the other, in
// either direction.
TEST(NodeTest, InstantiationLinksExcludeEachOther) {
	shared_ptr<Node> node(new Node), by(new Node);
	shared_ptr<Scene> scene(new Scene);
	node->SetInstantiatedBy(by.get());
	EXPECT_EQ(node->GetInstantiatedByNode(), by.get());
	EXPECT_TRUE(node->IsInstantiated());
	node->SetInstantiatedBy(scene.get());
	EXPECT_EQ(node->GetInstantiatedByNode(), nullptr);
	EXPECT_EQ(node->GetInstantiatedByScene(), scene.get());
	node->SetInstantiatedBy(by.get());
	EXPECT_EQ(node->GetInstantiatedByScene(), nullptr);
	// The cast picks the node overload, since a bare nullptr would fit the scene overload equally
	// well. A null link also ends the instantiated state.
	node->SetInstantiatedBy(static_cast<Node *>(nullptr));
	EXPECT_FALSE(node->IsInstantiated());
}

// The links are weak: an instantiating node or scene that goes reads as null (the node still
// counts as instantiated), and two nodes linked to each other are both freed (the leak check of
// the sanitizer build sees to it).
TEST(NodeTest, InstantiationLinksHoldNothing) {
	shared_ptr<Node> node(new Node);
	{
		shared_ptr<Node> by(new Node);
		node->SetInstantiatedBy(by.get());
		// A count of 1 means the local pointer is the sole owner and the link added no reference.
		EXPECT_EQ(by->get_refcount(), 1);
	}
	EXPECT_EQ(node->GetInstantiatedByNode(), nullptr);
	EXPECT_TRUE(node->IsInstantiated());
	{
		shared_ptr<Scene> by(new Scene);
		node->SetInstantiatedBy(by.get());
		EXPECT_EQ(by->get_refcount(), 1);
	}
	EXPECT_EQ(node->GetInstantiatedByScene(), nullptr);
	shared_ptr<Node> other(new Node);
	node->SetInstantiatedBy(other.get());
	other->SetInstantiatedBy(node.get());
	EXPECT_EQ(node->get_refcount(), 1);
}

// Outside a scene setters apply at once; inside they wait for the commit.
TEST(NodeTest, SettersWaitForTheCommitInsideAScene) {
	shared_ptr<Scene> scene(new Scene);
	NodeEventLog events(*scene);
	shared_ptr<Node> node(new Node("old"));
	node->SetName("free");
	node->SetIsStatic(true);
	EXPECT_EQ(node->GetName(), "free");
	EXPECT_TRUE(node->GetIsStatic());
	scene->AddNode(node);
	CommitNow(*scene);
	// Drops the events caused by adding the node, so that the last check sees only those of the
	// setters.
	events.Take();

	node->SetName("new");
	node->SetIsStatic(false);
	node->SetDoNotSerialize(true);
	node->SetDoNotInstantiate(true);
	node->SetUseForNavigation(true);
	node->SetUid(77); // always at once
	EXPECT_EQ(node->GetUid(), 77u);
	EXPECT_EQ(node->GetName(), "free");
	EXPECT_TRUE(node->GetIsStatic());
	EXPECT_FALSE(node->GetDoNotSerialize() || node->GetDoNotInstantiate() || node->GetUseForNavigation());
	CommitNow(*scene);
	EXPECT_EQ(node->GetName(), "new");
	EXPECT_FALSE(node->GetIsStatic());
	EXPECT_TRUE(node->GetDoNotSerialize() && node->GetDoNotInstantiate() && node->GetUseForNavigation());
	// Five queued setters are applied by one commit, yet only one event is logged, and it already
	// carries the new name.
	EXPECT_EQ(events.Take(), (std::vector<std::string>{"3 new"}));
}

// Ownership and membership change at different times: the component knows its node right after
// AddComponent, but lookup by aspect and the system see it only after the commit.
TEST(NodeTest, ComponentsOfANodeInASceneJoinAtTheCommit) {
	shared_ptr<Scene> scene(new Scene);
	auto *system = new RecordingSystem;
	scene->AddSystem(system);
	shared_ptr<Node> node(new Node("n"));
	scene->AddNode(node);
	CommitNow(*scene);
	Component *component = node->AddComponent(new TestComponent("T"));
	EXPECT_EQ(component->GetNode(), node.get());
	EXPECT_EQ(node->GetComponent("T"), nullptr);
	CommitNow(*scene);
	EXPECT_EQ(node->GetComponent("T"), component);
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Add T"}));

	// Disabling the node detaches its components; enabling attaches the enabled ones.
	Component *disabled = node->AddComponent(new TestComponent("D"));
	// Disabled before the commit that brings it in. The Take after that commit clears the log, so
	// the next checks start empty.
	disabled->SetEnabled(false);
	CommitNow(*scene);
	system->Take();
	node->SetEnabled(false);
	CommitNow(*scene);
	EXPECT_FALSE(node->GetEnabled());
	// Disabling the node reports a removal for D too, although D was itself disabled, whereas
	// enabling the node again adds only T. Removals and additions are therefore not symmetrical.
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Remove T", "Remove D"}));
	node->SetEnabled(true);
	CommitNow(*scene);
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Add T"}));

	node->RemoveComponent(component);
	// A queued removal leaves the component findable until the commit, so code running in between
	// can still reach it.
	EXPECT_EQ(node->GetComponent("T"), component);
	CommitNow(*scene);
	EXPECT_EQ(node->GetComponent("T"), nullptr);
	EXPECT_EQ(system->Take(), (std::vector<std::string>{"Remove T"}));
}

} // namespace
} // namespace vx::core

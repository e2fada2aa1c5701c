// The group of an instance's nodes: one reference per entry, lookups by uid and by name under a
// parent, removal of every entry of a node.
#include "engine/scene/documents/group.h"

#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"

#include <gtest/gtest.h>

namespace vx::core {
namespace {

TEST(GroupTest, ANewGroupFindsNothing) {
	shared_ptr<Group> group(new Group);
	EXPECT_EQ(group->GetNode(0u), nullptr);
	EXPECT_EQ(group->GetNode("any"), nullptr);
	EXPECT_EQ(group->GetNode(""), nullptr);
	EXPECT_EQ(group->GetNodes().size(), 0u);
	// Has no expectation of its own: the call only has to return on an empty group given null.
	group->RemoveNode(nullptr);
}

TEST(GroupTest, AddingAnswersTheNodeAndHoldsIt) {
	shared_ptr<Group> group(new Group);
	// Held by a raw pointer on purpose, so the count of 1 below can come only from the group's
	// entry; the node must not be used after the group is gone.
	Node *node = new Node("kept");
	EXPECT_EQ(group->AddNode(node), node);
	EXPECT_EQ(node->get_refcount(), 1) << "the group's reference";
	EXPECT_EQ(group->AddNode(nullptr), nullptr);
	EXPECT_EQ(group->GetNodes().size(), 1u) << "null is not listed";
	EXPECT_EQ(group->GetNode("kept"), node);
}

TEST(GroupTest, LookupsTakeTheFirstMatch) {
	shared_ptr<Node> p(new Node("P")), first(new Node("same")), second(new Node("same")), loose(new Node("same"));
	first->AddComponent(new Transform);
	second->AddComponent(new Transform);
	second->GetTransform()->SetParent(p.get());
	first->SetUid(7);
	second->SetUid(7);
	shared_ptr<Group> group(new Group);
	// The list order decides the lookups below: loose has no Transform, first has one without a
	// parent, and second hangs under P.
	for (Node *node : {loose.get(), first.get(), second.get()})
		group->AddNode(node);
	struct Case {
		const char *name;
		Node *parent;
		Node *expected;
	} cases[] = {
	    {"same", nullptr, loose.get()}, {"same", p.get(), second.get()}, {"same", first.get(), nullptr},
	    {"Same", nullptr, nullptr},     {"sam", nullptr, nullptr},       {nullptr, nullptr, nullptr},
	};
	// With P as parent the search passes over loose and first, which share the name, and answers
	// second; with first as parent no entry fits, so it answers null.
	for (const Case &c : cases)
		EXPECT_EQ(group->GetNode(c.name, c.parent), c.expected) << (c.name ? c.name : "null");
	EXPECT_EQ(group->GetNode(7u), first.get());
	EXPECT_EQ(group->GetNode(8u), nullptr);
	// A parent that is gone designates nothing any more.
	Node *gone = p.get();
	// P was not added to the group, so gone dangles from here on and serves only as an address to
	// look up.
	p.reset();
	EXPECT_EQ(group->GetNode("same", gone), nullptr);
}

TEST(GroupTest, RemovalTakesEveryEntryAndKeepsTheOrder) {
	shared_ptr<Node> a(new Node("a")), b(new Node("b")), c(new Node("c"));
	shared_ptr<Group> group(new Group);
	for (Node *node : {a.get(), b.get(), a.get(), c.get()})
		group->AddNode(node);
	// One reference from the local pointer and one for each of the two entries make 3; a single
	// removal must bring it back to 1.
	EXPECT_EQ(a->get_refcount(), 3);
	group->RemoveNode(a.get());
	EXPECT_EQ(a->get_refcount(), 1);
	ASSERT_EQ(group->GetNodes().size(), 2u);
	EXPECT_EQ(group->GetNodes()[0], b.get());
	EXPECT_EQ(group->GetNodes()[1], c.get());
	// The node is no longer listed, so the two remaining entries must stay.
	group->RemoveNode(a.get());
	EXPECT_EQ(group->GetNodes().size(), 2u);
	group.reset();
	EXPECT_EQ(b->get_refcount(), 1) << "released with the group";
}

} // namespace
} // namespace vx::core

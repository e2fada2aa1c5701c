/*
 * Exercises the linked lists in their three forms: holding plain values, owning what their
 * pointers point to, and holding references to shared objects. Link pointers, a count of
 * destructor runs and reference counts serve as evidence of what a list links, deletes or
 * releases.
 */
#include "engine/foundation/list.h"

#include "engine/foundation/string.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Counted : vx::shared_object {};

// A document-like tree: each node owns its children.
struct TreeNode {
	static inline int deleted = 0;
	vx::auto_list<TreeNode *> children;
	~TreeNode() { ++deleted; }
	TreeNode *add() { return children.push_back(new TreeNode)->value; }
};

TEST(List, PushBackLinksBothWays) {
	vx::list<vx::string> list;
	EXPECT_EQ(list.first(), nullptr);
	for (const char *t : {"one", "two", "three"})
		list.push_back(t);
	ASSERT_EQ(list.count(), 3);
	EXPECT_EQ(list.first()->prev, nullptr);
	EXPECT_EQ(list.last()->next, nullptr);
	EXPECT_EQ(list.last()->value, "three");
	EXPECT_EQ(list.last()->prev->value, "two");
	EXPECT_EQ(list.first()->next->next, list.last());
	std::vector<const char *> seen;
	vx::list<vx::string> copy = list;
	for (const vx::string &s : copy)
		seen.push_back(s.c_str());
	ASSERT_EQ(seen.size(), 3u);
	EXPECT_STREQ(seen[1], "two");
	list.clear();
	EXPECT_EQ(list.count(), 0);
	EXPECT_EQ(list.first(), nullptr);
	EXPECT_EQ(list.last(), nullptr);
	EXPECT_EQ(copy.count(), 3);
}

TEST(List, ClearingAnOwningTreeDeletesEveryLevel) {
	TreeNode::deleted = 0;
	{
		vx::auto_list<TreeNode *> roots;
		TreeNode *root = roots.push_back(new TreeNode)->value;
		TreeNode *child = root->add();
		root->add();
		// Puts a node on the third level and another on the fourth. With the root and its two
		// children that makes 1 + 2 + 1 + 1 = 5 deletions; the null entry adds none.
		child->add()->add();
		roots.push_back(nullptr);
		roots.clear();
		EXPECT_EQ(TreeNode::deleted, 5);
		EXPECT_EQ(roots.count(), 0);
	}
	EXPECT_EQ(TreeNode::deleted, 5);
}

TEST(SharedList, NodesHoldOneReferenceEach) {
	Counted *object = new Counted;
	object->add_ref();
	{
		vx::shared_list<Counted *> list;
		list.push_back(object);
		list.push_back(object);
		vx::shared_list<Counted *> copy = list;
		// The test's own reference, two from the list and two from the copy.
		EXPECT_EQ(object->get_refcount(), 5);
		list.clear();
		EXPECT_EQ(object->get_refcount(), 3);
	}
	// The copy released its two when the scope ended.
	EXPECT_EQ(object->get_refcount(), 1);
	object->remove_ref();
}

} // namespace

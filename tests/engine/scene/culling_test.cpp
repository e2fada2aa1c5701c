// The two culling structures of the renderable system and the member list they share: order,
// references, the slices of the dynamic culling with and without task workers, and the static
// tree's splits, leaves and walk.
#include "engine/scene/rendering/octree_renderable.h"
#include "engine/scene/rendering/renderable_members.h"
#include "engine/scene/rendering/simple_culling_system.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/scene/culling_doubles.h"
#include "tests/engine/scene/scene_doubles.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace vx::core {
namespace {

using test::BoxRenderable;
using test::BoxVolume;
using test::Gathered;
using test::UnitAt;

std::vector<shared_ptr<BoxRenderable>> Boxes(uint32_t count, MinMax (*place)(uint32_t)) {
	std::vector<shared_ptr<BoxRenderable>> boxes;
	for (uint32_t i = 0; i < count; ++i)
		boxes.emplace_back(new BoxRenderable(i, place(i)));
	return boxes;
}

std::vector<uint32_t> Ids(std::initializer_list<uint32_t> ids) { return ids; }
std::vector<uint32_t> Range(uint32_t first, uint32_t end) {
	std::vector<uint32_t> ids(end - first);
	std::iota(ids.begin(), ids.end(), first);
	return ids;
}

std::vector<render::IRenderable *> Live(const RenderableMembers &members) {
	std::vector<render::IRenderable *> live;
	for (const RenderableMembers::Entry &entry : members.GetEntries())
		if (entry.renderable)
			live.push_back(entry.renderable);
	return live;
}

bool IsZeroBox(const MinMax &box) {
	return box.mn.x == 0 && box.mn.y == 0 && box.mn.z == 0 && box.mx.x == 0 && box.mx.y == 0 && box.mx.z == 0;
}

// Entries keep insertion order and one reference each; removing a renderable drops all of its
// entries, also after the holes were closed, and gives its references back.
TEST(RenderableMembersTest, OrderReferencesAndRemoval) {
	shared_ptr<BoxRenderable> a(new BoxRenderable(1, UnitAt(0, 0, 0))), b(new BoxRenderable(2, UnitAt(0, 0, 0))),
	    c(new BoxRenderable(3, UnitAt(0, 0, 0)));
	shared_ptr<test::TestComponent> component(new test::TestComponent);
	{
		RenderableMembers members;
		members.Add(nullptr);
		EXPECT_EQ(members.GetCount(), 0u);
		members.Add(a.get(), component.get());
		members.Add(b.get());
		members.Add(a.get());
		members.Add(c.get());
		members.Add(a.get());
		EXPECT_EQ(a->get_refcount(), 4);
		EXPECT_EQ(component->get_refcount(), 2);
		EXPECT_EQ(Live(members), (std::vector<render::IRenderable *>{a.get(), b.get(), a.get(), c.get(), a.get()}));

		EXPECT_TRUE(members.Remove(b.get()));
		EXPECT_FALSE(members.Remove(b.get()));
		EXPECT_EQ(b->get_refcount(), 1);
		members.Compact();
		EXPECT_FALSE(members.HasHoles());
		EXPECT_EQ(Live(members), (std::vector<render::IRenderable *>{a.get(), a.get(), c.get(), a.get()}));
		members.Add(b.get());
		EXPECT_TRUE(members.Remove(a.get()));
		EXPECT_EQ(a->get_refcount(), 1);
		EXPECT_EQ(component->get_refcount(), 1);
		EXPECT_EQ(members.GetCount(), 2u);
		EXPECT_EQ(Live(members), (std::vector<render::IRenderable *>{c.get(), b.get()}));
		EXPECT_FALSE(members.HasHoles()) << "a list more than half holes closes them at once";
		members.Add(a.get());
	}
	for (const BoxRenderable *renderable : {a.get(), b.get(), c.get()})
		EXPECT_EQ(renderable->get_refcount(), 1) << "the list's end gives every reference back";
}

// Many members removed one by one, from the front and from the back, leave an empty list.
TEST(RenderableMembersTest, EmptiedOneByOneFromEitherEnd) {
	std::vector<shared_ptr<BoxRenderable>> boxes = Boxes(20000, [](uint32_t i) { return UnitAt(float(i), 0, 0); });
	for (bool from_front : {true, false}) {
		RenderableMembers members;
		for (const auto &box : boxes)
			members.Add(box.get());
		for (size_t i = 0; i < boxes.size(); ++i)
			EXPECT_TRUE(members.Remove(boxes[from_front ? i : boxes.size() - 1 - i].get()));
		EXPECT_EQ(members.GetCount(), 0u);
		EXPECT_TRUE(members.GetEntries().empty());
	}
	EXPECT_EQ(boxes[0]->get_refcount(), 1);
}

class SimpleCulling : public ::testing::TestWithParam<int> {
protected:
	void SetUp() override {
		if (GetParam() > 0) {
			SetTaskSystem(&tasks);
			tasks.CreateWorkers(GetParam());
		}
	}
	void TearDown() override {
		if (GetParam() > 0) {
			tasks.DeleteWorkers();
			SetTaskSystem(nullptr);
		}
	}
	task_system tasks;
};

// 1025 members make slices of 512, 512 and 1: the members in view around each slice's edges are
// gathered in member order, each tested once, whether the slices run inline or on workers.
TEST_P(SimpleCulling, SlicesGatherTheVisibleMembersInOrder) {
	// Member i sits at x = i; the volume sees x from 510.5 to 513.5 and from 1022.5 to 1025.
	std::vector<shared_ptr<BoxRenderable>> boxes = Boxes(1025, [](uint32_t i) { return UnitAt(float(i), 0, 0); });
	shared_ptr<SimpleCullingSystem> culling(new SimpleCullingSystem);
	for (const auto &box : boxes)
		culling->Add(box.get());
	EXPECT_EQ(culling->GetCount(), 1025u);
	const FrustumPlanes left = BoxVolume(Vector3(510.5f, -1, -1), Vector3(513.5f, 2, 2));
	EXPECT_EQ(Gathered(*culling, left), Ids({510, 511, 512, 513}));
	const FrustumPlanes right = BoxVolume(Vector3(1022.5f, -1, -1), Vector3(1025, 2, 2));
	EXPECT_EQ(Gathered(*culling, right, render::IRenderable::ContextShadow), Ids({1022, 1023, 1024}));
	EXPECT_EQ(boxes[1024]->last_context, render::IRenderable::ContextShadow);
	for (const auto &box : boxes)
		ASSERT_EQ(box->tests.load(), 2u) << box->id;

	// Removed members are neither tested nor gathered, and their references are given back.
	culling->Remove(boxes[511].get());
	culling->Remove(boxes[1024].get());
	EXPECT_EQ(boxes[511]->get_refcount(), 1);
	EXPECT_EQ(culling->GetCount(), 1023u);
	EXPECT_EQ(Gathered(*culling, left), Ids({510, 512, 513}));
	EXPECT_EQ(Gathered(*culling, right), Ids({1022, 1023}));
	EXPECT_EQ(boxes[511]->tests.load(), 2u);
}

// The structure is always visible itself; its box is the union of its members' boxes, the zero
// box when it has none, and an empty one gathers nothing.
TEST_P(SimpleCulling, BoundsAndVisibility) {
	shared_ptr<SimpleCullingSystem> culling(new SimpleCullingSystem);
	const FrustumPlanes nowhere = BoxVolume(Vector3(100, 100, 100), Vector3(101, 101, 101));
	EXPECT_TRUE(culling->IsVisible(nowhere));
	EXPECT_TRUE(culling->IsVisible(FrustumPlanes()));
	EXPECT_TRUE(IsZeroBox(culling->GetMinMax()));
	EXPECT_TRUE(Gathered(*culling, nowhere).empty());
	shared_ptr<BoxRenderable> a(new BoxRenderable(0, UnitAt(2, 3, 4))), b(new BoxRenderable(1, UnitAt(-5, 7, 1)));
	culling->Add(a.get());
	culling->Add(b.get());
	const MinMax all = culling->GetMinMax();
	EXPECT_EQ(all.mn, Vector3(-5, 3, 1));
	EXPECT_EQ(all.mx, Vector3(3, 8, 5));
	EXPECT_TRUE(Gathered(*culling, nowhere).empty());
}

INSTANTIATE_TEST_SUITE_P(Workers, SimpleCulling, ::testing::Values(0, 4),
                         [](const ::testing::TestParamInfo<int> &info) {
	                         return info.param ? "FourWorkers" : "Inline";
                         });

// The volume of everything: the tree's walk sees it all Inside.
const FrustumPlanes kEverywhere = BoxVolume(Vector3(-1000, -1000, -1000), Vector3(1000, 1000, 1000));
const FrustumPlanes kNowhere = BoxVolume(Vector3(5000, 5000, 5000), Vector3(5001, 5001, 5001));

shared_ptr<OctreeRenderable> TreeOf(const std::vector<shared_ptr<BoxRenderable>> &boxes) {
	shared_ptr<OctreeRenderable> tree(new OctreeRenderable);
	for (const auto &box : boxes)
		tree->Add(box.get());
	return tree;
}

// Up to four members make a leaf root, drawn whole wherever the volume is; an empty tree has no
// root, a zero box and draws nothing.
TEST(OctreeTest, FourOrFewerMembersAreALeafDrawnWithoutATest) {
	shared_ptr<OctreeRenderable> empty(new OctreeRenderable);
	EXPECT_TRUE(empty->IsDirty());
	EXPECT_TRUE(IsZeroBox(empty->GetMinMax()));
	EXPECT_TRUE(Gathered(*empty, kEverywhere).empty());
	EXPECT_FALSE(empty->IsDirty());
	EXPECT_TRUE(empty->GetNodes().empty());
	EXPECT_TRUE(empty->IsVisible(kNowhere));

	for (uint32_t count = 1; count <= 4; ++count) {
		const auto boxes = Boxes(count, [](uint32_t i) { return UnitAt(float(i * 10), 0, 0); });
		shared_ptr<OctreeRenderable> tree = TreeOf(boxes);
		EXPECT_TRUE(IsZeroBox(tree->GetMinMax())) << "no build for the box";
		EXPECT_EQ(Gathered(*tree, kNowhere), Range(0, count));
		ASSERT_EQ(tree->GetNodes().size(), 1u) << count;
		EXPECT_TRUE(tree->GetNodes()[0].IsLeaf());
		EXPECT_EQ(tree->GetMinMax().mx.x, float((count - 1) * 10 + 1));
	}
}

struct SplitCase {
	const char *name;
	std::vector<MinMax> boxes;
	// The items of the root's left child, or empty for a leaf root.
	std::vector<uint32_t> left;
};

// The split axis is the longest extent (ties end on Z); items longer than half of it go left,
// else the centres below the middle do; a split that separates nothing makes one leaf.
TEST(OctreeTest, SplitAxisAndSides) {
	const std::vector<SplitCase> cases = {
	    // Equal X and Y extents, no Z extent: Z, every centre at the middle, one leaf of five.
	    {"square", {UnitAt(0, 0, 0), UnitAt(9, 0, 0), UnitAt(0, 9, 0), UnitAt(9, 9, 0), UnitAt(4.5f, 4.5f, 0)}, {}},
	    // X longest: centres below 10.5 go left.
	    {"along x", {UnitAt(0, 0, 0), UnitAt(20, 0, 0), UnitAt(1, 0, 0), UnitAt(19, 0, 0), UnitAt(2, 0, 0)}, {0, 2, 4}},
	    // Y longest.
	    {"along y", {UnitAt(0, 20, 0), UnitAt(0, 0, 0), UnitAt(0, 19, 0), UnitAt(0, 1, 0), UnitAt(0, 2, 0)}, {1, 3, 4}},
	    // X and Z tie above Y: Z.
	    {"x and z tie",
	     {UnitAt(0, 0, 0), UnitAt(20, 0, 20), UnitAt(0, 0, 19), UnitAt(20, 0, 1), UnitAt(0, 0, 2)},
	     {0, 3, 4}},
	    // One item longer than half the extent goes left alone.
	    {"long item",
	     {UnitAt(0, 0, 0), MinMax(Vector3(0, 0, 0), Vector3(30, 1, 1)), UnitAt(5, 0, 0), UnitAt(10, 0, 0),
	      UnitAt(29, 0, 0)},
	     {1}},
	    // Every item longer than half: nothing separates them.
	    {"all long",
	     {MinMax(Vector3(0, 0, 0), Vector3(30, 1, 1)), MinMax(Vector3(1, 0, 0), Vector3(30, 1, 1)),
	      MinMax(Vector3(0, 0, 0), Vector3(29, 1, 1)), MinMax(Vector3(2, 0, 0), Vector3(30, 1, 1)),
	      MinMax(Vector3(0, 0, 0), Vector3(28, 1, 1))},
	     {}},
	};
	for (const SplitCase &c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<shared_ptr<BoxRenderable>> boxes;
		for (const MinMax &box : c.boxes)
			boxes.emplace_back(new BoxRenderable(uint32_t(boxes.size()), box));
		shared_ptr<OctreeRenderable> tree = TreeOf(boxes);
		tree->Rebuild();
		const std::vector<OctreeRenderable::TreeNode> &nodes = tree->GetNodes();
		ASSERT_FALSE(nodes.empty());
		if (c.left.empty()) {
			EXPECT_TRUE(nodes[0].IsLeaf());
			EXPECT_EQ(nodes[0].count, uint32_t(boxes.size()));
			continue;
		}
		ASSERT_FALSE(nodes[0].IsLeaf());
		const OctreeRenderable::TreeNode &left = nodes[nodes[0].left];
		std::vector<uint32_t> ids;
		for (uint32_t i = 0; i < left.count; ++i)
			ids.push_back(static_cast<BoxRenderable *>(tree->GetItemOrder()[left.first + i]->renderable)->id);
		EXPECT_EQ(ids, c.left);
		// Inner boxes are the union of their children's.
		const MinMax &l = nodes[nodes[0].left].bounds, &r = nodes[nodes[0].right].bounds;
		EXPECT_EQ(nodes[0].bounds.mn.x, std::min(l.mn.x, r.mn.x));
		EXPECT_EQ(nodes[0].bounds.mx.z, std::max(l.mx.z, r.mx.z));
	}
}

// Sixteen boxes along X make two inner nodes of two leaves each. A volume over the first boxes
// gets the whole first half (its leaves are not tested), skips the outside inner node, and a
// volume that holds everything gathers it all in order.
TEST(OctreeTest, TheWalkTestsInnerNodesOnly) {
	const auto boxes = Boxes(16, [](uint32_t i) { return UnitAt(float(i * 2), 0, 0); });
	shared_ptr<OctreeRenderable> tree = TreeOf(boxes);
	EXPECT_EQ(Gathered(*tree, BoxVolume(Vector3(-1, -1, -1), Vector3(3, 2, 2))), Range(0, 8));
	EXPECT_EQ(tree->GetNodes().size(), 7u);
	EXPECT_EQ(Gathered(*tree, kEverywhere), Range(0, 16));
	EXPECT_TRUE(Gathered(*tree, kNowhere).empty());
	// The second half's leaves come whole: the volume meets only the last of them.
	EXPECT_EQ(Gathered(*tree, BoxVolume(Vector3(29.5f, -1, -1), Vector3(40, 2, 2))), Range(8, 16));
	for (const auto &box : boxes)
		EXPECT_EQ(box->tests.load(), 0u) << "members are never asked";
	EXPECT_TRUE(tree->IsVisible(kNowhere));
}

// A removal marks the tree; the next gathering's tree holds exactly the members left, and the
// removed member's reference stays with the old items until then.
TEST(OctreeTest, RemovalRebuildsWithTheMembersLeft) {
	const auto boxes = Boxes(9, [](uint32_t i) { return UnitAt(float(i * 2), 0, 0); });
	shared_ptr<OctreeRenderable> tree = TreeOf(boxes);
	EXPECT_EQ(Gathered(*tree, kEverywhere), Range(0, 9));
	EXPECT_EQ(boxes[4]->get_refcount(), 3);
	tree->Remove(boxes[4].get());
	EXPECT_TRUE(tree->IsDirty());
	EXPECT_EQ(tree->GetCount(), 8u);
	EXPECT_EQ(boxes[4]->get_refcount(), 2);
	EXPECT_EQ(Gathered(*tree, kEverywhere), Ids({0, 1, 2, 3, 5, 6, 7, 8}));
	EXPECT_EQ(boxes[4]->get_refcount(), 1);
	EXPECT_EQ(tree->GetItems().size(), 8u);
	// Bounds are those of the build: a member that moved since is drawn where it was.
	boxes[0]->box = UnitAt(500, 0, 0);
	EXPECT_EQ(Gathered(*tree, BoxVolume(Vector3(499, -1, -1), Vector3(502, 2, 2))), Ids({}));
	EXPECT_EQ(tree->GetMinMax().mx.x, 17.f);
}

// A member measured while its component was loading is measured again once the component is
// ready: until then the tree stays, afterwards it is rebuilt with the new box.
TEST(OctreeTest, AMemberThatWasLoadingIsMeasuredAgainWhenReady) {
	auto boxes = Boxes(8, [](uint32_t i) { return UnitAt(float(i * 2), 0, 0); });
	shared_ptr<test::TestComponent> loading(new test::TestComponent("Object", NotReady));
	shared_ptr<OctreeRenderable> tree(new OctreeRenderable);
	for (const auto &box : boxes)
		tree->Add(box.get(), box->id == 7 ? static_cast<Component *>(loading.get()) : nullptr);
	// Loading, the last member has a zero box near the others.
	boxes[7]->box = MinMax();
	const FrustumPlanes far_right = BoxVolume(Vector3(99, -1, -1), Vector3(102, 2, 2));
	EXPECT_TRUE(Gathered(*tree, far_right).empty());
	boxes[7]->box = UnitAt(100, 0, 0);
	tree->RefreshPending();
	EXPECT_FALSE(tree->IsDirty());
	loading->state = Failed;
	tree->RefreshPending();
	EXPECT_TRUE(tree->IsDirty());
	// Now alone on the right of the root: a leaf of its own.
	EXPECT_EQ(Gathered(*tree, far_right), Ids({7}));
	tree->RefreshPending();
	EXPECT_FALSE(tree->IsDirty()) << "measured when ready: no longer pending";
	tree.reset();
	EXPECT_EQ(loading->get_refcount(), 1);
}

} // namespace
} // namespace vx::core

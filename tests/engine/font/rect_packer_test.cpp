/*
 * Checks how a packer cuts an area into cells, both through the rectangles that Pack returns and
 * through the tree of splits it leaves behind. Rectangles include both edges, so a request of 20
 * by 30 covers 21 by 31 pixels and its right neighbour starts at x 21. Each test sets the area
 * with Reset before its first Pack. Nodes copies the tree into comparable records, to be held
 * against an expected list or an earlier state.
 */
#include "engine/font/rect_packer.h"

#include "tests/engine/font/expect_rect.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx {
namespace {

using test::ExpectRect;

using Packer = RectPacker<int>;
constexpr uint32_t kNone = Packer::kNone;

// In the trees expected here, axis 0 cuts at a y and axis 1 at an x. child_a leads to the part up
// to and including position, child_b to the part after it. An occupied node is a leaf that holds a
// placed cell.
struct Node {
	int position;
	uint32_t axis, occupied, child_a, child_b;
	bool operator==(const Node &) const = default;
};

std::vector<Node> Nodes(const Packer &packer) {
	std::vector<Node> nodes;
	for (const Packer::Split &s : packer.splits)
		nodes.push_back({s.position, s.axis, s.occupied, s.child_a, s.child_b});
	return nodes;
}

TEST(RectPacker, StartsEmptyAndResetEmptiesTheTree) {
	Packer packer;
	ExpectRect(packer.rect, 0, 0, 0, 0);
	EXPECT_TRUE(packer.splits.empty());
	EXPECT_EQ(packer.splits.capacity(), 32u);
	packer.Reset(iRect(0, 0, 100, 100));
	iRect out;
	ASSERT_TRUE(packer.Pack({5, 5}, out));
	packer.Reset(iRect(0, 0, 50, 60));
	ExpectRect(packer.rect, 0, 0, 50, 60);
	EXPECT_TRUE(packer.splits.empty());
	// Reset gives the storage back too, it does not just drop the count.
	EXPECT_EQ(packer.splits.capacity(), 0u);
}

TEST(RectPacker, RequestsFillABandToTheRightLeavingRoomBelowShorterOnes) {
	const int S = 512;
	Packer packer;
	packer.Reset(iRect(0, 0, S, S));
	iRect out;
	ASSERT_TRUE(packer.Pack({20, 30}, out));
	ExpectRect(out, 0, 0, 20, 30);
	// Three nodes for one cell: a cut after y 30, a cut after x 20 inside that band, then the
	// occupied leaf.
	EXPECT_EQ(Nodes(packer), (std::vector<Node>{{30, 0, 0, 1, kNone}, {20, 1, 0, 2, kNone}, {0, 0, 1, kNone, kNone}}));

	ASSERT_TRUE(packer.Pack({15, 30}, out));
	ExpectRect(out, 21, 0, 36, 30);
	// The request is exactly as tall as the band, so it needs no horizontal cut and adds two
	// nodes: a cut at 21 + 15 = 36 and the leaf.
	ASSERT_EQ(packer.splits.size(), 5u);
	EXPECT_EQ(Nodes(packer)[1], (Node{20, 1, 0, 2, 3}));
	EXPECT_EQ(Nodes(packer)[3], (Node{36, 1, 0, 4, kNone}));
	EXPECT_EQ(Nodes(packer)[4], (Node{0, 0, 1, kNone, kNone}));

	ASSERT_TRUE(packer.Pack({10, 10}, out));
	ExpectRect(out, 37, 0, 47, 10);
	ASSERT_EQ(packer.splits.size(), 8u);
	EXPECT_EQ(Nodes(packer)[3].child_b, 5u);
	EXPECT_EQ(Nodes(packer)[5], (Node{10, 0, 0, 6, kNone}));
	EXPECT_EQ(Nodes(packer)[6], (Node{47, 1, 0, 7, kNone}));

	// Rows 11 to 30 below the third request stay free.
	ASSERT_TRUE(packer.Pack({10, 19}, out));
	ExpectRect(out, 37, 11, 47, 30);
	// Nothing of height 31 fits the first band: a new band starts below it.
	ASSERT_TRUE(packer.Pack({5, 31}, out));
	ExpectRect(out, 0, 31, 5, 62);
}

TEST(RectPacker, EdgeCasesOfSizeAgainstTheArea) {
	const int S = 64;
	struct Case {
		const char *name;
		int w, h;
		bool fits;
		uint32_t nodes;
	};
	// A request as tall as the area skips the horizontal cut and takes two nodes, the other
	// fitting ones three. An extent of -1 covers no pixels but still takes a leaf.
	for (const Case &c : {Case{"the whole area", S, S, true, 2}, Case{"full height", 10, S, true, 2},
	                      Case{"shorter", 10, S - 1, true, 3}, Case{"one too wide", S + 1, 0, false, 0},
	                      Case{"one too tall", 0, S + 1, false, 0}, Case{"zero width", -1, 5, true, 3},
	                      Case{"zero size", -1, -1, true, 3}}) {
		SCOPED_TRACE(c.name);
		Packer packer;
		packer.Reset(iRect(0, 0, S, S));
		iRect out;
		EXPECT_EQ(packer.Pack({c.w, c.h}, out), c.fits);
		EXPECT_EQ(packer.splits.size(), c.nodes);
		if (c.fits)
			ExpectRect(out, 0, 0, c.w, c.h);
	}
}

TEST(RectPacker, AFullAreaRefusesEveryFurtherRequestAndStaysUnchanged) {
	Packer packer;
	packer.Reset(iRect(0, 0, 16, 16));
	iRect out;
	ASSERT_TRUE(packer.Pack({16, 16}, out));
	const std::vector<Node> before = Nodes(packer);
	for (const tVector2<int> extent : {tVector2<int>(0, 0), tVector2<int>(16, 16), tVector2<int>(3, 0)}) {
		// Values that no placement here could give, so a refusal that wrote to out would show.
		out = iRect(-5, -5, -5, -5);
		EXPECT_FALSE(packer.Pack(extent, out));
		ExpectRect(out, -5, -5, -5, -5);
	}
	EXPECT_EQ(Nodes(packer), before);
	// A side of zero pixels still fits in the empty part B of the vertical cut.
	EXPECT_TRUE(packer.Pack({-1, 0}, out));
	ExpectRect(out, 17, 0, 16, 0);
}

TEST(RectPacker, PackedCellsNeverOverlapAndStayInsideTheArea) {
	const int S = 128;
	Packer packer;
	packer.Reset(iRect(0, 0, S, S));
	std::vector<iRect> placed;
	uint32_t seed = 7;
	for (int i = 0; i < 400; ++i) {
		// The fixed seed gives the same widths 0 to 12 and heights 0 to 10 on every run.
		seed = seed * 1103515245u + 12345u;
		const int w = int((seed >> 16) % 13), h = int((seed >> 8) % 11);
		iRect out;
		if (packer.Pack({w, h}, out)) {
			EXPECT_EQ(out.ex - out.sx, w);
			EXPECT_EQ(out.ey - out.sy, h);
			placed.push_back(out);
		}
	}
	ASSERT_GT(placed.size(), 50u);
	for (size_t i = 0; i < placed.size(); ++i) {
		const iRect &a = placed[i];
		EXPECT_TRUE(a.sx >= 0 && a.sy >= 0 && a.ex <= S && a.ey <= S);
		for (size_t j = i + 1; j < placed.size(); ++j) {
			const iRect &b = placed[j];
			// Edges are inclusive, so two cells with one edge coordinate in common would already
			// share pixels, hence <= and not <.
			EXPECT_FALSE(a.sx <= b.ex && b.sx <= a.ex && a.sy <= b.ey && b.sy <= a.ey) << i << " and " << j;
		}
	}
}

TEST(RectPacker, RefusesRequestsOnceTheNodeIndicesRunOut) {
	// 15-bit child indices address nodes 0 to 32766: a request that needs more nodes than are
	// left is refused and creates none.
	Packer packer;
	packer.Reset(iRect(0, 0, 100, 100));
	iRect out;
	ASSERT_TRUE(packer.Pack({10, 10}, out));
	while (packer.splits.size() < Packer::kMaxNodes - 2)
		packer.AddLeaf(); // unreachable filler
	EXPECT_FALSE(packer.Pack({5, 5}, out)) << "a shorter request needs three nodes";
	EXPECT_EQ(packer.splits.size(), Packer::kMaxNodes - 2);
	ASSERT_TRUE(packer.Pack({5, 10}, out)) << "a request as tall as its band needs two";
	EXPECT_EQ(packer.splits.size(), Packer::kMaxNodes);
	ExpectRect(out, 11, 0, 16, 10);
	// The new cut's index is the node count from before the call.
	EXPECT_EQ(packer.splits[1].child_b, Packer::kMaxNodes - 2);
	EXPECT_FALSE(packer.Pack({0, 0}, out));
	EXPECT_EQ(packer.splits.size(), Packer::kMaxNodes);
}

} // namespace
} // namespace vx

/*
 * Checks the tables a Geometry derives from its polygons: where each polygon's corners start,
 * which polygons meet at each vertex, which vertices can share one set of attributes, and the box
 * around each bone's vertices. The sharing mask takes the offsets and the polygon lists as input,
 * so both are computed before it. Small hand-made meshes keep every expected table short enough to
 * verify by hand.
 */
#include "engine/geometry/geometry.h"

#include "tests/engine/geometry/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vx::Vector3;
using vx::core::Geometry;
using vx::core::VertexPolygonList;

// Only the first count entries are copied, since a list may have room for more than it holds.
std::vector<uint32_t> Listed(const VertexPolygonList &list) {
	return std::vector<uint32_t>(list.polygons.begin(), list.polygons.begin() + list.count);
}

TEST(GeometryAdjacency, OffsetsAndPolygonLists) {
	Geometry g;
	// The polygons have 3, 4 and 2 corners, so they start at slots 0, 3 and 7. Vertex 4 belongs to
	// no polygon and must get an empty list.
	vx::test::BuildMesh(g, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {5, 5, 5}},
	                    {{{0, 1, 2}}, {{2, 1, 3, 2}}, {{3, 1}}});
	vx::array<uint32_t> offsets;
	g.ComputePolygonBindingOffset(offsets);
	ASSERT_EQ(offsets.count(), 3u);
	EXPECT_EQ(std::vector<uint32_t>(offsets.begin(), offsets.end()), (std::vector<uint32_t>{0, 3, 7}));

	vx::array<VertexPolygonList> lists;
	g.ComputeVertexPolygonList(lists);
	ASSERT_EQ(lists.count(), 5u);
	EXPECT_EQ(Listed(lists[0]), (std::vector<uint32_t>{0}));
	EXPECT_EQ(Listed(lists[1]), (std::vector<uint32_t>{0, 1, 2}));
	EXPECT_EQ(Listed(lists[2]), (std::vector<uint32_t>{0, 1, 1})) << "once per corner";
	EXPECT_EQ(Listed(lists[3]), (std::vector<uint32_t>{1, 2}));
	EXPECT_EQ(lists[4].count, 0);
	EXPECT_EQ(lists[2].capacity, 3u);

	// Computing again into the same array resets every entry.
	g.SetPolygon(2, 0, 0);
	// Polygon 2 now has no corners, so the binding is allocated for the new sizes and the other
	// two polygons are filled in again. Vertex 3 then loses polygon 2 from its list.
	g.AllocatePolygonBinding();
	const uint32_t first[] = {0, 1, 2}, second[] = {2, 1, 3, 2};
	g.SetPolygonBinding(0, 3, first);
	g.SetPolygonBinding(1, 4, second);
	g.ComputeVertexPolygonList(lists);
	EXPECT_EQ(Listed(lists[3]), (std::vector<uint32_t>{1}));

	// Indices past the vertex count are left out rather than written past the lists.
	g.PrimitiveBinding[0] = 99;
	// Slot 0 was the only corner using vertex 0, so its list becomes empty once that index is out
	// of range.
	g.ComputeVertexPolygonList(lists);
	EXPECT_EQ(Listed(lists[0]), (std::vector<uint32_t>{}));
}

// A quad split into two triangles along 0-2 (binding 0 1 2 0 2 3): slot 4 is vertex 2 in the
// second triangle, slot 3 vertex 0.
struct SharingCase {
	const char *what;
	// Changes the mesh after all its corners were given equal attributes, so a cleared mask entry
	// comes from this change alone.
	void (*spoil)(Geometry &);
	// With -1 a colour difference clears the mask; with 7, a material no polygon here uses, the
	// same difference is ignored.
	int material;
	// One entry per vertex, 0 where its corners differ. A change in slot 4 clears entry 2 and one
	// in slot 3 clears entry 0, while vertices 1 and 3 have a single corner each and keep 1.
	std::vector<uint8_t> expected;
};

TEST(GeometryAdjacency, SharingMask) {
	const SharingCase cases[] = {
	    {"equal attributes", [](Geometry &) {}, -1, {1, 1, 1, 1}},
	    {"normals differ by the tolerance",
	     [](Geometry &g) { g.VertexNormal[4].x += 1.0000001e-5f; },
	     -1,
	     {1, 1, 0, 1}},
	    {"normals differ by less", [](Geometry &g) { g.VertexNormal[4].x += 5e-6f; }, -1, {1, 1, 1, 1}},
	    {"colours differ", [](Geometry &g) { g.VertexColor[4].g = 0.5f; }, -1, {1, 1, 0, 1}},
	    {"UVs differ", [](Geometry &g) { g.VertexUVSet[0][3].x = 0.5f; }, -1, {0, 1, 1, 1}},
	    {"materials differ", [](Geometry &g) { g.SetPolygonMaterialIndex(1, 1); }, -1, {0, 1, 0, 1}},
	    {"materials differ, only material 1 asked",
	     [](Geometry &g) { g.SetPolygonMaterialIndex(1, 1); },
	     1,
	     {0, 1, 0, 1}},
	    {"colours differ, only material 7 asked", [](Geometry &g) { g.VertexColor[4].g = 0.5f; }, 7, {1, 1, 1, 1}},
	};
	for (const SharingCase &c : cases) {
		Geometry g;
		vx::test::BuildMesh(g, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}}, {"a", "b"});
		// Six entries, one for each corner rather than each of the four vertices, let the two
		// triangles disagree at a vertex they share.
		g.AllocateVertexNormal(6);
		g.AllocateRgb(6);
		g.AllocateUVChannels(1, 6);
		for (uint32_t i = 0; i < 6; ++i) {
			g.VertexNormal[i] = Vector3(0, 0, 1);
			g.VertexColor[i] = vx::Color(1, 1, 1, 1);
		}
		c.spoil(g);
		vx::array<uint32_t> offsets;
		vx::array<VertexPolygonList> lists;
		g.ComputePolygonBindingOffset(offsets);
		g.ComputeVertexPolygonList(lists);
		vx::array<uint8_t> mask;
		g.ComputeVertexSharingMask(mask, offsets, lists, c.material);
		ASSERT_EQ(mask.count(), 4u) << c.what;
		EXPECT_EQ(std::vector<uint8_t>(mask.begin(), mask.end()), c.expected) << c.what;

		// Offsets or lists that do not cover this geometry share nothing.
		vx::array<uint32_t> short_offsets;
		// The mask still gets one entry per vertex, and all of them must be overwritten with 0
		// because the array holds the previous result.
		g.ComputeVertexSharingMask(mask, short_offsets, lists, c.material);
		EXPECT_EQ(std::vector<uint8_t>(mask.begin(), mask.end()), std::vector<uint8_t>(4, 0)) << c.what;
	}
}

TEST(GeometryAdjacency, BoneBounds) {
	Geometry g;
	g.AllocateVertex(3);
	g.SetVertex(0, 1, 2, 3);
	g.SetVertex(1, -1, 0, 5);
	g.SetVertex(2, 9, 9, 9);
	vx::array<vx::MinMax> boxes;
	EXPECT_FALSE(g.ComputeBoneMinMax(boxes)) << "no skin";
	// A skin alone isn't enough: the call keeps failing until the bind pose exists too, and its
	// three entries then give three boxes.
	g.VertexSkin.allocate(3);
	EXPECT_FALSE(g.ComputeBoneMinMax(boxes)) << "no bind pose";
	g.BoneBindPose.allocate(3);
	g.VertexSkin[0] = {255, 0, 0, 0, 1, 0, 0, 0};    // bone 1
	g.VertexSkin[1] = {100, 100, 0, 0, 1, 0, 0, 0};  // bone 1, and bone 0
	g.VertexSkin[2] = {0, 10, 10, 0, 1, 7000, 2, 0}; // bone 1 weighs 0; bone 7000 does not exist
	ASSERT_TRUE(g.ComputeBoneMinMax(boxes));
	ASSERT_EQ(boxes.count(), 3u);
	// Vertex 0 names bone 0 only with weight 0, so the box holds vertex 1 alone and shrinks to a
	// point.
	EXPECT_EQ(boxes[0], vx::MinMax(Vector3(-1, 0, 5), Vector3(-1, 0, 5)));
	// Vertices 0 and 1 span this box: x from -1 to 1, y from 0 to 2, z from 3 to 5. Vertex 2 would
	// have stretched it to 9.
	EXPECT_EQ(boxes[1], vx::MinMax(Vector3(-1, 0, 3), Vector3(1, 2, 5)));
	EXPECT_EQ(boxes[2], vx::MinMax(Vector3(9, 9, 9), Vector3(9, 9, 9)));
}

} // namespace

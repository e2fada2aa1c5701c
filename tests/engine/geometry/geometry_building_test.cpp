/*
 * Checks how a Geometry is built by hand and what it refuses. The usual order is to allocate
 * polygons, give each its size, allocate the binding, which gives the polygons their runs of
 * slots, and then fill those runs. Runs are stored as offsets into PrimitiveBinding, and colour
 * and UV writes start at the same offset to reach a polygon's first corner. With an index out of
 * range, setters return false and getters return zeros or null. Binding errors also go to the log,
 * which RecordedLog captures for comparison.
 */
#include "engine/geometry/geometry.h"
#include "engine/geometry/points_min_max.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vx::Color;
using vx::Vector2;
using vx::Vector3;
using vx::core::Geometry;
using vx::test::RecordedLog;

TEST(GeometryBuilding, ANewGeometryIsEmpty) {
	Geometry g;
	EXPECT_EQ(g.get_refcount(), 0);
	EXPECT_TRUE(g.GetName().empty());
	EXPECT_EQ(g.flags, 0u);
	EXPECT_EQ(g.LodDistance, 100.f);
	EXPECT_TRUE(g.LodProxy.empty());
	EXPECT_TRUE(g.ShadowProxy.empty());
	EXPECT_EQ(g.GetVertexCount() + g.GetVertexNormalCount() + g.GetVertexTangentCount() + g.GetRgbCount() +
	              g.GetPolygonCount() + g.GetMaterialCount() + g.GetUVCount(),
	          0u);
	EXPECT_EQ(g.VertexUVSet.capacity(), 4u);
	EXPECT_EQ(g.ComputeMinMax(), vx::MinMax());
	EXPECT_TRUE(g.Validate());
}

// A shrink by at most 1023 elements keeps the array as it is; anything else (the same count
// included) gives exactly n.
TEST(GeometryBuilding, SizingRuleKeepsSmallShrinks) {
	struct Case {
		uint32_t before, requested, after;
		bool same_block;
	};
	// 2000 to 977 drops 1023 elements and keeps the block; 2000 to 976 drops 1024 and gets exactly
	// 976. By the same rule 1023 to 0 leaves all 1023 in place, so a request for 0 does not always
	// empty an array.
	const Case cases[] = {
	    {12, 10, 12, true},  {2200, 1100, 1100, false}, {2000, 977, 2000, true}, {2000, 976, 976, false},
	    {10, 12, 12, false}, {1023, 0, 1023, true},     {1024, 0, 0, false},     {5, 5, 5, false},
	};
	for (const Case &c : cases) {
		Geometry g;
		ASSERT_TRUE(g.AllocateVertex(c.before));
		for (uint32_t i = 0; i < c.before; ++i)
			g.SetVertex(i, float(i), 0, 0);
		// The address is what tells reuse from reallocation, since the count alone cannot: 5 to 5
		// ends with the same count in a different block.
		const Vector3 *block = g.Vertex.data();
		ASSERT_TRUE(g.AllocateVertex(c.requested));
		EXPECT_EQ(g.GetVertexCount(), c.after) << c.before << " -> " << c.requested;
		EXPECT_EQ(g.Vertex.data() == block, c.same_block) << c.before << " -> " << c.requested;
		// The last kept element lies past the requested count, as index 11 does after 12 to 10, so
		// the surplus must still hold its values. A count of 0 is skipped because after - 1 would
		// wrap.
		if (c.same_block && c.after) {
			EXPECT_EQ(g.GetVertex(c.after - 1).x, float(c.after - 1)) << "contents are kept";
		}
	}
	// The same rule for every sized array.
	Geometry g;
	using Allocate = bool (Geometry::*)(uint32_t);
	using Count = uint32_t (Geometry::*)() const;
	const std::pair<Allocate, Count> arrays[] = {
	    {&Geometry::AllocateVertexNormal, &Geometry::GetVertexNormalCount},
	    {&Geometry::AllocateVertexTangent, &Geometry::GetVertexTangentCount},
	    {&Geometry::AllocateRgb, &Geometry::GetRgbCount},
	    {&Geometry::AllocatePolygon, &Geometry::GetPolygonCount},
	    {&Geometry::AllocateMaterialTable, &Geometry::GetMaterialCount},
	};
	for (auto [allocate, count] : arrays) {
		ASSERT_TRUE((g.*allocate)(12));
		ASSERT_TRUE((g.*allocate)(10));
		EXPECT_EQ((g.*count)(), 12u);
		ASSERT_TRUE((g.*allocate)(2000));
		EXPECT_EQ((g.*count)(), 2000u);
	}
}

TEST(GeometryBuilding, PolygonsGetTheirBindingRunsFromTheSizes) {
	Geometry g;
	// Sizes 3, 4 and 2 give offsets 0, 3 and 7 and nine slots in all. Polygon 3 does not exist, so
	// its binding reads as null and its size and material as 0.
	vx::test::BuildMesh(g, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{0, 1, 2}}, {{0, 1, 3, 2}, 7}, {{3, 2}}});
	EXPECT_EQ(g.ComputePolygonBindingCount(), 9u);
	ASSERT_EQ(g.PrimitiveBinding.count(), 9u);
	const std::vector<uint32_t> expected = {0, 1, 2, 0, 1, 3, 2, 3, 2};
	EXPECT_EQ(std::vector<uint32_t>(g.PrimitiveBinding.begin(), g.PrimitiveBinding.end()), expected);
	EXPECT_EQ(g.GetPolygonBinding(1), g.PrimitiveBinding.data() + 3);
	EXPECT_EQ(g.GetPolygonBinding(2), g.PrimitiveBinding.data() + 7);
	EXPECT_EQ(g.GetPolygonBinding(3), nullptr);
	EXPECT_EQ(g.GetPolygonVertexCount(1), 4);
	EXPECT_EQ(g.GetPolygonMaterialIndex(1), 7);
	EXPECT_EQ(g.GetPolygonVertexCount(3), 0);
	EXPECT_EQ(g.GetPolygonMaterialIndex(3), 0);
	// Sizes and materials keep their low 8 bits.
	EXPECT_TRUE(g.SetPolygon(0, 259, 513));
	// 259 is 256 + 3 and 513 is 2 * 256 + 1, so 3 and 1 remain.
	EXPECT_EQ(g.GetPolygonVertexCount(0), 3);
	EXPECT_EQ(g.GetPolygonMaterialIndex(0), 1);
	EXPECT_FALSE(g.SetPolygon(3, 3, 0));
	EXPECT_FALSE(g.SetPolygonVertexCount(3, 3));
	EXPECT_FALSE(g.SetPolygonMaterialIndex(3, 0));

	// A new polygon allocation empties the binding; kept polygons (a small shrink) must not be
	// followed until the binding is allocated again.
	ASSERT_TRUE(g.AllocatePolygon(2));
	// Asking for 2 out of 3 is a shrink by one, which the sizing rule ignores. The three polygons
	// stay, while the slots their offsets point at are gone.
	EXPECT_EQ(g.GetPolygonCount(), 3u);
	EXPECT_TRUE(g.PrimitiveBinding.empty());
	for (uint32_t p = 0; p < 3; ++p)
		EXPECT_EQ(g.GetPolygonBinding(p), nullptr);
	EXPECT_TRUE(g.Validate() == false);
}

TEST(GeometryBuilding, BindingErrorsAreLoggedAndChangeNothing) {
	RecordedLog log;
	Geometry g;
	g.AllocatePolygon(2);
	// New polygons have size 0, so the sizes add up to no slots and the allocation is refused.
	EXPECT_FALSE(g.AllocatePolygonBinding());
	EXPECT_EQ(log.Take(),
	          std::vector<std::string>{
	              "error|Geometry polygons appear to not have been initialized (2 polygon referencing 0 vertices)"});

	const int indices[] = {0, 1, 2, 3};
	g.SetPolygon(0, 3, 0);
	g.SetPolygon(1, 3, 0);
	EXPECT_FALSE(g.SetPolygonBinding(0, 3, indices));
	EXPECT_EQ(log.Take(),
	          std::vector<std::string>{"error|Invalid SetPolygonBinding call to polygon 0 (no vertex binding memory, "
	                                   "AllocatePolygonBinding() seems to have failed)"});
	ASSERT_TRUE(g.AllocatePolygonBinding());
	EXPECT_FALSE(g.SetPolygonBinding(2, 3, indices));
	EXPECT_FALSE(g.SetPolygonBinding(1, 4, indices));
	EXPECT_EQ(log.Take(),
	          (std::vector<std::string>{
	              "error|Invalid SetPolygonBinding call to polygon 2 (2 declared)",
	              "error|Invalid SetPolygonBinding call to polygon 1 (4 indices passed for a polygon with 3 "
	              "vertices)",
	          }));
	// The cast chooses the int form, as a bare nullptr does not say which index type is meant. A
	// null pointer is reported as 0 indices.
	EXPECT_FALSE(g.SetPolygonBinding(1, 3, static_cast<const int *>(nullptr)));
	EXPECT_EQ(log.Take(), std::vector<std::string>{"error|Invalid SetPolygonBinding call to polygon 1 (0 indices "
	                                               "passed for a polygon with 3 vertices)"});
	// The six slots are still 0, so none of the refused calls wrote part of its run.
	for (uint32_t index : g.PrimitiveBinding)
		EXPECT_EQ(index, 0u);
	// Through the array form, with negative ints taken as they are (Validate reports them).
	vx::array<int> run;
	run.resize(3);
	run[0] = 1, run[1] = -1, run[2] = 2;
	EXPECT_TRUE(g.SetPolygonBinding(1, run));
	// Polygon 1 starts at slot 3, so run[1] is in slot 4, and -1 becomes the largest uint32_t.
	EXPECT_EQ(g.PrimitiveBinding[4], 0xFFFFFFFFu);
}

// Colours and UVs land from the polygon's first corner on; values that do not fit, or an empty
// destination, write nothing.
TEST(GeometryBuilding, CornerWritesStayInsideTheirArray) {
	Geometry g;
	vx::test::BuildMesh(g, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{0, 1, 2}}, {{1, 3, 2}}});
	const Color colors[7] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}};
	EXPECT_FALSE(g.SetRgb(0, 3, colors)) << "no colour array yet";
	ASSERT_TRUE(g.AllocateRgb(6));
	struct Case {
		uint32_t polygon, count;
		bool written;
	};
	// Two triangles give six corners, with polygon 1 starting at 3. The limit is the array's end
	// and not the polygon's size: six values from polygon 0 fit and spill into polygon 1, while
	// four from polygon 1 would need 3 + 4 = 7 slots. A count of 0 succeeds and writes nothing.
	const Case cases[] = {{0, 3, true},  {1, 3, true},  {0, 6, true}, {1, 4, false},
	                      {0, 7, false}, {2, 1, false}, {1, 0, true}};
	for (const Case &c : cases) {
		for (uint32_t i = 0; i < 6; ++i)
			g.VertexColor[i] = Color(0, 0, 0, 0);
		EXPECT_EQ(g.SetRgb(c.polygon, c.count, colors), c.written) << c.polygon << " " << c.count;
		uint32_t first = c.polygon * 3;
		for (uint32_t i = 0; i < 6; ++i) {
			bool in_run = c.written && i >= first && i < first + c.count;
			Color expected = in_run ? colors[i - first] : Color(0, 0, 0, 0);
			EXPECT_EQ(g.GetRgb(i).r, expected.r) << c.polygon << " " << c.count << " slot " << i;
			EXPECT_EQ(g.GetRgb(i).a, expected.a) << c.polygon << " " << c.count << " slot " << i;
		}
	}
	EXPECT_EQ(g.GetRgb(6).a, 0.f);

	const Vector2 uvs[4] = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}};
	EXPECT_FALSE(g.SetUV(0, 0, 3, uvs)) << "no channel yet";
	ASSERT_TRUE(g.AllocateUVChannels(2, 6));
	EXPECT_EQ(g.GetUVCount(), 2u);
	EXPECT_TRUE(g.SetUV(1, 1, 3, uvs));
	EXPECT_FALSE(g.SetUV(1, 1, 4, uvs));
	EXPECT_FALSE(g.SetUV(2, 0, 1, uvs));
	EXPECT_EQ(g.GetUV(1, 3).x, 0.1f);
	EXPECT_EQ(g.GetUV(1, 5).y, 0.6f);
	EXPECT_EQ(g.GetUV(0, 3).x, 0.f) << "new UVs are (0, 0)";
	EXPECT_EQ(g.GetUV(1, 6).x, 0.f);
	EXPECT_EQ(g.GetUV(9, 0).y, 0.f);
	ASSERT_TRUE(g.AllocateUVChannels(1, 0));
	// A count of 0 fails here, unlike in the colour cases above, because the channel has no room
	// at all.
	EXPECT_FALSE(g.SetUV(0, 0, 0, uvs)) << "an empty channel";
	EXPECT_FALSE(g.AllocateUVChannels(Geometry::MaxUVChannels + 1, 1));
	EXPECT_EQ(g.GetUVCount(), 0u);
}

// Before the binding exists the first slot is the sum of the sizes before the polygon.
TEST(GeometryBuilding, CornerWritesBeforeTheBindingSumTheSizes) {
	Geometry g;
	g.AllocatePolygon(3);
	g.SetPolygon(0, 3, 0);
	g.SetPolygon(1, 4, 0);
	g.SetPolygon(2, 2, 0);
	g.AllocateRgb(9);
	const Color red[2] = {{1, 0, 0}, {1, 0, 0}};
	// No AllocatePolygonBinding call came first, so the start is 3 + 4 = 7. Two colours fill slots
	// 7 and 8; three would need a tenth slot.
	EXPECT_TRUE(g.SetRgb(2, 2, red));
	EXPECT_EQ(g.GetRgb(7).r, 1.f);
	EXPECT_EQ(g.GetRgb(8).r, 1.f);
	EXPECT_FALSE(g.SetRgb(2, 3, red));
}

TEST(GeometryBuilding, AccessorsOutOfRange) {
	Geometry g;
	g.AllocateVertex(2);
	g.AllocateVertexNormal(2);
	EXPECT_TRUE(g.SetVertex(1, 1, 2, 3));
	EXPECT_FALSE(g.SetVertex(2, Vector3(1, 2, 3)));
	EXPECT_EQ(g.GetVertex(1), Vector3(1, 2, 3));
	EXPECT_EQ(g.GetVertex(2), Vector3());
	EXPECT_TRUE(g.SetVertexNormal(0, 0, 1, 0));
	EXPECT_FALSE(g.SetVertexNormal(2, 0, 1, 0));
	EXPECT_EQ(g.GetVertexNormal(0), Vector3(0, 1, 0));
	// The largest index is tried because a bounds check that adds 1 to it would wrap to 0.
	EXPECT_EQ(g.GetVertexNormal(0xFFFFFFFFu), Vector3());

	g.AllocateMaterialTable(2);
	EXPECT_TRUE(g.SetMaterial(1, "@core/materials/default.mat", true));
	EXPECT_FALSE(g.SetMaterial(2, "x"));
	EXPECT_FALSE(g.SetMaterial(-1, "x"));
	EXPECT_STREQ(g.GetMaterial(1), "@core/materials/default.mat");
	// An unset slot gives an empty string and a missing one gives null, so a caller can tell the
	// two apart.
	EXPECT_STREQ(g.GetMaterial(0), "");
	EXPECT_EQ(g.GetMaterial(2), nullptr);
	EXPECT_EQ(g.GetMaterial(-1), nullptr);
	EXPECT_TRUE(g.SetMaterial(1, nullptr));
	EXPECT_STREQ(g.GetMaterial(1), "");
}

// Polygons keep offsets, not pointers: a copy follows its own binding after the source is gone.
TEST(GeometryBuilding, ACopyNeverReachesIntoItsSource) {
	auto source = std::make_unique<Geometry>();
	vx::test::BuildFlatPair(*source);
	Geometry copy(*source);
	Geometry assigned;
	assigned.Primitive = source->Primitive;
	assigned.PrimitiveBinding = source->PrimitiveBinding;
	assigned.Vertex = source->Vertex;
	// The source is destroyed before the copies are used, so a run still leading into its memory
	// would dangle.
	source.reset();
	for (Geometry *g : {&copy, &assigned}) {
		ASSERT_NE(g->GetPolygonBinding(1), nullptr);
		EXPECT_EQ(g->GetPolygonBinding(1), g->PrimitiveBinding.data() + 3);
		EXPECT_EQ(g->GetPolygonBinding(1)[2], 3u);
		const int indices[] = {3, 2, 1};
		EXPECT_TRUE(g->SetPolygonBinding(1, 3, indices));
		EXPECT_EQ(g->PrimitiveBinding[5], 1u);
	}
	// A polygon array copied without its binding has runs that lead nowhere.
	Geometry bare;
	Geometry other;
	vx::test::BuildFlatPair(other);
	bare.Primitive = other.Primitive;
	EXPECT_EQ(bare.GetPolygonBinding(0), nullptr);
	// The count comes from the sizes alone, 3 + 3, and needs no binding.
	EXPECT_EQ(bare.ComputePolygonBindingCount(), 6u);
}

TEST(GeometryBuilding, BoxesOfPoints) {
	const Vector3 points[] = {{1, 2, 3}, {-1, 5, 0}, {4, -2, 1}};
	vx::MinMax box(Vector3(9, 9, 9), Vector3(9, 9, 9));
	EXPECT_FALSE(vx::ComputePointsMinMax(0, points, &box, nullptr));
	EXPECT_EQ(box.mn, Vector3(9, 9, 9));
	ASSERT_TRUE(vx::ComputePointsMinMax(3, points, &box, nullptr));
	// The box is replaced, not grown: the 9s it held before are gone.
	EXPECT_EQ(box, vx::MinMax(Vector3(-1, -2, 0), Vector3(4, 5, 3)));
	vx::Matrix4 shift = vx::Matrix4::Identity;
	// Element 3 is the x translation, so the x range -1 to 4 becomes 9 to 14 while y and z stay.
	shift.e[3] = 10;
	ASSERT_TRUE(vx::ComputePointsMinMax(3, points, &box, &shift));
	EXPECT_EQ(box, vx::MinMax(Vector3(9, -2, 0), Vector3(14, 5, 3)));

	Geometry g;
	vx::test::BuildFold(g);
	EXPECT_EQ(g.ComputeMinMax(), vx::MinMax(Vector3(0, 0, 0), Vector3(1, 1, 1)));
}

} // namespace

/*
 * Checks how GeometryMerge joins several meshes into one new mesh. The tests build small sources,
 * pass them through Merge with or without matrices, and read the result by index. Vertices,
 * corners and polygons keep source order, so an element of a later source sits after the totals of
 * those before it. Material indices are remapped into one shared table.
 */
#include "engine/geometry/geometry_merge.h"

#include "engine/foundation/string.h"
#include "tests/engine/geometry/mesh_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vx::Vector3;
using vx::core::Geometry;

// The result arrives with a reference count of zero, so the unique_ptr is its sole owner. When
// given, transforms holds one matrix per source.
std::unique_ptr<Geometry> Merge(std::vector<const Geometry *> sources, const vx::Matrix4 *transforms = nullptr) {
	return std::unique_ptr<Geometry>(
	    vx::core::GeometryMerge("merged", uint32_t(sources.size()), sources.data(), transforms));
}

TEST(GeometryMerge, TwoCopiesOfOneGeometry) {
	Geometry g;
	vx::test::BuildFold(g);
	g.ComputeVertexNormal();
	vx::Matrix4 transforms[2];
	transforms[1].e[3] = 10; // the second copy moves along x
	auto merged = Merge({&g, &g}, transforms);
	ASSERT_NE(merged, nullptr);
	EXPECT_EQ(merged->get_refcount(), 0);
	EXPECT_STREQ(merged->GetName().text(), "merged");
	ASSERT_EQ(merged->GetMaterialCount(), 1u);
	EXPECT_STREQ(merged->GetMaterial(0), "m");
	ASSERT_EQ(merged->GetVertexCount(), 8u);
	EXPECT_EQ(merged->GetVertex(6), Vector3(11, 0, 0));
	ASSERT_EQ(merged->GetPolygonCount(), 4u);
	ASSERT_EQ(merged->PrimitiveBinding.count(), 12u);
	// The second copy's corners start at 6, and their vertex indices grow by the first copy's 4
	// vertices.
	for (uint32_t i = 0; i < 6; ++i)
		EXPECT_EQ(merged->PrimitiveBinding[6 + i], g.PrimitiveBinding[i] + 4) << i;
	for (uint32_t p = 0; p < 4; ++p) {
		EXPECT_EQ(merged->GetPolygonMaterialIndex(p), 0) << p;
		// Polygons must point into the merged binding array, not their source's; with triangles,
		// polygon p starts at 3 * p.
		EXPECT_EQ(merged->GetPolygonBinding(p), merged->PrimitiveBinding.data() + 3 * p) << p;
	}
	// Normals are rotated, not moved; missing colours and tangent frames get their defaults.
	EXPECT_EQ(merged->GetVertexNormal(9), g.GetVertexNormal(3));
	ASSERT_EQ(merged->GetRgbCount(), 12u);
	EXPECT_EQ(merged->GetRgb(7).a, 1.f);
	EXPECT_EQ(merged->GetRgb(7).r, 0.f);
	ASSERT_EQ(merged->GetVertexTangentCount(), 12u);
	EXPECT_EQ(merged->VertexTangentFrame[11].T, Vector3(1, 0, 0));
	EXPECT_EQ(merged->VertexTangentFrame[11].B, Vector3(0, 1, 0));
	EXPECT_EQ(merged->LodDistance, 100.f);
	EXPECT_TRUE(merged->Validate());
}

TEST(GeometryMerge, DefaultsAreTransformedLikeTheData) {
	Geometry g;
	vx::test::BuildFlatPair(g);
	vx::Matrix4 turn(0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 5, 5); // x axis to y, y axis to -x, moved
	auto merged = Merge({&g}, &turn);
	ASSERT_NE(merged, nullptr);
	EXPECT_EQ(merged->GetVertexNormal(0), Vector3(0, 0, 1)) << "(0, 0, 1) keeps z";
	EXPECT_EQ(merged->VertexTangentFrame[0].T, Vector3(0, 1, 0));
	EXPECT_EQ(merged->VertexTangentFrame[0].B, Vector3(-1, 0, 0));
	// Positions take the move too: (1, 0, 0) turns to (0, 1, 0), and adding (5, 5, 5) gives (5, 6,
	// 5).
	EXPECT_EQ(merged->GetVertex(2), Vector3(5, 6, 5));
}

// Paths are merged by text; past 256 distinct paths everything maps to the last entry.
TEST(GeometryMerge, MaterialTableHoldsAtMost256Paths) {
	std::vector<std::unique_ptr<Geometry>> sources;
	std::vector<const Geometry *> pointers;
	for (int s = 0; s < 257; ++s) {
		auto g = std::make_unique<Geometry>();
		std::string path = "m" + std::to_string(s);
		// Source s has m0 in slot 0 and its own path in slot 1, so 257 sources give 257 distinct
		// paths, one too many.
		vx::test::BuildMesh(*g, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}}, {"m0", path.c_str()});
		g->SetPolygonMaterialIndex(0, 1);
		pointers.push_back(g.get());
		sources.push_back(std::move(g));
	}
	auto merged = Merge(pointers);
	ASSERT_NE(merged, nullptr);
	ASSERT_EQ(merged->GetMaterialCount(), 256u);
	EXPECT_STREQ(merged->GetMaterial(255), "m255");
	// Source 0 names m0 twice, so its slot 1 folds into entry 0.
	EXPECT_EQ(merged->GetPolygonMaterialIndex(0), 0);
	EXPECT_EQ(merged->GetPolygonMaterialIndex(1), 1);
	EXPECT_EQ(merged->GetPolygonMaterialIndex(255), 255);
	EXPECT_EQ(merged->GetPolygonMaterialIndex(256), 255) << "the 257th path";
}

TEST(GeometryMerge, UVChannelsNullSourcesAndBadMaterials) {
	Geometry a, b;
	vx::test::BuildFlatPair(a);
	vx::test::BuildFold(b);
	b.AllocateUVChannels(5, 6);
	b.VertexUVSet[4][5] = vx::Vector2(0.25f, 0.75f);
	b.VertexUVSet[0][0] = vx::Vector2(0.5f, 0.5f);
	b.SetPolygonMaterialIndex(1, 9); // b has one material
	// The null entry adds nothing: a fills corners 0 to 5 and b corners 6 to 11, so b's corner 5
	// is read at 11.
	auto merged = Merge({&a, nullptr, &b});
	ASSERT_NE(merged, nullptr);
	ASSERT_EQ(merged->GetUVCount(), 5u);
	for (uint32_t c = 0; c < 5; ++c)
		EXPECT_EQ(merged->VertexUVSet[c].count(), 12u) << c;
	EXPECT_EQ(merged->GetUV(0, 6).x, 0.5f);
	EXPECT_EQ(merged->GetUV(4, 11).y, 0.75f);
	EXPECT_EQ(merged->GetUV(4, 0).y, 0.f);
	EXPECT_EQ(merged->GetPolygonMaterialIndex(3), 0) << "a material the source lacks";
	EXPECT_TRUE(merged->Validate());

	// An empty source list still yields a valid mesh, not null.
	auto empty = Merge({});
	ASSERT_NE(empty, nullptr);
	EXPECT_EQ(empty->GetVertexCount(), 0u);
	EXPECT_TRUE(empty->Validate());
}

} // namespace

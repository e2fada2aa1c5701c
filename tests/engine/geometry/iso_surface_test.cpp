// Marching cubes: the tables, the single-sample cube, welding across cubes and runs, clearing, the
// guards on hostile fields, and the conversion to a core geometry.
#include "engine/geometry/geometry.h"
#include "engine/geometry/iso_surface.h"
#include "engine/geometry/marching_cubes_tables.h"
#include "tests/engine/foundation/recorded_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace vx::core {
namespace {

BinaryBlob Field(uint32_t w, uint32_t h, uint32_t d, const std::function<float(int, int, int)> &value) {
	BinaryBlob blob;
	for (uint32_t y = 0; y < h + 2; ++y)
		for (uint32_t z = 0; z < d + 2; ++z)
			for (uint32_t x = 0; x < w + 2; ++x)
				blob.WriteFloat(value(int(x), int(y), int(z)));
	return blob;
}

// Positive inside a sphere of that radius around the centre. Radii that no grid point lies at keep
// every triangle proper (a sample equal to the iso level makes degenerate ones).
BinaryBlob Sphere(uint32_t n, float radius) {
	const float c = float(n) / 2;
	return Field(n, n, n, [c, radius](int x, int y, int z) {
		return radius - std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c));
	});
}

void ExpectPoint(const Vector3 &v, float x, float y, float z) {
	EXPECT_FLOAT_EQ(v.x, x);
	EXPECT_FLOAT_EQ(v.y, y);
	EXPECT_FLOAT_EQ(v.z, z);
}

TEST(MarchingCubesTables, EveryRowCrossesExactlyTheEdgesOfItsMaskAndClosesOnTheCubeFaces) {
	using namespace marching_cubes;
	EXPECT_EQ(kEdgeTable.mask[0], 0);
	EXPECT_EQ(kEdgeTable.mask[255], 0);
	EXPECT_EQ(kEdgeTable.mask[1], 0x109);
	EXPECT_EQ(kEdgeTable.mask[254], 0x109);
	const std::vector<std::pair<int, std::vector<int>>> telling = {
	    {1, {0, 8, 3}}, {3, {1, 8, 3, 9, 8, 1}}, {7, {2, 8, 3, 2, 10, 8, 10, 9, 8}}, {254, {0, 3, 8}}, {0, {}},
	    {255, {}}};
	for (const auto &[row, edges] : telling) {
		std::vector<int> got;
		for (int i = 0; kTriangleTable[row][i] != -1; ++i)
			got.push_back(kTriangleTable[row][i]);
		EXPECT_EQ(got, edges) << "row " << row;
	}
	// A face holds the corners whose offset along one axis is fixed.
	const auto on_one_face = [](int e, int f) {
		for (int axis = 0; axis < 3; ++axis)
			for (int side = 0; side < 2; ++side) {
				bool all = true;
				for (int edge : {e, f})
					for (int corner : kEdgeCorners[edge])
						all = all && kCorner[corner][axis] == side;
				if (all)
					return true;
			}
		return false;
	};
	for (int cube = 0; cube < 256; ++cube) {
		uint16_t used = 0;
		std::map<std::pair<int, int>, int> directed;
		int i = 0;
		for (; kTriangleTable[cube][i] != -1; i += 3) {
			ASSERT_LT(i + 2, 16) << "row " << cube;
			const int t[3] = {kTriangleTable[cube][i], kTriangleTable[cube][i + 1], kTriangleTable[cube][i + 2]};
			for (int k = 0; k < 3; ++k) {
				used = uint16_t(used | (1u << t[k]));
				++directed[{t[k], t[(k + 1) % 3]}];
			}
		}
		EXPECT_EQ(used, kEdgeTable.mask[cube]) << "row " << cube;
		for (const auto &[edge, count] : directed) {
			EXPECT_EQ(count, 1) << "row " << cube << " repeats a directed side";
			// A side no other triangle shares runs along a face of the cube, where the neighbour continues.
			if (!directed.count({edge.second, edge.first})) {
				EXPECT_TRUE(on_one_face(edge.first, edge.second)) << "row " << cube;
			}
		}
	}
}

TEST(IsoSurface, TheSingleSampleCubeGivesOneTriangleInOrder) {
	IsoSurface surface;
	const BinaryBlob field = Field(1, 1, 1, [](int x, int y, int z) { return x == 0 && y == 0 && z == 0 ? 1.f : 0.f; });
	PolygoniseIsoSurface(1, 1, 1, field, 0.5f, surface);
	ASSERT_EQ(surface.vertices.size(), 3u);
	ASSERT_EQ(surface.indices.size(), 3u);
	EXPECT_EQ(surface.GetTriangleCount(), 1u);
	ExpectPoint(surface.vertices[surface.indices[0]], 0, 0, 0.5f);
	ExpectPoint(surface.vertices[surface.indices[1]], 0.5f, 0, 0);
	ExpectPoint(surface.vertices[surface.indices[2]], 0, 0.5f, 0);
	ASSERT_EQ(surface.normals.size(), 3u);
	for (uint32_t i = 0; i < 3; ++i) {
		const Vector3 &n = surface.normals[i];
		EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.f, 1e-5f);
	}
	// The scale stretches the grid.
	IsoSurface scaled;
	PolygoniseIsoSurface(1, 1, 1, field, 0.5f, scaled, Vector3(2, 4, 8));
	ASSERT_EQ(scaled.vertices.size(), 3u);
	ExpectPoint(scaled.vertices[scaled.indices[0]], 0, 0, 4);
	ExpectPoint(scaled.vertices[scaled.indices[1]], 1, 0, 0);
	ExpectPoint(scaled.vertices[scaled.indices[2]], 0, 2, 0);
}

TEST(IsoSurface, FieldsOnOneSideAddNothing) {
	for (const float value : {-1.f, 1.f, 0.5f}) {
		IsoSurface surface;
		PolygoniseIsoSurface(4, 3, 2, Field(4, 3, 2, [value](int, int, int) { return value; }), 0.5f, surface);
		EXPECT_EQ(surface.GetTriangleCount(), 0u) << value;
		EXPECT_EQ(surface.vertices.size(), 0u);
	}
}

TEST(IsoSurface, NeighbouringCubesShareEdgePointsAndASecondRunWeldsToTheFirst) {
	IsoSurface surface;
	const BinaryBlob field = Sphere(8, 3.3f);
	PolygoniseIsoSurface(8, 8, 8, field, 0, surface);
	const uint32_t triangles = surface.GetTriangleCount(), vertices = surface.vertices.size();
	ASSERT_GT(triangles, 0u);
	EXPECT_LT(vertices, 3 * triangles);
	// A closed surface: every side is shared by exactly two triangles, in opposite directions.
	std::map<std::pair<uint32_t, uint32_t>, int> sides;
	for (uint32_t i = 0; i < surface.indices.size(); i += 3)
		for (int k = 0; k < 3; ++k)
			++sides[{surface.indices[i + k], surface.indices[i + (k + 1) % 3]}];
	for (const auto &[side, count] : sides) {
		EXPECT_EQ(count, 1);
		EXPECT_EQ(sides.count({side.second, side.first}), 1u);
	}
	// Normals point away from the centre.
	for (uint32_t i = 0; i < vertices; ++i) {
		const Vector3 &p = surface.vertices[i], &n = surface.normals[i];
		EXPECT_GT((p.x - 4) * n.x + (p.y - 4) * n.y + (p.z - 4) * n.z, 0.f) << i;
	}

	PolygoniseIsoSurface(8, 8, 8, field, 0, surface);
	EXPECT_EQ(surface.GetTriangleCount(), 2 * triangles);
	EXPECT_EQ(surface.vertices.size(), vertices);
	EXPECT_EQ(surface.normals.size(), vertices);
}

TEST(IsoSurface, ClearKeepsOrFreesTheStorage) {
	for (const bool free_storage : {false, true}) {
		IsoSurface surface;
		PolygoniseIsoSurface(8, 8, 8, Sphere(8, 3.3f), 0, surface);
		const uint32_t index_capacity = surface.indices.capacity(), vertex_capacity = surface.vertices.capacity();
		const uint32_t normals = surface.normals.size();
		surface.Clear(free_storage);
		EXPECT_EQ(surface.GetTriangleCount(), 0u);
		EXPECT_EQ(surface.vertices.size(), 0u);
		EXPECT_EQ(surface.normals.size(), normals) << "normals wait for the next run";
		// Nothing of the earlier run is left to weld to.
		EXPECT_EQ(surface.AddVertex(Vector3(4, 4, 0.7f)), 0u);
		EXPECT_EQ(surface.AddVertex(Vector3(4, 4, 0.7f)), 0u);
		surface.Clear(free_storage);
		EXPECT_EQ(surface.indices.capacity(), free_storage ? 0u : index_capacity);
		EXPECT_EQ(surface.vertices.capacity(), free_storage ? 0u : vertex_capacity);
		// Usable again.
		PolygoniseIsoSurface(8, 8, 8, Sphere(8, 3.3f), 0, surface);
		EXPECT_GT(surface.GetTriangleCount(), 0u);
	}
	IsoSurface fresh;
	EXPECT_EQ(fresh.indices.capacity(), 1024u);
	EXPECT_EQ(fresh.vertices.capacity(), 512u);
}

// The weld as first written: 256 buckets keyed on (67 x + 65 y + 31 z) of the truncated
// coordinates, each scanned in order for the first point within the weld distance. The surface's
// weld must give the same index for every point.
class BucketWeld {
public:
	uint32_t Add(const Vector3 &p) {
		std::vector<uint32_t> &bucket = buckets[Key(p)];
		for (uint32_t index : bucket) {
			const Vector3 &v = points[index];
			if (std::fabs(v.x - p.x) < 1e-5f && std::fabs(v.y - p.y) < 1e-5f && std::fabs(v.z - p.z) < 1e-5f)
				return index;
		}
		points.push_back(p);
		bucket.push_back(uint32_t(points.size() - 1));
		return uint32_t(points.size() - 1);
	}

private:
	static uint32_t Truncated(float v) { return std::fabs(v) < 9.2e18f ? uint32_t(uint64_t(int64_t(v))) : 0u; }
	static uint32_t Key(const Vector3 &p) {
		return (67u * Truncated(p.x) + 65u * Truncated(p.y) + 31u * Truncated(p.z)) % 256u;
	}
	std::vector<Vector3> points;
	std::vector<uint32_t> buckets[256];
};

TEST(IsoSurface, TheWeldGivesTheIndicesOfTheBucketRule) {
	const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
	// Points on both sides of integers and of the weld's cells, within and just past the weld
	// distance, near zero, negative, huge and not numbers, each added several times in a mixed
	// order.
	std::vector<Vector3> points;
	const float bases[] = {0.f, 1.f, -1.f, 0.00390625f, 2.5f, -0.00390625f, 1e6f, 3e9f, 1e20f, nan, inf, -inf};
	const float nudges[] = {0.f, 4e-6f, -4e-6f, 9.9e-6f, -9.9e-6f, 1.1e-5f, -1.1e-5f, 3e-5f};
	for (float bx : bases)
		for (float n : nudges)
			for (float m : {0.f, 6e-6f}) {
				points.push_back(Vector3(bx + n, 0.5f + m, -2.f - n));
				points.push_back(Vector3(0.25f - m, bx + n, bx - m));
			}
	uint32_t state = 12345;
	for (int i = 0; i < 4000; ++i) {
		state = state * 1664525u + 1013904223u;
		const Vector3 &base = points[state % points.size()];
		const float wobble = float(int(state >> 24) - 128) * 1e-7f;
		points.push_back(Vector3(base.x + wobble, base.y, base.z - wobble));
	}
	IsoSurface surface;
	BucketWeld reference;
	for (size_t i = 0; i < points.size(); ++i)
		ASSERT_EQ(surface.AddVertex(points[i]), reference.Add(points[i])) << "point " << i;

	// Whole fields, at a scale that puts every point in one unit cube and at one that spreads them.
	for (const Vector3 &scale : {Vector3(1, 1, 1), Vector3(1.f / 20, 1.f / 20, 1.f / 20), Vector3(3, 0.5f, 7)}) {
		IsoSurface polygonised;
		PolygoniseIsoSurface(20, 20, 20, Sphere(20, 7.3f), 0, polygonised, scale);
		PolygoniseIsoSurface(20, 20, 20, Sphere(20, 5.1f), 0, polygonised, scale);
		BucketWeld model;
		std::vector<uint32_t> expected;
		for (const Vector3 &v : polygonised.vertices)
			expected.push_back(model.Add(v));
		for (uint32_t i = 0; i < expected.size(); ++i)
			ASSERT_EQ(expected[i], i) << "the surface holds no two points the rule welds";
		IsoSurface again;
		for (uint32_t i = 0; i < polygonised.indices.size(); ++i)
			again.AddVertex(polygonised.vertices[polygonised.indices[i]]);
		EXPECT_EQ(again.vertices.size(), polygonised.vertices.size());
	}
}

// Vertices of an earlier, larger field are sampled clamped into the current one; non-numbers in the
// field and a zero scale give no crash and no non-number normal lengths past 1.
TEST(IsoSurface, HostileFieldsStayInsideTheirSamples) {
	IsoSurface surface;
	PolygoniseIsoSurface(16, 16, 16, Sphere(16, 6.3f), 0, surface);
	const uint32_t kept = surface.vertices.size();
	PolygoniseIsoSurface(2, 2, 2, Sphere(2, 1), 0, surface);
	EXPECT_GE(surface.normals.size(), kept);
	EXPECT_EQ(surface.normals.size(), surface.vertices.size());

	const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
	for (const float odd : {nan, inf, -inf, 3e38f}) {
		IsoSurface hostile;
		PolygoniseIsoSurface(3, 3, 3, Field(3, 3, 3, [odd](int x, int, int) { return x % 2 ? odd : 0.f; }), 0.5f,
		                     hostile, Vector3(1e30f, 1, 1));
		EXPECT_EQ(hostile.normals.size(), hostile.vertices.size());
	}

	vx::test::RecordedLog log;
	IsoSurface flat;
	PolygoniseIsoSurface(8, 8, 8, Sphere(8, 3.3f), 0, flat, Vector3(1, 0, 1));
	EXPECT_EQ(flat.normals.size(), flat.vertices.size());
	EXPECT_EQ(log.Take("warn|Iso-surface normals skipped").size(), 1u);
}

TEST(IsoSurface, AShortFieldIsRefusedWithoutReadingIt) {
	struct Case {
		uint32_t w, h, d;
		uint64_t bytes;
	};
	const Case cases[] = {{1, 1, 1, 27 * 4 - 1}, {0, 0, 0, 0}, {65534, 65534, 1, 0}, {0xFFFFFFFFu, 0xFFFFFFFFu, 2, 64}};
	for (const Case &c : cases) {
		vx::test::RecordedLog log;
		BinaryBlob blob;
		for (uint64_t i = 0; i < c.bytes; ++i)
			blob.WriteUnsignedByte(0);
		IsoSurface surface;
		PolygoniseIsoSurface(c.w, c.h, c.d, blob, 0.5f, surface);
		EXPECT_EQ(surface.vertices.size(), 0u);
		EXPECT_EQ(log.Take("error|Invalid BinaryBlob size").size(), 1u) << c.w;
	}
	EXPECT_EQ(IsoSurfaceFieldFloatCount(65534, 65534, 1), 65536ull * 65536ull * 3ull);
	EXPECT_EQ(IsoSurfaceFieldFloatCount(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu), UINT64_MAX);
	BinaryBlob exact = Field(1, 1, 1, [](int, int, int) { return 0.f; });
	EXPECT_TRUE(IsoSurfaceFieldFits(exact, 1, 1, 1));
}

TEST(IsoSurface, ToCoreGeometryGivesOneTriangleWithNormalsPerSurfaceTriangle) {
	IsoSurface surface;
	PolygoniseIsoSurface(8, 8, 8, Sphere(8, 3.3f), 0, surface);
	const uint32_t n = surface.GetTriangleCount();
	shared_ptr<Geometry> geometry(new Geometry);
	IsoSurfaceToCoreGeometry(surface, *geometry);
	ASSERT_EQ(geometry->GetPolygonCount(), n);
	ASSERT_EQ(geometry->GetVertexCount(), surface.vertices.size());
	EXPECT_EQ(geometry->PrimitiveBinding.count(), 3 * n);
	EXPECT_EQ(geometry->GetVertexNormalCount(), 3 * n);
	ASSERT_EQ(geometry->GetMaterialCount(), 1u);
	EXPECT_STREQ(geometry->GetMaterial(0), "@core/materials/default.mat");
	for (uint32_t p = 0; p < n; ++p) {
		EXPECT_EQ(geometry->GetPolygonVertexCount(p), 3u);
		EXPECT_EQ(geometry->GetPolygonMaterialIndex(p), 0u);
	}
	for (uint32_t i = 0; i < 3 * n; ++i) {
		EXPECT_EQ(geometry->PrimitiveBinding[i], surface.indices[i]);
		const Vector3 &a = geometry->VertexNormal[i], &b = surface.normals[surface.indices[i]];
		EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z);
	}
	EXPECT_TRUE(geometry->Validate());
}

} // namespace
} // namespace vx::core

// Core geometries converted into display lists over a renderer that keeps the bytes of every
// buffer: the split, the fans, vertex sharing, the vertex format, the bone palette, broken input,
// and what a render geometry hands out while a frame is gathered.
#include "engine/geometry/geometry.h"
#include "engine/geometry/geometry_document.h"
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_primitive.h"
#include "tests/engine/geometry/mesh_fixtures.h"
#include "tests/engine/render_system/recording_render_system.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace vx::render {
namespace {

using test::RecordingRenderSystem;
using vx::test::BuildMesh;

// n separate triangles of one material, triangle i in the plane z = 0 at x = i.
void BuildTriangles(core::Geometry &g, uint32_t n) {
	g.SetName("mesh");
	g.AllocateVertex(3 * n);
	g.AllocatePolygon(n);
	for (uint32_t i = 0; i < n; ++i) {
		g.SetVertex(3 * i, float(i), 0, 0);
		g.SetVertex(3 * i + 1, float(i), 1, 0);
		g.SetVertex(3 * i + 2, float(i) + 1, 0, 0);
		g.SetPolygon(i, 3, 0);
	}
	g.AllocatePolygonBinding();
	for (uint32_t i = 0; i < n; ++i) {
		const uint32_t corners[] = {3 * i, 3 * i + 1, 3 * i + 2};
		g.SetPolygonBinding(i, 3, corners);
	}
	g.AllocateMaterialTable(1);
	g.SetMaterial(0, "");
}

// The unit cube's 8 corners and 6 quads; per-corner normals either the face's (corners disagree
// at every vertex) or the vertex's own direction (they agree), which a nudge moves along x at
// vertex 0: by +nudge in face 2, by -nudge in face 5, not in face 0.
void BuildCube(core::Geometry &g, bool face_normals, float nudge = 0) {
	BuildMesh(g, {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
	          {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}}, {{2, 3, 7, 6}}, {{1, 2, 6, 5}}, {{0, 4, 7, 3}}}, {""});
	g.AllocateVertexNormal(24);
	const Vector3 faces[] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
	for (uint32_t p = 0; p < 6; ++p)
		for (uint32_t c = 0; c < 4; ++c) {
			const Vector3 v = g.Vertex[g.GetPolygonBinding(p)[c]];
			const float moved = g.GetPolygonBinding(p)[c] != 0 ? 0 : p == 2 ? nudge : p == 5 ? -nudge : 0;
			g.SetVertexNormal(4 * p + c, face_normals ? faces[p] : v * 0.57735f + Vector3(moved, 0, 0));
		}
}

class RenderGeometries : public RecordingRenderSystem {
protected:
	// Converted inline (no task workers).
	sGeometry Convert(core::Geometry &core, Geometry *into = nullptr) {
		sGeometry geometry(into ? into : new Geometry("converted"));
		CoreGeometryToRenderGeometry(system.get(), &core, geometry.get());
		return geometry;
	}
	std::vector<uint16_t> Indices(const DisplayList &list) {
		return renderer->ContentsAs<uint16_t>(list.index_buffer.get());
	}
	std::vector<uint8_t> Vertices(const DisplayList &list) { return renderer->Contents(list.vertex_buffer.get()); }
	uint32_t VertexCount(const DisplayList &list) {
		return uint32_t(Vertices(list).size() / list.vertex_layout.stride);
	}
	Vector3 PositionOf(const DisplayList &list, uint32_t vertex) {
		Vector3 p;
		std::memcpy(&p, Vertices(list).data() + vertex * list.vertex_layout.stride, 12);
		return p;
	}
};

// 16383 triangles fill one list; one more opens a second list that starts at that polygon.
TEST_F(RenderGeometries, ListsSplitAt16383Triangles) {
	struct Case {
		uint32_t triangles;
		std::vector<uint32_t> index_counts;
	};
	const Case cases[] = {{1, {3}}, {16383, {3 * 16383}}, {16384, {3 * 16383, 3}}, {2 * 16383 + 1, {49149, 49149, 3}}};
	for (const Case &c : cases) {
		shared_ptr<core::Geometry> core(new core::Geometry);
		BuildTriangles(*core, c.triangles);
		sGeometry geometry = Convert(*core);
		ASSERT_EQ(geometry->display_lists.count(), c.index_counts.size()) << c.triangles;
		for (uint32_t i = 0; i < c.index_counts.size(); ++i) {
			const DisplayList &list = geometry->display_lists[i];
			EXPECT_EQ(list.index_count, c.index_counts[i]) << c.triangles;
			EXPECT_EQ(Indices(list).size(), list.index_count) << c.triangles;
			EXPECT_EQ(list.index_type, gpu::ValueUShort);
			// Its first triangle is the first polygon not in the lists before it.
			EXPECT_EQ(PositionOf(list, 0).x, float(i * 16383)) << c.triangles;
			EXPECT_EQ(list.bounds.mn.x, float(i * 16383)) << c.triangles;
		}
		// The geometry's box is every list's.
		EXPECT_EQ(geometry->GetMinMax().mn, Vector3(0, 0, 0));
		EXPECT_EQ(geometry->GetMinMax().mx, Vector3(float(c.triangles), 1, 0));
		EXPECT_EQ(geometry->GetState(), gpu::Resource::Ready);
	}
}

// Polygons are cut into fans around their first corner, at any corner count.
TEST_F(RenderGeometries, PolygonsBecomeFans) {
	for (uint32_t corners : {3u, 4u, 6u, 200u, 255u}) {
		shared_ptr<core::Geometry> core(new core::Geometry);
		core->SetName("fan");
		core->AllocateVertex(corners);
		std::vector<uint32_t> ring(corners);
		for (uint32_t i = 0; i < corners; ++i) {
			core->SetVertex(i, float(i), float(i % 2), 0);
			ring[i] = i;
		}
		core->AllocatePolygon(1);
		core->SetPolygon(0, int(corners), 0);
		core->AllocatePolygonBinding();
		core->SetPolygonBinding(0, corners, ring.data());
		core->AllocateMaterialTable(1);
		sGeometry geometry = Convert(*core);
		ASSERT_EQ(geometry->display_lists.count(), 1u) << corners;
		const DisplayList &list = geometry->display_lists[0];
		ASSERT_EQ(list.index_count, 3 * (corners - 2)) << corners;
		const std::vector<uint16_t> indices = Indices(list);
		for (uint32_t t = 0; t < corners - 2; ++t) {
			EXPECT_EQ(indices[3 * t], 0) << corners;
			EXPECT_EQ(indices[3 * t + 1], t + 1) << corners;
			EXPECT_EQ(indices[3 * t + 2], t + 2) << corners;
		}
		EXPECT_EQ(VertexCount(list), corners);
	}
}

// Corners that agree on every attribute share one vertex; disagreeing ones get their own.
// Normals disagree from 1e-5 apart on, compared between every two polygons at a vertex: nudged
// by 6e-6 each way, vertex 0's corners are each close to the first one but 1.2e-5 from each other.
TEST_F(RenderGeometries, CornersShareVerticesWhereTheyAgree) {
	struct Case {
		bool face_normals;
		float nudge;
		uint32_t vertices;
	};
	const Case cases[] = {{true, 0, 24}, {false, 0, 8}, {false, 4e-6f, 8}, {false, 6e-6f, 10}, {false, 2e-5f, 10}};
	for (const auto &[face_normals, nudge, vertices] : cases) {
		shared_ptr<core::Geometry> core(new core::Geometry);
		BuildCube(*core, face_normals, nudge);
		sGeometry geometry = Convert(*core);
		ASSERT_EQ(geometry->display_lists.count(), 1u);
		const DisplayList &list = geometry->display_lists[0];
		EXPECT_EQ(VertexCount(list), vertices) << nudge;
		EXPECT_EQ(list.index_count, 36u);
		// Every triangle's corners are distinct positions of the cube.
		const std::vector<uint16_t> indices = Indices(list);
		for (uint32_t i = 0; i < indices.size(); ++i)
			EXPECT_LT(indices[i], vertices);
		EXPECT_EQ(geometry->GetMinMax().mn, Vector3(-1, -1, -1));
		EXPECT_EQ(geometry->GetMinMax().mx, Vector3(1, 1, 1));
	}
}

// A quad (a, b, c, d) gives (a, b, c) and (a, c, d); two quads sharing an edge share its
// vertices when nothing per corner tells them apart.
TEST_F(RenderGeometries, SharedEdgesOfQuads) {
	shared_ptr<core::Geometry> core(new core::Geometry);
	BuildMesh(*core, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {2, 1, 0}, {2, 0, 0}},
	          {{{0, 1, 2, 3}}, {{3, 2, 4, 5}}}, {""});
	sGeometry geometry = Convert(*core);
	ASSERT_EQ(geometry->display_lists.count(), 1u);
	const DisplayList &list = geometry->display_lists[0];
	EXPECT_EQ(Indices(list), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5}));
	EXPECT_EQ(VertexCount(list), 6u);
	EXPECT_EQ(PositionOf(list, 4), Vector3(2, 1, 0));
}

// Lists come by material in table order; polygons of a material past the table, and polygons of
// fewer than three corners, give none.
TEST_F(RenderGeometries, ListsFollowTheMaterialTable) {
	shared_ptr<core::Geometry> core(new core::Geometry);
	BuildMesh(*core, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {5, 0, 0}, {5, 1, 0}, {6, 0, 0}, {9, 0, 0}, {9, 1, 0}},
	          {{{0, 1, 2}, 1}, {{3, 4, 5}, 0}, {{6, 7, 0}, 5}, {{6, 7}, 0}}, {"", ""});
	sGeometry geometry = Convert(*core);
	EXPECT_EQ(geometry->GetMaterialCount(), 2u);
	ASSERT_EQ(geometry->display_lists.count(), 2u);
	EXPECT_EQ(geometry->display_lists[0].bounds.mn.x, 5.f);
	EXPECT_EQ(geometry->display_lists[1].bounds.mn.x, 0.f);
	EXPECT_EQ(geometry->GetMinMax().mx.x, 6.f);
}

// The attributes the core geometry holds, packed in the table's order and forms.
TEST_F(RenderGeometries, VertexFormat) {
	shared_ptr<core::Geometry> core(new core::Geometry);
	BuildMesh(*core, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{{0, 1, 2}}}, {""});
	core->AllocateVertexNormal(3);
	const float nan = std::numeric_limits<float>::quiet_NaN();
	for (uint32_t i = 0; i < 2; ++i)
		core->SetVertexNormal(i, -1.5f, 0.5f, 0.999f);
	core->SetVertexNormal(2, nan, nan, 1);
	const Color colors[] = {{0.8f, 2, -1, 0.5f}, {nan, nan, nan, nan}, {1, 1, 1, 1}};
	core->AllocateRgb(3);
	core->SetRgb(0, 3, colors);
	const Vector2 uvs[] = {{0.25f, 0.75f}, {1, 0}, {0, 1}};
	core->AllocateUVChannels(1, 3);
	core->SetUV(0, 0, 3, uvs);

	sGeometry geometry = Convert(*core);
	ASSERT_EQ(geometry->display_lists.count(), 1u);
	const DisplayList &list = geometry->display_lists[0];
	using core::VertexAttribute;
	ASSERT_EQ(list.vertex_layout.GetAttributeCount(), 4u);
	EXPECT_EQ(list.vertex_layout.GetSemantic(0), VertexAttribute::Position);
	EXPECT_EQ(list.vertex_layout.GetSemantic(1), VertexAttribute::Normal);
	EXPECT_EQ(list.vertex_layout.GetSemantic(2), VertexAttribute::Color0);
	EXPECT_EQ(list.vertex_layout.GetSemantic(3), VertexAttribute::UV0);
	EXPECT_TRUE(list.vertex_layout.IsNormalized(1));
	EXPECT_TRUE(list.vertex_layout.IsNormalized(2));
	ASSERT_EQ(list.vertex_layout.stride, 28);
	const std::vector<uint8_t> bytes = Vertices(list);
	ASSERT_EQ(bytes.size(), 3u * 28);
	float position[3], uv[2];
	std::memcpy(position, bytes.data(), 12);
	EXPECT_EQ(Vector3(position[0], position[1], position[2]), Vector3(1, 2, 3));
	// Normals clamp, scale by 127 and cut toward zero; the fourth byte pads.
	EXPECT_EQ(int8_t(bytes[12]), -127);
	EXPECT_EQ(int8_t(bytes[13]), 63);
	EXPECT_EQ(int8_t(bytes[14]), 126);
	EXPECT_EQ(bytes[15], 0);
	// Colours clamp to [0, 1], scale by 255 and cut.
	EXPECT_EQ(bytes[16], 204);
	EXPECT_EQ(bytes[17], 255);
	EXPECT_EQ(bytes[18], 0);
	EXPECT_EQ(bytes[19], 127);
	std::memcpy(uv, bytes.data() + 20, 8);
	EXPECT_EQ(uv[0], 0.25f);
	EXPECT_EQ(uv[1], 0.75f);
	// What is no number packs as 0.
	EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 28 + 16, bytes.begin() + 28 + 20), std::vector<uint8_t>(4, 0));
	EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 56 + 12, bytes.begin() + 56 + 16),
	          (std::vector<uint8_t>{0, 0, 127, 0}));
}

// Eight attributes fit a layout: with a tangent frame, a skin, a colour and two UV channels the
// second channel goes, from layout and vertex alike, with one warning.
TEST_F(RenderGeometries, AttributesPastEightDropTheLaterUVChannels) {
	shared_ptr<core::Geometry> core(new core::Geometry);
	BuildMesh(*core, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{{0, 1, 2}}}, {""});
	core->AllocateVertexNormal(3);
	core->AllocateRgb(3);
	core->AllocateUVChannels(2, 3);
	core->AllocateVertexTangent(3);
	core->VertexSkin.allocate(3);
	for (core::GeometrySkin &skin : core->VertexSkin)
		skin = core::GeometrySkin{255, 0, 0, 0, 7, 0, 0, 0};
	log.Take();
	sGeometry geometry = Convert(*core);
	ASSERT_EQ(geometry->display_lists.count(), 1u);
	const gpu::VertexLayout &layout = geometry->display_lists[0].vertex_layout;
	using core::VertexAttribute;
	const VertexAttribute::Semantic expected[] = {
	    VertexAttribute::Position, VertexAttribute::Normal,    VertexAttribute::Color0,    VertexAttribute::UV0,
	    VertexAttribute::Tangent,  VertexAttribute::Bitangent, VertexAttribute::BoneIndex, VertexAttribute::BoneWeight};
	ASSERT_EQ(layout.GetAttributeCount(), 8u);
	for (uint32_t i = 0; i < 8; ++i)
		EXPECT_EQ(layout.GetSemantic(i), expected[i]) << i;
	EXPECT_EQ(layout.stride, 12 + 4 + 4 + 8 + 4 + 4 + 4 + 4);
	EXPECT_EQ(VertexCount(geometry->display_lists[0]), 3u);
	EXPECT_EQ(Lines("warn|Geometry 'mesh' has 2 UV channels").size(), 1u);
	// Bone 7 is palette position 0.
	const std::vector<uint8_t> bytes = Vertices(geometry->display_lists[0]);
	EXPECT_EQ(bytes[36], 0);
	EXPECT_EQ(bytes[40], 255);
}

// A list takes no polygon once its palette holds 44 bones; a polygon that pushes it past 48
// drops the further influences (index 0, weight 0) with one error each.
TEST_F(RenderGeometries, BonePalette) {
	struct Case {
		uint32_t triangles;    // each with 4 bones of its own
		uint32_t last_corners; // a last polygon of that many corners, each with 4 new bones
		size_t lists;
		size_t errors;
	};
	const Case cases[] = {{11, 0, 1, 0}, {12, 0, 2, 0}, {10, 5, 1, 12}};
	for (const Case &c : cases) {
		shared_ptr<core::Geometry> core(new core::Geometry);
		const uint32_t vertices = 3 * c.triangles + c.last_corners;
		core->SetName("skinned");
		core->AllocateVertex(vertices);
		core->VertexSkin.allocate(vertices);
		uint16_t bone = 0;
		for (uint32_t v = 0; v < vertices; ++v) {
			core->SetVertex(v, float(v), float(v % 3 == 1), 0);
			// A triangle's three corners share their bones; the last polygon's corners do not.
			if (v < 3 * c.triangles && v % 3 != 0)
				bone -= 4;
			core->VertexSkin[v] =
			    core::GeometrySkin{64, 64, 64, 63, bone, uint16_t(bone + 1), uint16_t(bone + 2), uint16_t(bone + 3)};
			bone += 4;
		}
		core->AllocatePolygon(c.triangles + (c.last_corners ? 1 : 0));
		for (uint32_t t = 0; t < c.triangles; ++t)
			core->SetPolygon(t, 3, 0);
		if (c.last_corners)
			core->SetPolygon(c.triangles, int(c.last_corners), 0);
		core->AllocatePolygonBinding();
		std::vector<uint32_t> run(vertices);
		for (uint32_t v = 0; v < vertices; ++v)
			run[v] = v;
		for (uint32_t t = 0; t < c.triangles; ++t)
			core->SetPolygonBinding(t, 3, run.data() + 3 * t);
		if (c.last_corners)
			core->SetPolygonBinding(c.triangles, c.last_corners, run.data() + 3 * c.triangles);
		core->AllocateMaterialTable(1);
		log.Take();
		sGeometry geometry = Convert(*core);
		ASSERT_EQ(geometry->display_lists.count(), c.lists) << c.triangles;
		EXPECT_EQ(Lines("error|Bone array safeguard exceeded").size(), c.errors) << c.triangles;
		if (!c.last_corners)
			continue;
		// The last polygon's first two corners fill the palette to 48; the other corners' bones are
		// dropped.
		const DisplayList &list = geometry->display_lists[0];
		const std::vector<uint8_t> bytes = Vertices(list);
		const uint32_t stride = list.vertex_layout.stride, first = 3 * c.triangles;
		for (uint32_t corner = 0; corner < c.last_corners; ++corner)
			for (uint32_t slot = 0; slot < 4; ++slot) {
				const uint8_t index = bytes[(first + corner) * stride + 12 + slot];
				const uint8_t weight = bytes[(first + corner) * stride + 16 + slot];
				if (corner < 2) {
					EXPECT_EQ(index, 40 + 4 * corner + slot);
					EXPECT_NE(weight, 0);
				} else {
					EXPECT_EQ(index, 0);
					EXPECT_EQ(weight, 0);
				}
			}
	}
}

// Inconsistent input never reaches the writing pass: the geometry fails with an error and keeps
// nothing of an earlier mesh.
TEST_F(RenderGeometries, InconsistentCoreGeometriesFail) {
	struct Case {
		const char *what;
		void (*spoil)(core::Geometry &);
	};
	const Case cases[] = {
	    {"index past the vertices",
	     [](core::Geometry &g) {
		     const uint32_t corners[] = {0, 1, 9};
		     g.SetPolygonBinding(0, 3, corners);
	     }},
	    {"short normals", [](core::Geometry &g) { g.AllocateVertexNormal(2); }},
	    {"short colours", [](core::Geometry &g) { g.VertexColor.resize(1); }},
	    {"short tangent frames", [](core::Geometry &g) { g.VertexTangentFrame.resize(5); }},
	    {"short UV channel", [](core::Geometry &g) { g.VertexUVSet[0].resize(2); }},
	    {"sizes past the binding", [](core::Geometry &g) { g.SetPolygonVertexCount(0, 4); }},
	    {"binding longer than the sizes", [](core::Geometry &g) { g.PrimitiveBinding.resize(4); }},
	    {"short skin", [](core::Geometry &g) { g.VertexSkin.resize(2); }},
	};
	for (const Case &c : cases) {
		shared_ptr<core::Geometry> good(new core::Geometry);
		BuildTriangles(*good, 2);
		sGeometry geometry = Convert(*good);
		ASSERT_EQ(geometry->display_lists.count(), 1u);

		shared_ptr<core::Geometry> core(new core::Geometry);
		BuildTriangles(*core, 1);
		core->AllocateUVChannels(1, 3);
		core->VertexSkin.allocate(3);
		c.spoil(*core);
		log.Take();
		Convert(*core, geometry.get());
		EXPECT_TRUE(geometry->IsFailed()) << c.what;
		EXPECT_TRUE(geometry->IsReady()) << c.what;
		EXPECT_EQ(geometry->display_lists.count(), 0u) << c.what;
		EXPECT_EQ(geometry->GetMaterialCount(), 0u) << c.what;
		EXPECT_EQ(Lines("error|Failed to load core geometry 'mesh'").size(), 1u) << c.what;
	}
}

// No vertex or no polygon: no list, the bounds as they were, and Ready all the same.
TEST_F(RenderGeometries, EmptyGeometriesBecomeReadyWithoutLists) {
	for (bool vertices : {false, true}) {
		shared_ptr<core::Geometry> core(new core::Geometry);
		if (vertices)
			BuildMesh(*core, {{0, 0, 0}}, {}, {""});
		else
			BuildMesh(*core, {}, {}, {""});
		sGeometry geometry(new Geometry("empty"));
		geometry->bounds = MinMax(Vector3(1, 2, 3), Vector3(4, 5, 6));
		Convert(*core, geometry.get());
		EXPECT_EQ(geometry->GetState(), gpu::Resource::Ready);
		EXPECT_EQ(geometry->display_lists.count(), 0u);
		EXPECT_EQ(geometry->GetMinMax().mn, Vector3(1, 2, 3));
		EXPECT_EQ(geometry->GetMaterialCount(), 1u);
	}
}

// Converting again leaves exactly the new lists and slots, however few fewer they are.
TEST_F(RenderGeometries, ConvertingAgainKeepsNothingOfTheOldMesh) {
	shared_ptr<core::Geometry> big(new core::Geometry);
	BuildMesh(*big, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{{0, 1, 2}, 0}, {{0, 2, 1}, 1}, {{1, 2, 0}, 2}}, {"", "", ""});
	sGeometry geometry = Convert(*big);
	ASSERT_EQ(geometry->display_lists.count(), 3u);
	ASSERT_EQ(geometry->GetMaterialCount(), 3u);

	shared_ptr<core::Geometry> small(new core::Geometry);
	BuildTriangles(*small, 1);
	Convert(*small, geometry.get());
	EXPECT_EQ(geometry->display_lists.count(), 1u);
	EXPECT_EQ(geometry->GetMaterialCount(), 1u);

	geometry->Free();
	EXPECT_FALSE(geometry->IsReady());
	EXPECT_EQ(geometry->display_lists.count(), 0u);
	EXPECT_EQ(geometry->GetMaterialCount(), 0u);
	// Bounds and LodDistance stay for the reload.
	EXPECT_EQ(geometry->GetMinMax().mx, Vector3(1, 1, 0));
	EXPECT_EQ(geometry->LodDistance, 100.f);
}

// SetMaterial replaces the slot's material in every list drawn with that object, whichever slot
// the list came from; out of range it changes nothing.
TEST_F(RenderGeometries, SetMaterialReplacesTheObjectInEveryList) {
	shared_ptr<core::Geometry> core(new core::Geometry);
	BuildMesh(*core, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{{0, 1, 2}, 0}, {{0, 2, 1}, 1}}, {"", ""});
	sGeometry geometry = Convert(*core);
	ASSERT_EQ(geometry->display_lists.count(), 2u);
	shared_ptr<Material> a(new Material("a")), b(new Material("b"));
	geometry->materials[0] = a;
	geometry->materials[1] = a;
	geometry->display_lists[0].material = a;
	geometry->display_lists[1].material = a;
	EXPECT_TRUE(geometry->SetMaterial(1, b.get()));
	EXPECT_EQ(geometry->GetMaterial(0), a);
	EXPECT_EQ(geometry->GetMaterial(1), b);
	EXPECT_EQ(geometry->display_lists[0].material, b);
	EXPECT_EQ(geometry->display_lists[1].material, b);
	EXPECT_FALSE(geometry->SetMaterial(2, a.get()));
	EXPECT_EQ(geometry->GetMaterial(2), nullptr);
	EXPECT_EQ(geometry->display_lists[0].material, b);
}

// A geometry counts as ready only once its materials are.
TEST_F(RenderGeometries, ReadinessWaitsForTheMaterials) {
	sGeometry geometry(new Geometry("g"));
	EXPECT_FALSE(geometry->IsReady());
	geometry->SetReady();
	EXPECT_TRUE(geometry->IsReady());
	shared_ptr<Material> loading(new Material("m"));
	geometry->materials.resize(2);
	geometry->materials[1] = loading;
	EXPECT_FALSE(geometry->IsReady());
	loading->SetFailed();
	EXPECT_TRUE(geometry->IsReady());
}

// The chain walked by distance and pass, with LodDistance L = 10 on the geometry, 20 on its proxy.
TEST_F(RenderGeometries, SelectLod) {
	sGeometry near(new Geometry("near")), middle(new Geometry("middle")), far(new Geometry("far")),
	    shadow(new Geometry("shadow"));
	for (Geometry *g : {near.get(), middle.get(), far.get(), shadow.get()})
		g->SetReady();
	near->LodDistance = 10;
	near->LodProxy = middle;
	middle->LodDistance = 20;
	middle->LodProxy = far;
	far->LodDistance = 1000;
	near->ShadowProxy = shadow;
	middle->flags = core::Geometry::ShadowProxyNull;

	struct Case {
		float distance;
		IRenderable::Context context;
		Geometry *expected;
	};
	const Case cases[] = {
	    {0, IRenderable::ContextDefault, near.get()},    {9.9f, IRenderable::ContextDefault, near.get()},
	    {10, IRenderable::ContextDefault, middle.get()}, {19.9f, IRenderable::ContextDefault, middle.get()},
	    {20, IRenderable::ContextDefault, far.get()},    {5000, IRenderable::ContextDefault, far.get()},
	    {5, IRenderable::ContextShadow, shadow.get()},   {15, IRenderable::ContextShadow, nullptr},
	    {25, IRenderable::ContextShadow, far.get()},
	};
	const Matrix4 view = Matrix4::TranslationMatrix(Vector3(1, 2, 3));
	for (const Case &c : cases) {
		const Matrix4 world = Matrix4::TranslationMatrix(Vector3(1, 2, 3 + c.distance));
		EXPECT_EQ(Geometry::SelectLod(near.get(), world, view, c.context), c.expected) << c.distance;
	}
	const Matrix4 at_20 = Matrix4::TranslationMatrix(Vector3(1, 2, 23));
	EXPECT_EQ(Geometry::SelectLod(nullptr, at_20, view, IRenderable::ContextDefault), nullptr);
	// Nothing beyond the distance.
	middle->flags |= core::Geometry::LodProxyNull;
	EXPECT_EQ(Geometry::SelectLod(near.get(), at_20, view, IRenderable::ContextDefault), nullptr);
	// A proxy's readiness is not asked; the geometry's own is.
	middle->flags = 0;
	middle->SetNotReady();
	EXPECT_EQ(Geometry::SelectLod(near.get(), at_20, view, IRenderable::ContextDefault), far.get());
	near->SetNotReady();
	EXPECT_EQ(Geometry::SelectLod(near.get(), view, view, IRenderable::ContextDefault), nullptr);
	near->LodProxy.reset();
	middle->LodProxy.reset();
}

// A LodProxy chain that comes back on itself ends the walk with one error, however often it is
// walked, instead of looping on the render worker.
TEST_F(RenderGeometries, ALodLoopEnds) {
	sGeometry a(new Geometry("a")), b(new Geometry("b"));
	a->SetReady();
	a->LodProxy = b;
	b->LodProxy = a;
	log.Take();
	for (int i = 0; i < 3; ++i) {
		Geometry *chosen =
		    Geometry::SelectLod(a.get(), Matrix4::Identity, Matrix4::Identity, IRenderable::ContextDefault);
		EXPECT_TRUE(chosen == a.get() || chosen == b.get());
	}
	EXPECT_LE(Lines("error|Geometry 'a' has a LodProxy chain that loops").size(), 1u);
	b->LodProxy.reset();
}

// One primitive per list whose material has a surface shader drawing in the context, in that
// surface's pass, carrying the list's buffers and the caller's world, picking id and skin.
TEST_F(RenderGeometries, GetRenderPrimitives) {
	Save("@test/opaque.isl", "variant { pixel { source %{ %constant% = vec3(1.0); %} } }");
	Save("@test/blended.isl", "surface { blend: alpha } variant { pixel { source %{ %constant% = vec3(1.0); %} } }");
	shared_ptr<core::Geometry> core(new core::Geometry);
	BuildMesh(*core, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
	          {{{0, 1, 2}, 0}, {{0, 2, 1}, 1}, {{1, 2, 0}, 2}, {{1, 0, 2}, 3}}, {"", "", "", ""});
	sGeometry geometry = Convert(*core);
	ASSERT_EQ(geometry->display_lists.count(), 4u);
	shared_ptr<Material> opaque(new Material("opaque")), blended(new Material("blended")), bare(new Material("bare"));
	opaque->surface_shader = system->LoadSurfaceShader("@test/opaque.isl");
	blended->surface_shader = system->LoadSurfaceShader("@test/blended.isl");
	ASSERT_TRUE(opaque->surface_shader && blended->surface_shader);
	// List n is slot n's; slot 3 stays null.
	const shared_ptr<Material> slots[] = {opaque, blended, bare};
	for (uint32_t n = 0; n < 3; ++n) {
		geometry->materials[n] = slots[n];
		geometry->display_lists[n].material = slots[n];
	}

	const Matrix4 world = Matrix4::TranslationMatrix(Vector3(10, 0, 0));
	const int skin = 0;
	PrimitiveLists lists;
	geometry->GetRenderPrimitives(world, 77, &skin, lists, IRenderable::ContextDefault);
	ASSERT_EQ(lists.primitives[RenderPass::Opaque].size(), 1u);
	ASSERT_EQ(lists.primitives[RenderPass::Transparent].size(), 1u);
	EXPECT_EQ(lists.primitives[RenderPass::Shadow].size(), 0u);
	const RenderPrimitive &p = lists.primitives[RenderPass::Opaque][0];
	const DisplayList &list = geometry->display_lists[0];
	EXPECT_EQ(p.material, opaque.get());
	EXPECT_EQ(p.index_count, 3u);
	EXPECT_EQ(p.index_buffer, list.index_buffer.get());
	EXPECT_EQ(p.vertex_buffer, list.vertex_buffer.get());
	EXPECT_EQ(std::memcmp(&p.vertex_layout, &list.vertex_layout, sizeof(p.vertex_layout)), 0);
	EXPECT_EQ(p.picking_id, 77u);
	EXPECT_EQ(p.skin, &skin);
	EXPECT_EQ(p.primitive_type, gpu::PrimitiveTriangle);
	EXPECT_EQ(p.bounds.mn, Vector3(10, 0, 0));
	EXPECT_EQ(p.bounds.mx, Vector3(11, 1, 0));
	EXPECT_EQ(lists.primitives[RenderPass::Transparent][0].material, blended.get());

	// In shadow passes the blended surface draws nothing.
	lists.Clear();
	geometry->GetRenderPrimitives(world, 0, nullptr, lists, IRenderable::ContextShadow);
	EXPECT_EQ(lists.primitives[RenderPass::Shadow].size(), 1u);
	EXPECT_EQ(lists.primitives[RenderPass::Transparent].size(), 0u);
	EXPECT_EQ(lists.primitives[RenderPass::Opaque].size(), 0u);
}

// The render-side settings go back into the core geometry, which is saved; a core geometry of
// another material count is refused after its flags and proxies are written.
TEST_F(RenderGeometries, SaveRenderGeometry) {
	shared_ptr<core::Geometry> core(new core::Geometry);
	BuildMesh(*core, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{{0, 1, 2}, 0}, {{0, 2, 1}, 1}}, {"x", "y"});
	core->SetName("@test/saved.json");
	sGeometry geometry = Convert(*core);
	geometry->flags = core::Geometry::LodProxyNull;
	geometry->LodDistance = 42;
	geometry->LodProxy = new Geometry("@test/far.json");
	shared_ptr<Material> material(new Material("@test/chosen.mat"));
	geometry->materials[1] = material;

	ASSERT_TRUE(SaveRenderGeometry(*geometry, *core));
	shared_ptr<core::Geometry> saved(core::LoadCoreGeometry("@test/saved.json"));
	ASSERT_TRUE(saved);
	EXPECT_EQ(saved->flags, uint32_t(core::Geometry::LodProxyNull));
	EXPECT_EQ(saved->LodDistance, 42.f);
	EXPECT_STREQ(saved->LodProxy.text(), "@test/far.json");
	EXPECT_STREQ(saved->ShadowProxy.text(), "");
	EXPECT_STREQ(saved->GetMaterial(0), "");
	EXPECT_STREQ(saved->GetMaterial(1), "@test/chosen.mat");
	EXPECT_EQ(saved->GetPolygonCount(), 2u);

	ASSERT_TRUE(SaveRenderGeometry(*geometry, *core, "@test/elsewhere.json"));
	EXPECT_TRUE(filesystem.Exists(string("@test/elsewhere.json")));

	shared_ptr<core::Geometry> other(new core::Geometry);
	BuildTriangles(*other, 1);
	other->SetName("@test/other.json");
	EXPECT_FALSE(SaveRenderGeometry(*geometry, *other));
	EXPECT_EQ(other->LodDistance, 42.f);
	EXPECT_FALSE(filesystem.Exists(string("@test/other.json")));
}

} // namespace
} // namespace vx::render

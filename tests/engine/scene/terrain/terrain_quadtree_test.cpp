// The patch meshes and the quadtree of a terrain's draw, without a GPU: the index and vertex
// contents of the fixed meshes, the neighbour tables against the quadrant geometry, and the
// patches a view chooses, drawn into a renderer that records what it is asked. The level
// difference of every leaf is checked against the leaves' own boxes.
#include "engine/math/frustum_planes.h"
#include "engine/math/projection.h"
#include "engine/picture/picture.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/math_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/render_system/render_primitive.h"
#include "engine/renderer/renderer.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/scene_types.h"
#include "engine/scene/terrain/terrain.h"
#include "engine/scene/terrain/terrain_patch_mesh.h"
#include "engine/scene/terrain/terrain_primitive.h"
#include "engine/scene/terrain/terrain_renderable.h"
#include "engine/scene/transforms/transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace vx::render {

struct SurfaceShaderTestAccess {
	static void SetDrawState(SurfaceShader &surface, uint8_t state) { surface.draw_state = state; }
};

} // namespace vx::render

namespace vx::core {
namespace {

constexpr float kPi = 3.14159265358979f;

// Every triangle's three indices inside the vertex list, and the triangle's signed area in the
// X-Z plane (x, z as written), which tells its winding.
double SignedArea(const TerrainPatchMesh &mesh, size_t t) {
	auto at = [&](uint16_t i) { return std::pair<double, double>(mesh.vertices[2 * i], mesh.vertices[2 * i + 1]); };
	const auto [ax, az] = at(mesh.indices[3 * t]);
	const auto [bx, bz] = at(mesh.indices[3 * t + 1]);
	const auto [cx, cz] = at(mesh.indices[3 * t + 2]);
	return (bx - ax) * (cz - az) - (cx - ax) * (bz - az);
}

// The total area covered, in units of one quad (1/64 of the patch per side), and whether every
// triangle has the winding of the full patch.
struct Coverage {
	double quads;
	bool same_winding;
};
Coverage CoverageOf(const TerrainPatchMesh &mesh) {
	const double quad = (65535.0 / 64) * (65535.0 / 64);
	const double reference = SignedArea(MakeTerrainFullPatch(), 0);
	Coverage c{0, true};
	for (size_t t = 0; t < mesh.indices.size() / 3; ++t) {
		const double a = SignedArea(mesh, t);
		c.quads += std::abs(a) / 2 / quad;
		c.same_winding = c.same_winding && (a > 0) == (reference > 0);
	}
	return c;
}

TEST(TerrainPatchMesh, FullAndInnerPatches) {
	const TerrainPatchMesh full = MakeTerrainFullPatch(), inner = MakeTerrainInnerPatch();
	EXPECT_EQ(full.indices.size(), 24576u);
	EXPECT_EQ(full.vertices.size(), 2u * 65 * 65);
	EXPECT_EQ(inner.indices.size(), 23064u);
	EXPECT_EQ(inner.vertices.size(), 2u * 63 * 63);
	// Row j, column k at trunc(k/64 · 65535), trunc(j/64 · 65535); the inner one shifted by one.
	EXPECT_EQ(full.vertices[0], 0);
	EXPECT_EQ(full.vertices[2 * 64], 65535);
	EXPECT_EQ(full.vertices[2 * 1], 1023);
	EXPECT_EQ(full.vertices[2 * 65 + 1], 1023);
	EXPECT_EQ(full.vertices[2 * (65 * 65 - 1) + 1], 65535);
	EXPECT_EQ(inner.vertices[0], 1023);
	EXPECT_EQ(inner.vertices[2 * 62], 64511);
	// The first quad: (f, e, f+1), (f+1, e, e+1).
	EXPECT_EQ(std::vector<uint16_t>(full.indices.begin(), full.indices.begin() + 6),
	          (std::vector<uint16_t>{0, 65, 1, 1, 65, 66}));
	for (const TerrainPatchMesh *mesh : {&full, &inner})
		EXPECT_LT(*std::max_element(mesh->indices.begin(), mesh->indices.end()), mesh->vertices.size() / 2);
	EXPECT_NEAR(CoverageOf(full).quads, 64 * 64, 1);
	EXPECT_NEAR(CoverageOf(inner).quads, 62 * 62, 1);
	EXPECT_TRUE(CoverageOf(inner).same_winding);
}

// Every strip has 3n + 186 indices for n = 64 / 2^level, its outer vertices on the edge, its
// inner ones 1/64 inside, covers the ring piece of its side (64 - 1 quads' worth: the corners
// are shared with the neighbouring sides' triangles) and faces the way the patch does.
TEST(TerrainPatchMesh, BorderStrips) {
	struct Edge {
		int along, edge;
		uint16_t outer, inner;
	};
	const Edge edges[4] = {{0, 1, 65535, 64511}, {0, 1, 0, 1023}, {1, 0, 0, 1023}, {1, 0, 65535, 64511}};
	for (uint32_t side = 0; side < 4; ++side)
		for (uint32_t level = 0; level <= 5; ++level) {
			SCOPED_TRACE("side " + std::to_string(side) + ", level " + std::to_string(level));
			const TerrainPatchMesh strip = MakeTerrainBorderStrip(side, level);
			const uint32_t n = 64u >> level;
			ASSERT_EQ(strip.indices.size(), 3 * n + 186);
			ASSERT_EQ(strip.vertices.size(), 2 * (n + 1 + 63));
			const Edge &e = edges[side];
			for (uint32_t i = 0; i <= n; ++i) {
				EXPECT_EQ(strip.vertices[2 * i + e.edge], e.outer);
				EXPECT_EQ(strip.vertices[2 * i + e.along], uint16_t(uint64_t(i) * 65535 / n));
			}
			for (uint32_t j = 0; j < 63; ++j) {
				EXPECT_EQ(strip.vertices[2 * (n + 1 + j) + e.edge], e.inner);
				EXPECT_EQ(strip.vertices[2 * (n + 1 + j) + e.along], uint16_t((j + 1) * 65535 / 64));
			}
			EXPECT_LT(*std::max_element(strip.indices.begin(), strip.indices.end()), strip.vertices.size() / 2);
			const Coverage c = CoverageOf(strip);
			// The trapezoid between the edge (64 quads long) and the inner row (62 long).
			EXPECT_NEAR(c.quads, 63, 0.1);
			EXPECT_TRUE(c.same_winding);
		}
	EXPECT_EQ(MakeTerrainBorderStrip(0, 5).indices.size(), 192u);
	EXPECT_EQ(MakeTerrainBorderStrip(3, 0).indices.size(), 378u);
	EXPECT_TRUE(MakeTerrainBorderStrip(4, 0).indices.empty());
	EXPECT_TRUE(MakeTerrainBorderStrip(0, 6).indices.empty());
}

// The tables agree with the quadrant boxes: the neighbour in the parent touches the child on that
// side, and the mirrored quadrant sits across the side's edge.
TEST(TerrainQuadtree, NeighbourTablesMatchTheQuadrantBoxes) {
	const MinMax parent(Vector3(0, 0, 0), Vector3(2, 1, 2));
	// The unit step that crosses each side.
	const float step[4][2] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
	for (uint32_t side = 0; side < 4; ++side)
		for (uint32_t q = 0; q < 4; ++q) {
			const MinMax box = TerrainQuadrantBox(parent, q);
			const float x = box.mn.x + 0.5f + step[side][0], z = box.mn.z + 0.5f + step[side][1];
			int inside = -1;
			for (uint32_t k = 0; k < 4; ++k) {
				const MinMax other = TerrainQuadrantBox(parent, k);
				if (x > other.mn.x && x < other.mx.x && z > other.mn.z && z < other.mx.z)
					inside = int(k);
			}
			EXPECT_EQ(TerrainPrimitive::neighbour_in_parent[side * 4 + q], inside) << side << " " << q;
			// Across the edge in a neighbouring parent of the same size, wrapping round.
			const float wx = std::fmod(x + 2, 2.f), wz = std::fmod(z + 2, 2.f);
			for (uint32_t k = 0; k < 4; ++k) {
				const MinMax other = TerrainQuadrantBox(parent, k);
				if (wx > other.mn.x && wx < other.mx.x && wz > other.mn.z && wz < other.mx.z)
					EXPECT_EQ(TerrainPrimitive::mirrored_quadrant[side * 4 + q], k) << side << " " << q;
			}
		}
	// Quadrant 0 is low X and high Z.
	const MinMax q0 = TerrainQuadrantBox(parent, 0);
	EXPECT_EQ(q0.mn.x, 0);
	EXPECT_EQ(q0.mn.z, 1);
}

// Records what the patch draws ask: the index buffer of each draw, its count and the patch values.
class RecordingRenderer : public gpu::Renderer {
public:
	struct Draw {
		const gpu::Buffer *indices;
		uint32_t count;
		gpu::PrimitiveType type;
		Vector3 origin, size;
	};
	void SetIndexSource(gpu::Buffer *buffer) override { index_source = buffer; }
	void SetShaderFloat3(const gpu::ShaderVariable &v, const float *f, uint32_t) override {
		(v.location == 1 ? origin : size) = Vector3(f[0], f[1], f[2]);
	}
	void DrawIndexed(gpu::PrimitiveType type, uint32_t count, gpu::ValueType, uint32_t) override {
		draws.push_back({index_source, count, type, origin, size});
	}
	gpu::Buffer *index_source = nullptr;
	Vector3 origin, size;
	std::vector<Draw> draws;
};

// A terrain of size (64, 8, 64) whose heightmap is one value, its meshes as buffers that hold
// nothing but the right index counts.
class TerrainQuadtreeView : public ::testing::Test {
protected:
	void SetUp() override {
		renderable = new TerrainRenderable(nullptr);
		renderable->local_box = MinMax(Vector3(-32, 0, -32), Vector3(32, 8, 32));
		SetHeights([](uint32_t, uint32_t) { return 0; });
		for (uint32_t kind = 0; kind < TerrainRenderable::patch_kind_count; ++kind) {
			TerrainPatch &patch = *renderable->GetPatch(kind);
			patch.index_buffer = new gpu::Buffer;
			patch.vertex_buffer = new gpu::Buffer;
			patch.index_count = kind == 0 ? 24576 : kind == 1 ? 23064 : 3 * (64u >> ((kind - 2) % 6)) + 186;
		}
		settings.size = Vector3(64, 8, 64);
		settings.min_precision = 0.01f;
	}

	// A heightmap of 256 x 256 samples.
	template <class F> void SetHeights(F sample) {
		std::vector<uint16_t> samples(256 * 256);
		for (uint32_t z = 0; z < 256; ++z)
			for (uint32_t x = 0; x < 256; ++x)
				samples[z * 256 + x] = uint16_t(sample(x, z));
		Picture picture(256, 256, Picture::Gray16, samples.data());
		ASSERT_TRUE(renderable->pyramid.Build(picture));
	}

	// kind of the patch whose index buffer this is.
	int KindOf(const gpu::Buffer *buffer) const {
		for (uint32_t kind = 0; kind < TerrainRenderable::patch_kind_count; ++kind)
			if (renderable->GetPatch(kind)->index_buffer.get() == buffer)
				return int(kind);
		return -1;
	}

	// The primitive refined for a camera whose world matrix is eye, and its leaves.
	std::vector<TerrainPrimitive::Patch> Refine(TerrainPrimitive &primitive, const Matrix4 &eye,
	                                            const Matrix44 &projection, float viewport = 64) {
		EXPECT_TRUE(primitive.Refine(eye.InversedFast() * settings.world, projection, fRect(0, 0, viewport, viewport)));
		std::vector<TerrainPrimitive::Patch> patches(TerrainPrimitive::capacity);
		patches.resize(primitive.CollectPatches(patches.data(), uint32_t(patches.size())));
		return patches;
	}

	shared_ptr<TerrainRenderable> renderable;
	TerrainPrimitive::Settings settings;
};

// A camera at position looking along +Z turned by pitch about X (positive pitch looks down).
Matrix4 Eye(const Vector3 &position, float pitch) {
	return Matrix4::TransformationMatrix(position, Vector3(pitch, 0, 0));
}

const Matrix44 kOrtho64 = ComputeOrthographicProjectionMatrix(0.1f, 1000, 64, Vector2(1, 1));
const Matrix44 kPerspective = ComputePerspectiveProjectionMatrix(0.1f, 1000, 1, Vector2(1, 1));

// The level difference of every leaf from the leaves' boxes alone: on each side, the leaf across
// the edge's midpoint, log2 of how much larger it is; 0 at the border or towards a finer one. The
// leaves are painted into a grid of the finest leaf's cells of the 64 x 64 terrain at (-32, -32).
void ExpectDifferencesFromGeometry(const std::vector<TerrainPrimitive::Patch> &patches) {
	float finest = 64;
	for (const TerrainPrimitive::Patch &p : patches)
		finest = std::min(finest, p.box.mx.x - p.box.mn.x);
	const int side = int(std::lround(64 / finest));
	std::vector<int> grid(size_t(side) * side, -1);
	auto cell = [&](float v) { return int(std::floor((v + 32) / finest)); };
	for (size_t i = 0; i < patches.size(); ++i) {
		const MinMax &b = patches[i].box;
		for (int z = cell(b.mn.z); z < cell(b.mx.z); ++z)
			for (int x = cell(b.mn.x); x < cell(b.mx.x); ++x)
				grid[size_t(z) * side + x] = int(i);
	}
	for (const TerrainPrimitive::Patch &p : patches) {
		const float w = p.box.mx.x - p.box.mn.x, cx = (p.box.mn.x + p.box.mx.x) / 2, cz = (p.box.mn.z + p.box.mx.z) / 2;
		const float probes[4][2] = {{cx, p.box.mx.z + finest / 2},
		                            {cx, p.box.mn.z - finest / 2},
		                            {p.box.mn.x - finest / 2, cz},
		                            {p.box.mx.x + finest / 2, cz}};
		for (uint32_t s = 0; s < 4; ++s) {
			const int x = cell(probes[s][0]), z = cell(probes[s][1]);
			const int across = x >= 0 && x < side && z >= 0 && z < side ? grid[size_t(z) * side + x] : -1;
			uint32_t want = 0;
			if (across >= 0) {
				const float ratio = (patches[across].box.mx.x - patches[across].box.mn.x) / w;
				want = ratio > 1 ? uint32_t(std::lround(std::log2(ratio))) : 0;
			}
			EXPECT_EQ(p.differences[s], want)
			    << "side " << s << " of the leaf at " << p.box.mn.x << ", " << p.box.mn.z << " size " << w;
		}
	}
}

TEST_F(TerrainQuadtreeView, ChoicesOfViews) {
	struct Row {
		const char *name;
		Matrix4 eye;
		Matrix44 projection;
		int32_t threshold, max_recursion;
		uint32_t records, leaves;
	};
	// Looking along +Z at the flat terrain edge on from 100 in front: the box is a line on screen,
	// 2 wide in device units over 64 pixels, extent 128, and 128 / 64 = 2 is not above 2.
	const Matrix4 edge_on = Eye(Vector3(0, 0, -100), 0);
	const Row rows[] = {
	    {"extent / 64 equal to the threshold", edge_on, kOrtho64, 2, 24, 1, 1},
	    {"just above the threshold", edge_on, kOrtho64, 1, 24, 5, 4},
	    {"max recursion 0", Eye(Vector3(0, 20, 0), kPi / 2), kPerspective, 1, 0, 1, 1},
	    {"behind the viewer", Eye(Vector3(0, 4, -100), kPi), kPerspective, 1, 24, 1, 0},
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.name);
		settings.subdivision_threshold = row.threshold;
		settings.max_recursion = row.max_recursion;
		TerrainPrimitive primitive(renderable.get(), settings);
		const std::vector<TerrainPrimitive::Patch> patches = Refine(primitive, row.eye, row.projection);
		EXPECT_EQ(primitive.GetRecordCount(), row.records);
		EXPECT_EQ(patches.size(), row.leaves);
		if (row.leaves == 0)
			EXPECT_EQ(primitive.GetRecord(0).state, TerrainPrimitive::Culled);
	}
}

// A low camera near the -X edge looking down at a slant: the detail falls off with distance and
// every leaf's differences agree with the leaves' boxes.
TEST_F(TerrainQuadtreeView, GradedDetailAgreesWithTheGeometry) {
	settings.subdivision_threshold = 1;
	for (const Matrix4 &eye : {Eye(Vector3(-30, 3, 0), kPi / 4), Eye(Vector3(10, 6, -40), kPi / 5)}) {
		TerrainPrimitive primitive(renderable.get(), settings);
		const std::vector<TerrainPrimitive::Patch> patches = Refine(primitive, eye, kPerspective, 1024);
		ASSERT_GT(patches.size(), 16u);
		ExpectDifferencesFromGeometry(patches);
	}
}

// The heightmap rises to the top in the one column of samples just below x = 16, seen at 45
// degrees through an orthographic view of 4 pixels per unit: flat boxes stop at side 16 (depth 2),
// the boxes over the column refine down to max recursion 4. The leaf [12, 16] x [0, 4] at depth 4
// meets the flat [16, 32] at depth 2 on its +X side: it draws the inner patch, strip [3][2] (16
// outer segments) and strips [s][0] elsewhere, all with its own box.
TEST_F(TerrainQuadtreeView, ALeafTwoLevelsFinerThanItsPlusXNeighbour) {
	SetHeights([](uint32_t x, uint32_t) { return x == 191 ? 65535 : 0; });
	settings.size = Vector3(64, 64, 64);
	renderable->local_box = MinMax(Vector3(-32, 0, -32), Vector3(32, 64, 32));
	settings.subdivision_threshold = 3;
	settings.max_recursion = 4;
	TerrainPrimitive primitive(renderable.get(), settings);
	const Matrix44 ortho = ComputeOrthographicProjectionMatrix(0.1f, 1000, 128, Vector2(1, 1));
	const std::vector<TerrainPrimitive::Patch> patches =
	    Refine(primitive, Eye(Vector3(0, 60, -60), kPi / 4), ortho, 512);
	ExpectDifferencesFromGeometry(patches);
	const auto found = std::find_if(patches.begin(), patches.end(), [](const TerrainPrimitive::Patch &p) {
		return p.box.mn.x == 12 && p.box.mx.x == 16 && p.box.mn.z == 0 && p.box.mx.z == 4;
	});
	ASSERT_NE(found, patches.end());
	const TerrainPrimitive::Patch &leaf = *found;
	EXPECT_EQ(std::vector<int>(leaf.differences, leaf.differences + 4), (std::vector<int>{0, 0, 0, 2}));

	RecordingRenderer recorder;
	gpu::ShaderVariable origin, size;
	origin.location = 1;
	size.location = 2;
	primitive.DrawPatches(recorder, origin, size);
	std::vector<int> kinds;
	std::vector<uint32_t> counts;
	for (const RecordingRenderer::Draw &d : recorder.draws)
		if (d.origin == leaf.box.mn && d.size == leaf.box.mx - leaf.box.mn) {
			kinds.push_back(KindOf(d.indices));
			counts.push_back(d.count);
			EXPECT_EQ(d.type, gpu::PrimitiveTriangle);
		}
	// inner, then [0][0], [1][0], [2][0], [3][2].
	EXPECT_EQ(kinds, (std::vector<int>{1, 2 + 0, 2 + 6, 2 + 12, 2 + 18 + 2}));
	EXPECT_EQ(counts, (std::vector<uint32_t>{23064, 378, 378, 378, 3 * 16 + 186}));
	// Every leaf's draws: the full patch alone when all differences are 0, else the inner patch
	// and one strip per side up to 5.
	size_t expected = 0;
	for (const TerrainPrimitive::Patch &p : patches) {
		const bool full = !(p.differences[0] | p.differences[1] | p.differences[2] | p.differences[3]);
		expected += full ? 1 : 1 + std::count_if(p.differences, p.differences + 4, [](uint8_t d) { return d <= 5; });
	}
	EXPECT_EQ(recorder.draws.size(), expected);
}

// Wireframe draws the same indices as lines; max recursion 0 draws the full patch alone.
TEST_F(TerrainQuadtreeView, OneLeafAndWireframe) {
	settings.max_recursion = 0;
	settings.wireframe = true;
	TerrainPrimitive primitive(renderable.get(), settings);
	Refine(primitive, Eye(Vector3(0, 20, 0), kPi / 2), kOrtho64);
	RecordingRenderer recorder;
	primitive.DrawPatches(recorder, gpu::ShaderVariable(), gpu::ShaderVariable());
	ASSERT_EQ(recorder.draws.size(), 1u);
	EXPECT_EQ(KindOf(recorder.draws[0].indices), 0);
	EXPECT_EQ(recorder.draws[0].count, 24576u);
	EXPECT_EQ(recorder.draws[0].type, gpu::PrimitiveLine);
}

// A camera a hair above the ground with the finest settings would want far more records than the
// block holds: subdivision stops past 7680, every record stays inside the block, and the leaves
// still tile the terrain without overlap.
TEST_F(TerrainQuadtreeView, SubdivisionStopsAtTheRecordCap) {
	settings.subdivision_threshold = 1;
	settings.max_recursion = 32;
	TerrainPrimitive primitive(renderable.get(), settings);
	const std::vector<TerrainPrimitive::Patch> patches =
	    Refine(primitive, Eye(Vector3(0, 2, -32), kPi / 6), kPerspective, 4096);
	EXPECT_GT(primitive.GetRecordCount(), TerrainPrimitive::record_limit);
	EXPECT_LE(primitive.GetRecordCount(), TerrainPrimitive::capacity);
	double area = 0;
	for (const TerrainPrimitive::Patch &p : patches)
		area += double(p.box.mx.x - p.box.mn.x) * double(p.box.mx.z - p.box.mn.z);
	// Culled boxes aside, the leaves cover no more than the terrain.
	EXPECT_LE(area, 64.0 * 64.0 + 1e-3);
	ExpectDifferencesFromGeometry(patches);
}

// Sizes that are zero or not a number, a view from inside the terrain's box: no crash, no record
// past the block, and nothing for a size that is not a number.
TEST_F(TerrainQuadtreeView, BadSizesAndAViewFromInside) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	struct Row {
		Vector3 size;
		MinMax box;
		bool drawn;
	};
	const Row rows[] = {
	    {Vector3(0, 0, 0), MinMax(Vector3(0, 0, 0), Vector3(0, 0, 0)), true},
	    {Vector3(nan, 8, 64), MinMax(Vector3(nan, 0, -32), Vector3(nan, 8, 32)), false},
	    {Vector3(64, 8, 64), MinMax(Vector3(-32, 0, -32), Vector3(32, 8, 32)), true},
	};
	for (const Row &row : rows) {
		settings.size = row.size;
		settings.subdivision_threshold = 1;
		renderable->local_box = row.box;
		TerrainPrimitive primitive(renderable.get(), settings);
		const std::vector<TerrainPrimitive::Patch> patches =
		    Refine(primitive, Eye(Vector3(0, 4, 0), kPi / 4), kPerspective);
		EXPECT_LE(primitive.GetRecordCount(), TerrainPrimitive::capacity);
		EXPECT_EQ(!patches.empty(), row.drawn);
	}
}

// The renderable adds one primitive per call to the list of the pass its surface draws the context
// in, carrying the terrain's settings and its node's world matrix and uid; the lists delete it.
// Nothing without a surface shader, in a pass the surface does not draw (a shadow pass of a
// surface that casts none), or once the terrain is gone.
TEST(TerrainRenderable, OnePrimitivePerPassTheSurfaceDraws) {
	static std::once_flag once;
	std::call_once(once, [] {
		RegisterBasicTypes(GetTypeRegistry());
		RegisterMathTypes(GetTypeRegistry());
		RegisterSceneTypes(GetTypeRegistry());
	});
	shared_ptr<Node> node(new Node("ground"));
	const Matrix4 world = Matrix4::TransformationMatrix(Vector3(1000, 0, 0), Vector3(0, kPi / 2, 0));
	node->AddComponent(new Transform(world));
	shared_ptr<Terrain> terrain(new Terrain);
	node->AddComponent(terrain.get());
	terrain->SetSize(Vector3(64, 8, 64));
	terrain->SetMaxRecursion(7);
	terrain->SetWireframe(true);
	TerrainRenderable &renderable = *terrain->GetTerrainRenderable();
	renderable.local_box = MinMax(Vector3(-32, 0, -32), Vector3(32, 8, 32));
	const FrustumPlanes planes{};
	render::PrimitiveLists lists;
	auto gather = [&](render::IRenderable::Context context) {
		renderable.GetRenderPrimitives(planes, Matrix4(), planes, Matrix4(), lists, context);
	};
	gather(render::IRenderable::ContextDefault);
	EXPECT_TRUE(lists.custom[render::RenderPass::Opaque].empty());

	// The pass of each context by the surface's draw state.
	struct Row {
		uint8_t draw_state;
		uint32_t opaque, transparent, shadow;
	};
	for (const Row &row : {Row{0, 1, 0, 0}, Row{render::SurfaceShader::CastShadow, 1, 0, 1},
	                       Row{render::SurfaceShader::AlphaBlending | render::SurfaceShader::CastShadow, 0, 1, 0}}) {
		shared_ptr<render::SurfaceShader> surface(new render::SurfaceShader("terrain.isl"));
		render::SurfaceShaderTestAccess::SetDrawState(*surface, row.draw_state);
		renderable.surface_shader = surface;
		gather(render::IRenderable::ContextDefault);
		gather(render::IRenderable::ContextShadow);
		EXPECT_EQ(lists.custom[render::RenderPass::Opaque].size(), row.opaque) << int(row.draw_state);
		EXPECT_EQ(lists.custom[render::RenderPass::Transparent].size(), row.transparent) << int(row.draw_state);
		EXPECT_EQ(lists.custom[render::RenderPass::Shadow].size(), row.shadow) << int(row.draw_state);
		lists.Clear();
	}
	renderable.surface_shader = new render::SurfaceShader("terrain.isl");
	gather(render::IRenderable::ContextDefault);
	gather(render::IRenderable::ContextDefault);
	ASSERT_EQ(lists.custom[render::RenderPass::Opaque].size(), 2u);
	const auto *primitive = static_cast<const TerrainPrimitive *>(lists.custom[render::RenderPass::Opaque][0]);
	EXPECT_EQ(primitive->GetSettings().size, Vector3(64, 8, 64));
	EXPECT_EQ(primitive->GetSettings().max_recursion, 7);
	EXPECT_TRUE(primitive->GetSettings().wireframe);
	EXPECT_EQ(primitive->GetSettings().uid, node->GetUid());
	EXPECT_TRUE(primitive->GetSettings().world == world);
	// The box where the node puts it: turned a quarter and moved 1000 along X.
	const MinMax placed = primitive->GetMinMax();
	EXPECT_NEAR(placed.mn.x, 968, 1e-3);
	EXPECT_NEAR(placed.mx.x, 1032, 1e-3);
	EXPECT_NEAR(placed.mx.y, 8, 1e-3);
	lists.Clear();

	node->RemoveComponent(terrain.get());
	shared_ptr<TerrainRenderable> left(&renderable);
	terrain.reset();
	gather(render::IRenderable::ContextDefault);
	EXPECT_TRUE(lists.custom[render::RenderPass::Opaque].empty());
}

} // namespace
} // namespace vx::core

// Immediate drawing against a renderer that keeps every buffer's bytes: what each draw reads
// (indices, packed vertices, program, texture, world matrix), buffer growth, the split of calls
// past what 16-bit indices address, and the debug shapes.
#include "engine/geometry/geometry.h"
#include "engine/math/frustum.h"
#include "engine/render_system/debug_shapes.h"
#include "engine/render_system/immediate_vertex.h"
#include "tests/engine/geometry/mesh_fixtures.h"
#include "tests/engine/render_system/immediate_recorder.h"
#include "tests/engine/render_system/render_system_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace vx::render {
namespace {

using test::ImmediateFixture;
using Vertex = ImmediateVertex;

// Adds the sizes of the system's two streaming buffers to the fixture. Each helper asks the system
// for its buffer anew on every call, so the answer stays right after a growth that replaced the
// buffer.
class ImmediateDrawing : public ImmediateFixture {
protected:
	uint64_t IndexBytes() { return renderer->GetBufferSize(RenderSystemTestAccess::ImmediateIndexBuffer(*system)); }
	uint64_t VertexBytes() { return renderer->GetBufferSize(RenderSystemTestAccess::ImmediateVertexBuffer(*system)); }
};

// The default tolerance of 0 demands exact coordinates, which suits positions that are copied
// through. Callers pass a small tolerance where the expected point comes out of trigonometry.
void ExpectPosition(const Vertex &v, const Vector3 &p, const std::string &what, float tolerance = 0) {
	EXPECT_NEAR(v.x, p.x, tolerance) << what;
	EXPECT_NEAR(v.y, p.y, tolerance) << what;
	EXPECT_NEAR(v.z, p.z, tolerance) << what;
}

// Packing clamps to 0..1, scales and drops the fraction, without rounding: 0.5 * 255 = 127.5 gives
// 127, and 0.999 * 65535 = 65469.465 gives 65469. NaN has to end at 0, since converting it to an
// integer has no defined result in C++.
TEST(ImmediateVertexPacking, ClampsAndTruncates) {
	const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
	const struct {
		float value;
		uint8_t byte;
		uint16_t word;
	} cases[] = {{1.5f, 255, 65535}, {1.0f, 255, 65535}, {0.5f, 127, 32767}, {0.0f, 0, 0},  {-0.2f, 0, 0},
	             {nan, 0, 0},        {inf, 255, 65535},  {-inf, 0, 0},       {-0.0f, 0, 0}, {0.999f, 254, 65469}};
	for (const auto &c : cases) {
		EXPECT_EQ(PackUnitByte(c.value), c.byte) << c.value;
		EXPECT_EQ(PackUnitShort(c.value), c.word) << c.value;
	}
	// Only colour and uv are squeezed into 0..1. The position stays in floats, so a negative or
	// huge coordinate such as 3e9 must come through unchanged.
	const Vertex v = PackImmediateVertex({1, -2, 3e9f}, {1.5f, -0.2f, nan, 0.5f}, {1.0f, 0.5f});
	EXPECT_EQ(v.x, 1);
	EXPECT_EQ(v.y, -2);
	EXPECT_EQ(v.z, 3e9f);
	EXPECT_EQ((std::vector<int>{v.rgba[0], v.rgba[1], v.rgba[2], v.rgba[3]}), (std::vector<int>{255, 0, 0, 127}));
	EXPECT_EQ(v.u, 65535);
	EXPECT_EQ(v.v, 32767);
}

// Null arrays are allowed: each missing one is replaced by a default, which is the origin for
// positions, opaque white for colours and zero for uvs. Ten lines need 20 vertices, and the
// generated indices simply count them from 0 to 19.
TEST_F(ImmediateDrawing, LinesWithoutArraysAreWhiteAtTheOriginWithGeneratedIndices) {
	system->DrawLine(10, nullptr);
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 1u);
	const auto &d = draws[0];
	EXPECT_EQ(d.primitive, gpu::PrimitiveLine);
	EXPECT_EQ(d.index_count, 20u);
	EXPECT_EQ(d.index_type, gpu::ValueUShort);
	// Three floats, four colour bytes and two 16-bit uvs make 12 + 4 + 4 = 20 bytes.
	EXPECT_EQ(d.stride, 20u);
	for (uint16_t i = 0; i < 20; ++i) {
		EXPECT_EQ(d.indices[i], i);
		const Vertex v = d.Vertex(i);
		ExpectPosition(v, {0, 0, 0}, "vertex " + std::to_string(i));
		EXPECT_EQ((std::vector<int>{v.rgba[0], v.rgba[1], v.rgba[2], v.rgba[3]}),
		          (std::vector<int>{255, 255, 255, 255}));
		EXPECT_EQ(v.u, 0);
		EXPECT_EQ(v.v, 0);
	}
	// The statistics count primitives, not vertices or indices: 20 indices are 10 lines.
	EXPECT_EQ(system->GetFrameStatistics().lines, 10u);
	// The plain forms choose no program and upload nothing.
	EXPECT_EQ(d.shader, "");
	EXPECT_FALSE(d.engine_values);
}

// One triangle reads three entries of each array. The first vertex carries colour values outside
// 0..1 and a NaN, the last one uvs outside 0..1, so clamping is checked on the way through a draw
// and not just in the packing functions.
TEST_F(ImmediateDrawing, ArraysArePackedVertexByVertex) {
	const float nan = std::numeric_limits<float>::quiet_NaN();
	const Vector3 positions[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
	const Color colors[3] = {{1.5f, -0.2f, nan, 0.5f}, {0, 0, 0, 0}, {1, 1, 1, 1}};
	const Vector2 uvs[3] = {{1.0f, 0.5f}, {0, 0}, {-1, 2}};
	system->DrawTriangle(1, positions, colors, uvs);
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 1u);
	const Vertex v0 = draws[0].Vertex(0), v2 = draws[0].Vertex(2);
	ExpectPosition(v0, positions[0], "first");
	ExpectPosition(v2, positions[2], "last");
	EXPECT_EQ((std::vector<int>{v0.rgba[0], v0.rgba[1], v0.rgba[2], v0.rgba[3]}), (std::vector<int>{255, 0, 0, 127}));
	EXPECT_EQ(v0.u, 65535);
	EXPECT_EQ(v0.v, 32767);
	// The uv {-1, 2} is clamped at both ends, so nothing is left here for a texture to repeat.
	EXPECT_EQ(v2.u, 0);
	EXPECT_EQ(v2.v, 65535);
	EXPECT_EQ(system->GetFrameStatistics().triangles, 1u);
}

// Growth goes to exactly what the call needs: 5000 triangles have 15000 vertices, so 15000 * 2 =
// 30000 index bytes and 15000 * 20 = 300000 vertex bytes. The later call of 10 triangles fits and
// must leave both sizes alone.
TEST_F(ImmediateDrawing, BuffersGrowToTheCallAndNeverShrink) {
	EXPECT_EQ(IndexBytes(), 4096u);
	EXPECT_EQ(VertexBytes(), 16384u);
	system->DrawTriangle(5000, nullptr);
	EXPECT_EQ(IndexBytes(), 30000u);
	EXPECT_EQ(VertexBytes(), 300000u);
	system->DrawTriangle(10, nullptr);
	EXPECT_EQ(IndexBytes(), 30000u);
	EXPECT_EQ(VertexBytes(), 300000u);
	// Both draws are taken together, so the second call must not have spoiled what was recorded of
	// the first, although they share the buffers.
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 2u);
	EXPECT_EQ(draws[0].index_count, 15000u);
	EXPECT_EQ(draws[1].index_count, 30u);
	EXPECT_EQ(draws[0].indices.back(), 14999);
}

// With the caller's own indices the number of vertices can't be derived from the number of lines,
// so it is passed as the last argument: two lines read four indices but only three vertices.
// Reading a fourth position would run past the end of the array.
TEST_F(ImmediateDrawing, CallerIndicesReadExactlyTheGivenVertices) {
	const Vector3 positions[3] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
	const uint16_t indices[4] = {2, 0, 1, 2};
	system->DrawLine(2, positions, nullptr, nullptr, indices, 3);
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 1u);
	EXPECT_EQ(draws[0].indices, (std::vector<uint16_t>{2, 0, 1, 2}));
	for (uint32_t i = 0; i < 3; ++i)
		ExpectPosition(draws[0].Vertex(i), positions[i], "vertex");
	// The fourth slot is not written: only three vertices were given.
	EXPECT_EQ(draws[0].Vertex(3).rgba[0], 0xCD);
	EXPECT_EQ(system->GetFrameStatistics().lines, 2u);
}

// Generated 16-bit indices would wrap onto earlier vertices past 65536: such calls are split.
TEST_F(ImmediateDrawing, CallsPastSixteenBitIndicesAreSplit) {
	// A 16-bit index reaches vertices 0 to 65535, and a draw must hold whole primitives. That
	// gives 65536 / 2 = 32768 lines, or 65536 / 3 = 21845 triangles with 65535 vertices. So 50000
	// triangles, 150000 vertices, become 65535 + 65535 + 18930. The pairs of cases sit on either
	// side of each limit.
	const struct {
		const char *name;
		uint32_t count;
		std::vector<uint32_t> index_counts;
		uint32_t k; // vertices per primitive
	} cases[] = {
	    {"32768 lines fit one draw", 32768, {65536}, 2},      {"32769 lines", 32769, {65536, 2}, 2},
	    {"21845 triangles fit one draw", 21845, {65535}, 3},  {"21846 triangles", 21846, {65535, 3}, 3},
	    {"50000 triangles", 50000, {65535, 65535, 18930}, 3},
	};
	for (const auto &c : cases) {
		std::vector<Vector3> positions(size_t(c.count) * c.k);
		// Each vertex carries its own number as x, which a float holds exactly at this size, so a
		// draw that starts at the wrong place in the array shows up at once.
		for (size_t i = 0; i < positions.size(); ++i)
			positions[i] = {float(i), 0, 0};
		if (c.k == 2)
			system->DrawLine(c.count, positions.data());
		else
			system->DrawTriangle(c.count, positions.data());
		const auto draws = Take();
		ASSERT_EQ(draws.size(), c.index_counts.size()) << c.name;
		uint32_t first_vertex = 0;
		for (size_t i = 0; i < draws.size(); ++i) {
			EXPECT_EQ(draws[i].index_count, c.index_counts[i]) << c.name;
			// Generated indices start again from 0 in every part, so the last one is the part's
			// own count less one, not the position in the caller's array.
			EXPECT_EQ(draws[i].indices.back(), c.index_counts[i] - 1) << c.name;
			// Each draw reads the vertices that follow the previous draw's.
			EXPECT_EQ(draws[i].Vertex(0).x, float(first_vertex)) << c.name << " draw " << i;
			EXPECT_EQ(draws[i].Vertex(c.index_counts[i] - 1).x, float(first_vertex + c.index_counts[i] - 1)) << c.name;
			first_vertex += c.index_counts[i];
		}
	}
	// The counters add up over all five calls of the loop, and a split call counts each of its
	// primitives once.
	EXPECT_EQ(system->GetFrameStatistics().lines, 32768u + 32769u);
	EXPECT_EQ(system->GetFrameStatistics().triangles, 21845u + 21846u + 50000u);
}

// Texture and colours alone decide the shader; uvs have no say. A texture without uvs still gets
// the textured shader, and uvs without a texture change nothing.
TEST_F(ImmediateDrawing, AutoChoosesTheCoreShaderFromTextureAndColours) {
	shared_ptr<gpu::Texture> texture(renderer->NewTexture("t"));
	const Vector3 positions[3] = {};
	const Color colors[3] = {};
	const Vector2 uvs[3] = {};
	const struct {
		const char *name;
		gpu::Texture *texture;
		const Color *colors;
		const Vector2 *uvs;
		const char *shader;
	} cases[] = {
	    {"texture and colours", texture.get(), colors, uvs, "single_texture_color.isl"},
	    {"texture alone", texture.get(), nullptr, uvs, "single_texture.isl"},
	    {"texture without uvs", texture.get(), nullptr, nullptr, "single_texture.isl"},
	    {"colours and uvs, no texture", nullptr, colors, uvs, "single_color.isl"},
	    {"colours alone", nullptr, colors, nullptr, "single_color.isl"},
	    {"uvs alone", nullptr, nullptr, uvs, "simple.isl"},
	    {"nothing", nullptr, nullptr, nullptr, "simple.isl"},
	};
	for (const auto &c : cases) {
		// Form 0 draws triangles, 1 lines and 2 sprites, and all must choose alike. Sprites take
		// no uvs, so the null in that call stands for the scales, and the row's uvs go unused
		// there.
		for (int form = 0; form < 3; ++form) {
			if (form == 0)
				system->DrawTriangleAuto(1, positions, c.colors, c.uvs, c.texture);
			else if (form == 1)
				system->DrawLineAuto(1, positions, c.colors, c.uvs, c.texture);
			else
				system->DrawSpriteAuto(1, positions, c.colors, nullptr, c.texture, 1);
			const auto draws = Take();
			ASSERT_EQ(draws.size(), 1u) << c.name;
			EXPECT_EQ(draws[0].shader, c.shader) << c.name << " form " << form;
			EXPECT_TRUE(draws[0].engine_values) << c.name;
			// Rows without a texture make no claim about what is bound, since those draws follow
			// textured ones on the same renderer.
			if (c.texture) {
				EXPECT_EQ(draws[0].texture, c.texture) << c.name;
			}
		}
	}
}

// An Auto form has to settle its shader before it touches the buffers. If that fails it returns at
// once, so nothing is drawn with whichever program happened to be current, and nothing is counted.
TEST_F(ImmediateDrawing, AutoDrawsNothingWhenTheShaderCannotBeMadeCurrent) {
	renderer->refuse_shaders = true;
	const Vector3 positions[3] = {};
	// Drops the calls recorded so far, so that the check for an empty list below speaks only of
	// the three draws.
	renderer->calls.clear();
	system->DrawTriangleAuto(1, positions, nullptr, nullptr, nullptr);
	system->DrawLineAuto(1, positions, nullptr, nullptr, nullptr);
	system->DrawSpriteAuto(1, positions, nullptr, nullptr, nullptr, 1);
	EXPECT_TRUE(Take().empty());
	// Not a buffer was touched.
	EXPECT_TRUE(renderer->calls.empty());
	EXPECT_EQ(system->GetFrameStatistics().triangles, 0u);
}

// Two failures are tried in turn: a buffer that exists but can't be mapped, and one that can't be
// created. Either way the draw is dropped, and a later call must work again once the renderer
// gives in.
TEST_F(ImmediateDrawing, MissingBuffersSkipTheDraw) {
	const Vector3 positions[6] = {};
	renderer->refuse_maps = true;
	system->DrawTriangle(2, positions);
	system->DrawSprite(2, positions, nullptr, nullptr, 1);
	EXPECT_TRUE(Take().empty());
	renderer->refuse_maps = false;
	renderer->refuse_buffers = true;
	// The call must be this large to reach the refusal: 5000 triangles need far more than the
	// buffers' first sizes, whereas a small draw would fit without creating anything.
	system->DrawTriangle(5000, nullptr);
	EXPECT_TRUE(Take().empty());
	EXPECT_FALSE(log.Take().empty()) << "a buffer that cannot grow is logged";
	renderer->refuse_buffers = false;
	system->DrawTriangle(2, positions);
	EXPECT_EQ(Take().size(), 1u) << "the buffers are made again by the next call";
}

// A sprite's size is the distance from its centre to each side, so size 1 spans -1 to 1. Corners
// run from upper left clockwise as the camera sees them, with v growing downwards, and the two
// triangles share the diagonal from corner 0 to corner 2.
TEST_F(ImmediateDrawing, SpritesFaceTheCamera) {
	const Vector3 origin[1] = {{0, 0, 0}};
	system->DrawSprite(1, origin, nullptr, nullptr, 1);
	auto draws = Take();
	ASSERT_EQ(draws.size(), 1u);
	const Vector3 corners[4] = {{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}, {-1, -1, 0}};
	const uint16_t uvs[4][2] = {{0, 0}, {65535, 0}, {65535, 65535}, {0, 65535}};
	for (uint32_t i = 0; i < 4; ++i) {
		const Vertex v = draws[0].Vertex(i);
		ExpectPosition(v, corners[i], "corner " + std::to_string(i));
		EXPECT_EQ(v.u, uvs[i][0]);
		EXPECT_EQ(v.v, uvs[i][1]);
		EXPECT_EQ(v.rgba[3], 255);
	}
	EXPECT_EQ(draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
	EXPECT_EQ(system->GetFrameStatistics().triangles, 2u);

	// A camera turned a quarter about Y: right is -Z... the quad spans its axes; scales and colours
	// apply per sprite.
	renderer->SetViewMatrix(Matrix4::RotationMatrix({0, std::numbers::pi_v<float> / 2, 0}));
	const Vector3 two[2] = {{0, 0, 0}, {10, 0, 0}};
	const float scales[2] = {1, 3};
	const Color colors[2] = {{1, 0, 0, 1}, {0, 0, 1, 0.5f}};
	system->DrawSprite(2, two, colors, scales, 2);
	draws = Take();
	ASSERT_EQ(draws.size(), 1u);
	// The first two rows of the view matrix are the camera's right and up axes in world space.
	// Taking them from the renderer keeps the expectation free of any convention for the sign of
	// the rotation.
	const Vector3 right = renderer->GetViewMatrix().GetRow(0), up = renderer->GetViewMatrix().GetRow(1);
	ExpectPosition(draws[0].Vertex(0), (up - right) * 2, "first sprite", 1e-5f);
	// Vertex 5 is corner 1, upper right, of the second sprite. Its reach is size times scale, 2 *
	// 3 = 6, while the first sprite reaches 2 * 1 = 2.
	ExpectPosition(draws[0].Vertex(5), two[1] + (up + right) * 6, "second sprite", 1e-5f);
	EXPECT_EQ(draws[0].Vertex(4).rgba[2], 255);
	EXPECT_EQ(draws[0].Vertex(7).rgba[3], 127);
	EXPECT_EQ(draws[0].indices.size(), 12u);
	// The second sprite's indices start at 4, past the four corners of the first.
	EXPECT_EQ(draws[0].indices[6], 4);
}

// The limit lies in the vertices, not the indices. A sprite has 4 vertices, so 65536 / 4 = 16384
// sprites fit one draw, and their 16384 * 6 = 98304 indices may well exceed 65536. One sprite more
// opens a second draw of 6 indices.
TEST_F(ImmediateDrawing, SpritesPastSixteenBitIndicesAreSplit) {
	const Vector3 none[1] = {};
	system->DrawSprite(0, none, nullptr, nullptr, 1);
	system->DrawSprite(3, nullptr, nullptr, nullptr, 1);
	EXPECT_TRUE(Take().empty()) << "no count or no positions draw nothing";

	std::vector<Vector3> positions(16385);
	for (size_t i = 0; i < positions.size(); ++i)
		positions[i] = {float(i), 0, 0};
	// Size 0 folds all four corners onto the centre, so the x of any vertex is the number of its
	// sprite.
	system->DrawSprite(uint32_t(positions.size()), positions.data(), nullptr, nullptr, 0);
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 2u);
	EXPECT_EQ(draws[0].index_count, 98304u);
	EXPECT_EQ(draws[0].indices.back(), 65535);
	EXPECT_EQ(draws[1].index_count, 6u);
	EXPECT_EQ(draws[1].Vertex(0).x, 16384.f) << "the second draw holds the last sprite";
	EXPECT_EQ(system->GetFrameStatistics().triangles, 2u * 16385u);
}

// These quads don't use the packed vertex: each is five floats, position and uv, which also comes
// to 20 bytes and is therefore read with Float. They draw with the program already current, so the
// caller has to set one first.
TEST_F(ImmediateDrawing, ScreenQuadsAreClipSpaceCorners) {
	gpu::Shader *program = system->GetCoreShader(ShaderSingleTexture2D);
	renderer->SetShader(program);
	system->DrawFullscreenQuad({1, 1});
	// The first rectangle is the part of the texture, the second the part of the screen in 0..1.
	// The screen part maps to clip space by 2 * x - 1: x from 0.5 to 1 becomes 0 to 1, and y from
	// 0 to 0.25 becomes -1 to -0.5.
	system->DrawScreenQuad({0.25f, 0.5f, 0.75f, 1}, {0.5f, 0, 1, 0.25f});
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 2u);
	const float expected[2][4][5] = {
	    {{-1, -1, 1, 0, 0}, {1, -1, 1, 1, 0}, {1, 1, 1, 1, 1}, {-1, 1, 1, 0, 1}},
	    {{0, -1, 1, 0.25f, 0.5f}, {1, -1, 1, 0.75f, 0.5f}, {1, -0.5f, 1, 0.75f, 1}, {0, -0.5f, 1, 0.25f, 1}}};
	for (int q = 0; q < 2; ++q) {
		const auto &d = draws[q];
		EXPECT_EQ(d.indices, (std::vector<uint16_t>{2, 1, 0, 3, 2, 0}));
		EXPECT_EQ(d.primitive, gpu::PrimitiveTriangle);
		EXPECT_EQ(d.stride, 20u);
		EXPECT_EQ(d.shader, "single_texture_2d.isl") << "the caller's program stays current";
		EXPECT_TRUE(d.engine_values);
		for (uint32_t v = 0; v < 4; ++v)
			for (uint32_t f = 0; f < 5; ++f)
				EXPECT_EQ(d.Float(v, f), expected[q][v][f]) << "quad " << q << " vertex " << v << " float " << f;
	}
	// Screen quads stay out of the statistics, although each of them draws two triangles.
	EXPECT_EQ(system->GetFrameStatistics().triangles, 0u);
	EXPECT_EQ(system->GetFrameStatistics().lines, 0u);
}

// Each debug shape: its draws, its lines' ends and the world matrix it leaves behind.
TEST_F(ImmediateDrawing, DebugShapesDrawTheirEdgesInSingleColour) {
	// A translation unlike both identity and the box's own matrix, so that it shows whether a
	// shape kept the caller's world matrix or set another.
	const Matrix4 before = Matrix4::TranslationMatrix({5, 6, 7});
	const Color red(1, 0, 0, 1);
	const MinMax box{{-1, -2, -3}, {1, 2, 3}};
	OBB obb({1, 2, 3}, {2, 4, 6});
	const Vector3 points[2] = {{0, 0, 0}, {10, 0, 0}};
	Frustum perspective;
	perspective.fov = std::numbers::pi_v<float> / 2;
	perspective.aspect = {2, 1};
	perspective.znear = 1;
	perspective.zfar = 10;
	Frustum orthographic = perspective;
	orthographic.type = Frustum::Orthographic;

	// Index counts follow from the edges: a cross is 3 lines per point, so 2 * 3 * 2 = 12, and a
	// frustum or box has 12 edges, so 24, in a single draw. Cube, square and filled box issue a
	// draw per edge or triangle and leave their own world matrix set, so a caller must set its own
	// again afterwards. An orthographic frustum draws nothing.
	const struct {
		const char *name;
		std::function<void()> draw;
		std::vector<uint32_t> index_counts;
		Matrix4 world_after;
		std::string shader;
	} cases[] = {
	    {"cross", [&] { DrawCross(*system, 2, points, 0.5f, red); }, {12}, before, "single_color.isl"},
	    {"frustum", [&] { DrawFrustum(*system, perspective, red); }, {24}, before, "single_color.isl"},
	    {"orthographic frustum", [&] { DrawFrustum(*system, orthographic, red); }, {}, before, ""},
	    {"min max", [&] { DrawMinMax(*system, 1, &box, red); }, {24}, before, "single_color.isl"},
	    {"cube",
	     [&] {
		     DrawCube(*system, {0, 0, 0}, 1);
	     },
	     std::vector<uint32_t>(12, 2), Matrix4::Identity, "single_color.isl"},
	    {"square",
	     [&] {
		     DrawSquare(*system, {0, 0, 2}, 1);
	     },
	     std::vector<uint32_t>(4, 2), Matrix4::Identity, "single_color.isl"},
	    {"filled box", [&] { DrawFilledOBB(*system, obb); }, std::vector<uint32_t>(12, 3),
	     Matrix4::TransformationMatrix(obb.position, obb.rotation, obb.scale), "single_color.isl"},
	};
	for (const auto &c : cases) {
		// Set again for every case, because some shapes leave a different matrix behind for the
		// next one.
		renderer->SetWorldMatrix(before);
		c.draw();
		const auto draws = Take();
		ASSERT_EQ(draws.size(), c.index_counts.size()) << c.name;
		for (size_t i = 0; i < draws.size(); ++i) {
			EXPECT_EQ(draws[i].index_count, c.index_counts[i]) << c.name;
			EXPECT_EQ(draws[i].shader, c.shader) << c.name;
		}
		for (int e = 0; e < 12; ++e)
			EXPECT_EQ(renderer->GetWorldMatrix().e[e], c.world_after.e[e]) << c.name;
	}
}

// The field of view is a right angle, so half the height equals the distance, and the 2:1 aspect
// doubles the width: 2 by 1 at the near distance 1, 20 by 10 at the far distance 10. The points
// alternate between near and far, corner by corner.
TEST_F(ImmediateDrawing, DebugShapeCornersAndColours) {
	Frustum f;
	f.fov = std::numbers::pi_v<float> / 2;
	f.aspect = {2, 1};
	f.znear = 1;
	f.zfar = 10;
	DrawFrustum(*system, f, Color(0, 1, 0, 1));
	auto draws = Take();
	ASSERT_EQ(draws.size(), 1u);
	const Vector3 expected[8] = {{-2, 1, 1}, {-20, 10, 10}, {2, 1, 1},   {20, 10, 10},
	                             {2, -1, 1}, {20, -10, 10}, {-2, -1, 1}, {-20, -10, 10}};
	for (uint32_t i = 0; i < 8; ++i)
		ExpectPosition(draws[0].Vertex(i), expected[i], "frustum point " + std::to_string(i), 1e-5f);
	EXPECT_EQ(draws[0].Vertex(0).rgba[1], 255);
	EXPECT_EQ(draws[0].Vertex(0).rgba[0], 0);

	DrawCube(*system, {1, 1, 1}, 0.5f);
	draws = Take();
	ASSERT_EQ(draws.size(), 12u);
	// The second argument is half the edge: around centre 1 a value of 0.5 gives 0.5 to 1.5. The
	// vertices already hold world positions, in keeping with the identity matrix the cube leaves.
	ExpectPosition(draws[0].Vertex(0), {0.5f, 0.5f, 0.5f}, "cube first edge start");
	ExpectPosition(draws[0].Vertex(1), {1.5f, 0.5f, 0.5f}, "cube first edge end");
	ExpectPosition(draws[11].Vertex(1), {0.5f, 1.5f, 1.5f}, "cube last vertical edge end");
	// No colour was passed, so these bytes are the default one, whose middle channel is a half
	// packed to 127.
	EXPECT_EQ((std::vector<int>{draws[0].Vertex(0).rgba[0], draws[0].Vertex(0).rgba[1], draws[0].Vertex(0).rgba[2]}),
	          (std::vector<int>{0, 127, 255}));

	DrawFilledOBB(*system, OBB({0, 0, 0}, {1, 1, 1}));
	draws = Take();
	ASSERT_EQ(draws.size(), 12u);
	ExpectPosition(draws[2].Vertex(0), {-0.5f, 0.5f, -0.5f}, "third triangle starts at c4");
	EXPECT_EQ((std::vector<int>{draws[0].Vertex(0).rgba[0], draws[0].Vertex(0).rgba[1], draws[0].Vertex(0).rgba[2]}),
	          (std::vector<int>{255, 127, 0}));

	DrawSquare(*system, {0, 0, 3}, 2);
	draws = Take();
	ASSERT_EQ(draws.size(), 4u);
	ExpectPosition(draws[3].Vertex(0), {-2, 2, 3}, "last side start");
	ExpectPosition(draws[3].Vertex(1), {-2, -2, 3}, "last side end");

	const MinMax box{{0, 0, 0}, {1, 2, 3}};
	DrawMinMax(*system, 1, &box, Color(1, 1, 1, 1));
	draws = Take();
	ASSERT_EQ(draws.size(), 1u);
	// The 24 vertices come in three groups of eight: the loop at the highest y, the loop at the
	// lowest y, then the four upright edges, each from top to bottom. Vertices 22 and 23 are
	// therefore the last upright.
	ExpectPosition(draws[0].Vertex(0), {0, 2, 0}, "top loop start");
	ExpectPosition(draws[0].Vertex(8), {0, 0, 0}, "bottom loop start");
	ExpectPosition(draws[0].Vertex(22), {0, 2, 3}, "last vertical top");
	ExpectPosition(draws[0].Vertex(23), {0, 0, 3}, "last vertical bottom");
}

// Each corner of each triangle gets its own line, even where triangles meet: two faces have 6
// corners, so 6 lines and 12 indices. Geometry that lacks the needed data is skipped without a
// draw.
TEST_F(ImmediateDrawing, GeometryNormalsAndTangentsAreOneLineDrawEach) {
	core::Geometry g;
	vx::test::BuildFold(g);
	core::DrawGeometryNormals(*system, g, Color(1, 0, 0, 1));
	core::DrawGeometryTangents(*system, g, Color(1, 0, 0, 1), Color(0, 0, 1, 1));
	EXPECT_TRUE(Take().empty()) << "without normals or tangent frames nothing is drawn";

	ASSERT_TRUE(g.ComputeVertexNormal());
	core::DrawGeometryNormals(*system, g, Color(1, 0, 0, 1), 0.5f);
	auto draws = Take();
	ASSERT_EQ(draws.size(), 1u);
	EXPECT_EQ(draws[0].index_count, 12u) << "one line per corner";
	EXPECT_EQ(draws[0].shader, "single_color.isl");
	ExpectPosition(draws[0].Vertex(7), {0.5f, 0, 1}, "along the second face's normal");

	g.AllocateVertexTangent(6);
	// The frames are written by hand rather than computed, so the expected directions are plain
	// axes: tangent along X, bitangent along Z. At length 2 the first bitangent ends at z = 2.
	for (uint32_t i = 0; i < 6; ++i)
		g.VertexTangentFrame[i] = {Vector3(1, 0, 0), Vector3(0, 0, 1)};
	core::DrawGeometryTangents(*system, g, Color(1, 0, 0, 1), Color(0, 0, 1, 1), 2);
	draws = Take();
	ASSERT_EQ(draws.size(), 2u) << "tangents, then bitangents";
	EXPECT_EQ(draws[0].Vertex(0).rgba[0], 255);
	EXPECT_EQ(draws[1].Vertex(0).rgba[2], 255);
	ExpectPosition(draws[1].Vertex(1), {0, 0, 2}, "bitangent end");
}

// The batch keeps its memory from frame to frame; an empty one draws nothing and stays empty.
TEST_F(ImmediateDrawing, AnEmptyRasterFontBatchDrawsNothingAndStaysEmpty) {
	// Reserving makes room but adds no entries, so the batch still counts as empty when it is
	// drawn.
	system->GetRasterFontBatch().Reserve(8);
	system->DrawRasterFontBatch();
	EXPECT_TRUE(Take().empty());
	EXPECT_TRUE(system->GetRasterFontBatch().entries.empty());
}

// Neighbouring quads on the same page are joined into one draw, with the second quad's indices
// moved up by its four predecessors. Drawing also empties the batch, so the same text isn't drawn
// again by the next call.
TEST_F(ImmediateDrawing, RasterFontBatchDrawsEachPageWithTextureAndColours) {
	shared_ptr<gpu::Texture> page(renderer->NewTexture("page"));
	const Vector3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
	const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	const Color colors[4] = {{1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
	system->GetRasterFontBatch().AddQuad(corners, uvs, colors, page.get());
	system->GetRasterFontBatch().AddQuad(corners, uvs, colors, page.get());
	system->DrawRasterFontBatch();
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 1u);
	EXPECT_EQ(draws[0].shader, "single_texture_color.isl");
	EXPECT_EQ(draws[0].texture, page.get());
	EXPECT_EQ(draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
	EXPECT_TRUE(system->GetRasterFontBatch().entries.empty());
}

// A system that was never given a renderer must take every kind of call, plain, Auto, sprite,
// screen quad and debug shape, and return without drawing.
TEST_F(ImmediateDrawing, NothingIsDrawnWithoutARenderer) {
	shared_ptr<RenderSystem> bare;
	system.reset();
	bare = new RenderSystem;
	const Vector3 positions[3] = {};
	bare->DrawTriangle(1, positions);
	bare->DrawLineAuto(1, positions, nullptr, nullptr, nullptr);
	bare->DrawSprite(1, positions, nullptr, nullptr, 1);
	bare->DrawFullscreenQuad({1, 1});
	DrawCube(*bare, {0, 0, 0}, 1);
	EXPECT_TRUE(Take().empty());
}

} // namespace
} // namespace vx::render

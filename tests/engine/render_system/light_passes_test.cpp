// What the lit passes compute without drawing: which primitives a light reaches, the shadow slices
// of each model (the point faces' cells a third of the map wide, the cascades' split distances),
// the pass program of each light, and the passes of whole frames over a renderer that records.
#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/math/projection.h"
#include "engine/render_system/light_pass.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/shadow_slices.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/light_scene.h"
#include "tests/engine/render_system/render_system_fixture.h"
#include "tests/engine/renderer/recording_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vx::render {
namespace {

using test::kDegree;
using test::TestLight;
using test::TestLightSystem;

MinMax Box(float x0, float x1) { return MinMax(Vector3(x0, -1, -1), Vector3(x1, 1, 1)); }

// Reach by the cube of a point light's range, by a spot light's frustum, everything for the rest.
TEST(LightReach, ByModel) {
	TestLight point5 = test::PointLight(Vector3(0, 0, 0), 5);
	TestLight point0 = test::PointLight(Vector3(0, 0, 0), 0);
	TestLight spot = test::SpotLight(Matrix4::Identity, 30 * kDegree, 10 * kDegree, 10);
	TestLight spot0 = test::SpotLight(Matrix4::Identity, 30 * kDegree, 10 * kDegree, 0);
	TestLight linear = test::LinearLight(Vector3(0, 0, 1));
	struct Case {
		const char *name;
		const TestLight *light;
		MinMax box;
		bool reached;
	};
	const Case cases[] = {
	    {"point range 5, box from x 4.9", &point5, Box(4.9f, 6), true},
	    {"point range 5, box from x 5", &point5, Box(5, 6), false},
	    {"point range 5, box to x -5", &point5, Box(-6, -5), false},
	    {"point range 5, box above", &point5, MinMax(Vector3(-1, 5, -1), Vector3(1, 6, 1)), false},
	    {"point range 5, box about it", &point5, MinMax(Vector3(-9, -9, -9), Vector3(9, 9, 9)), true},
	    {"point without range, far box", &point0, Box(1000, 1001), true},
	    {"spot, box on its axis", &spot, MinMax(Vector3(-1, -1, 4), Vector3(1, 1, 5)), true},
	    {"spot, box cut by its frustum", &spot, MinMax(Vector3(3, -1, 4), Vector3(9, 1, 5)), true},
	    {"spot, box behind it", &spot, MinMax(Vector3(-1, -1, -5), Vector3(1, 1, -4)), false},
	    {"spot, box past its range", &spot, MinMax(Vector3(-1, -1, 11), Vector3(1, 1, 12)), false},
	    {"spot, box beside its cone", &spot, MinMax(Vector3(8, -1, 1), Vector3(9, 1, 2)), false},
	    {"spot without range, far box", &spot0, MinMax(Vector3(-1, -1, 1000), Vector3(1, 1, 1001)), true},
	    {"linear, box behind it", &linear, MinMax(Vector3(-1, -1, -5), Vector3(1, 1, -4)), true},
	};
	for (const Case &c : cases) {
		const FrustumPlanes planes = SpotLightPlanes(c.light->values, c.light->world);
		EXPECT_EQ(LightReaches(c.light->values, c.light->world.GetTranslation(), planes, c.box), c.reached) << c.name;
	}
}

// The culled lists keep the frame's order; custom primitives stay the frame's.
TEST(LightReach, CullingKeepsTheOrderOfThePass) {
	struct Custom : CustomPrimitive {
		explicit Custom(MinMax box) : box(box) {}
		void Draw(RenderSystem &, RenderStateCache &, const RenderPass &) override {}
		MinMax GetMinMax() const override { return box; }
		MinMax box;
	};
	PrimitiveLists frame, reached;
	for (float x : {4.9f, 5.0f, -5.5f, 0.0f, 7.0f}) {
		RenderPrimitive p;
		p.bounds = Box(x, x + 1);
		p.picking_id = uint32_t(x * 10 + 100);
		frame.primitives[RenderPass::Transparent].push_back(p);
	}
	frame.primitives[RenderPass::Opaque].push_back(frame.primitives[RenderPass::Transparent][0]);
	Custom near_one(Box(1, 2)), far_one(Box(9, 10));
	for (CustomPrimitive *c : {static_cast<CustomPrimitive *>(&far_one), static_cast<CustomPrimitive *>(nullptr),
	                           static_cast<CustomPrimitive *>(&near_one)})
		frame.custom[RenderPass::Transparent].push_back(c);
	const TestLight point = test::PointLight(Vector3(0, 0, 0), 5);
	CullPrimitivesForLight(point.values, point.world, frame, RenderPass::Transparent, reached);
	std::vector<uint32_t> ids;
	for (const RenderPrimitive &p : reached.primitives[RenderPass::Transparent])
		ids.push_back(p.picking_id);
	EXPECT_EQ(ids, (std::vector<uint32_t>{149, 45, 100}));
	EXPECT_TRUE(reached.primitives[RenderPass::Opaque].empty());
	ASSERT_EQ(reached.custom[RenderPass::Transparent].size(), 1u);
	EXPECT_EQ(reached.custom[RenderPass::Transparent][0], &near_one);
	// The frame's lists own them.
	for (vector<CustomPrimitive *> &custom : reached.custom)
		custom.clear();
	for (vector<CustomPrimitive *> &custom : frame.custom)
		custom.clear();
}

Vector4 Apply(const Matrix44 &m, const Vector4 &v) {
	Vector4 out;
	m.Transform(&out, &v, 1);
	return out;
}

// A spot light takes the whole map; the centre of its view maps to the centre of the map.
TEST(ShadowSlices, ASpotLightTakesTheWholeMap) {
	TestLight spot = test::SpotLight(Matrix4::TranslationMatrix(Vector3(2, 0, 0)), 45 * kDegree, 5 * kDegree, 20);
	ShadowSlice slice;
	ASSERT_EQ(ShadowSliceCount(spot.values), 1u);
	BuildSpotLightShadowSlices(spot.values, spot.world, 2048, true, &slice);
	EXPECT_EQ(slice.viewport.sx, 0);
	EXPECT_EQ(slice.viewport.ex, 2048);
	EXPECT_EQ(slice.viewport.ey, 2048);
	const Vector4 c = Apply(slice.shadow_matrix, Vector4(0, 0, 10, 1));
	EXPECT_NEAR(c.x / c.w, 0.5f, 1e-6f);
	EXPECT_NEAR(c.y / c.w, 0.5f, 1e-6f);
	// The compare depth is GL's window depth for the projection: 0.5 (z + 1).
	const Vector4 clip = Apply(slice.projection, Vector4(0, 0, 10, 1));
	EXPECT_NEAR(c.z / c.w, 0.5f * (clip.z / clip.w + 1), 1e-6f);
	// The gathering frustum sees what lies before the light, not behind it.
	const Vector3 before(2, 0, 5), behind(2, 0, -5);
	EXPECT_NE(ClassifyPoint(slice.frustum_planes, 1, &before), Outside);
	EXPECT_EQ(ClassifyPoint(slice.frustum_planes, 1, &behind), Outside);
}

// Six faces in a 3 x 2 grid of cells a third of the map wide: each face's view axis maps to the
// middle of its own cell, and the six faces look along the six axes.
TEST(ShadowSlices, APointLightsFacesFillThirdsOfTheMap) {
	TestLight point = test::PointLight(Vector3(1, 2, 3), 20);
	ShadowSlice slices[6];
	ASSERT_EQ(ShadowSliceCount(point.values), 6u);
	BuildPointLightShadowSlices(point.values, point.world, 2048, true, slices);
	const float third = 2048.0f / 3;
	std::vector<std::string> axes;
	for (uint32_t k = 0; k < 6; ++k) {
		const ShadowSlice &s = slices[k];
		const float cx = float(k % 3), cy = float(k / 3);
		EXPECT_NEAR(s.viewport.sx, cx * third, 1e-3f) << k;
		EXPECT_NEAR(s.viewport.ex, (cx + 1) * third, 1e-3f) << k;
		EXPECT_NEAR(s.viewport.sy, cy * 1024, 1e-3f) << k;
		EXPECT_NEAR(s.viewport.ey, (cy + 1) * 1024, 1e-3f) << k;
		const Vector4 c = Apply(s.shadow_matrix, Vector4(0, 0, 5, 1));
		EXPECT_NEAR(c.x / c.w, (cx + 0.5f) / 3, 1e-6f) << k;
		EXPECT_NEAR(c.y / c.w, (cy + 0.5f) * 0.5f, 1e-6f) << k;
		// A point at the corner of the face's field lands on its cell's corner, not past it.
		const float edge = 5 / FovToZoomFactor(1.6580628f);
		const Vector4 corner = Apply(s.shadow_matrix, Vector4(edge, edge, 5, 1));
		EXPECT_NEAR(corner.x / corner.w, (cx + 1) / 3, 1e-5f) << k;
		EXPECT_NEAR(corner.y / corner.w, (cy + 1) * 0.5f, 1e-5f) << k;
		EXPECT_EQ(s.view.GetTranslation().x, 1) << k;
		const Vector3 z = s.view.GetZ();
		char axis[32];
		std::snprintf(axis, sizeof axis, "%.0f %.0f %.0f", z.x + 0.0f, z.y + 0.0f, z.z + 0.0f);
		axes.push_back(axis);
	}
	std::sort(axes.begin(), axes.end());
	EXPECT_EQ(std::unique(axes.begin(), axes.end()), axes.end()) << "the faces repeat an axis";
	for (const std::string &axis : axes)
		EXPECT_EQ(std::count(axis.begin(), axis.end(), '0'), 2) << axis;
}

// Four cascades in the quadrants; the split shares, normalised, cut the shadow range; a light
// without a shadow range has none.
TEST(ShadowSlices, ALinearLightsCascadesCutTheShadowRange) {
	TestLight linear = test::LinearLight(Vector3(0, std::sin(20 * kDegree), std::cos(20 * kDegree)));
	ShadowCamera camera;
	camera.projection = ComputePerspectiveProjectionMatrix(0.1f, 100, 1, Vector2(1, 1));
	camera.viewport = fRect(0, 0, 64, 64);
	struct Case {
		Vector4 split;
		float range;
		float distances[4];
	};
	const Case cases[] = {
	    {Vector4(1, 1, 1, 1), 20, {5, 10, 15, 20}},
	    {Vector4(0.25f, 0.25f, 0.25f, 0.25f), 100, {25, 50, 75, 100}},
	    {Vector4(1, 0, 0, 1), 8, {4, 4, 4, 8}},
	    // Shares summing to 0 are taken as they are: every cascade is empty, nothing divides by 0.
	    {Vector4(0, 0, 0, 0), 8, {0, 0, 0, 0}},
	};
	for (const Case &c : cases) {
		linear.values.shadow_split = c.split;
		linear.values.shadow_range = c.range;
		ASSERT_EQ(ShadowSliceCount(linear.values), 4u);
		ShadowSlice slices[4];
		BuildLinearLightShadowSlices(linear.values, linear.world, camera, 2048, slices);
		for (uint32_t k = 0; k < 4; ++k) {
			EXPECT_FLOAT_EQ(slices[k].split_distance, c.distances[k]) << k;
			EXPECT_EQ(slices[k].viewport.sx, float(k % 2) * 1024) << k;
			EXPECT_EQ(slices[k].viewport.sy, float(k / 2) * 1024) << k;
			EXPECT_EQ(slices[k].viewport.ex - slices[k].viewport.sx, 1024) << k;
			for (float e : slices[k].shadow_matrix.e)
				EXPECT_TRUE(std::isfinite(e)) << k;
			// The cascade camera looks along the light.
			EXPECT_NEAR(slices[k].view.GetZ().y, linear.world.GetZ().y, 1e-6f) << k;
		}
	}
	// A point in the middle of the first cascade lands inside the first quadrant.
	linear.values.shadow_split = Vector4(1, 1, 1, 1);
	linear.values.shadow_range = 20;
	ShadowSlice slices[4];
	BuildLinearLightShadowSlices(linear.values, linear.world, camera, 2048, slices);
	const Vector4 inside = Apply(slices[0].shadow_matrix * slices[0].view.InversedFast(), Vector4(0, 0, 3, 1));
	EXPECT_GT(inside.x / inside.w, 0);
	EXPECT_LT(inside.x / inside.w, 0.5f);
	EXPECT_GT(inside.y / inside.w, 0);
	EXPECT_LT(inside.y / inside.w, 0.5f);
	for (float range : {0.0f, -1.0f}) {
		linear.values.shadow_range = range;
		EXPECT_EQ(ShadowSliceCount(linear.values), 0u) << range;
	}
}

// The slice camera moves in whole texels of its map.
TEST(ShadowSlices, ACascadeMovesInWholeTexels) {
	const Matrix4 light = Matrix4(Matrix3::LookAt(Vector3(0.3f, -0.5f, 0.8f)));
	ShadowSlice a, b;
	ComputeCascadeSliceView(light, Vector3(10.0f, 1, 3), 64, 160, Vector2(1024, 1024), a);
	ComputeCascadeSliceView(light, Vector3(10.01f, 1, 3), 64, 160, Vector2(1024, 1024), b);
	const Vector3 pa = a.view.GetTranslation() * light.InversedFast();
	const Vector3 pb = b.view.GetTranslation() * light.InversedFast();
	const float texel = 64.0f / 1024;
	for (float v : {pa.x, pa.y, pb.x, pb.y})
		EXPECT_NEAR(std::remainder(v, texel), 0, 1e-3f) << v;
	// Without extent the camera is not snapped, and nothing is NaN.
	ShadowSlice empty;
	ComputeCascadeSliceView(light, Vector3(1, 2, 3), 0, 0, Vector2(1024, 1024), empty);
	for (float e : empty.view.e)
		EXPECT_FALSE(std::isnan(e));
}

// The program of each row of the table: model + 3 x shadow map + 6 x projection texture.
TEST(LightPassPrograms, TwelveRows) {
	using P = RenderPass;
	const P::Shader expected[12] = {P::FS_PointLight,
	                                P::FS_LinearLight,
	                                P::FS_SpotLight,
	                                P::FS_PointLightShadowMapping,
	                                P::FS_LinearLightShadowMapping,
	                                P::FS_SpotLightShadowMapping,
	                                P::FS_PointLight,
	                                P::FS_LinearLight,
	                                P::FS_SpotLightProjection,
	                                P::FS_PointLightShadowMapping,
	                                P::FS_LinearLightShadowMapping,
	                                P::FS_SpotLightProjectionShadowMapping};
	gpu::Texture texture{string("projected")};
	for (uint32_t row = 0; row < 12; ++row) {
		TestLight light = test::PointLight(Vector3(0, 0, 0), 1);
		light.values.model = LightValues::Model(row % 3);
		light.values.projection = row >= 6 ? &texture : nullptr;
		PassLight pass_light(light);
		pass_light.shadow_map_drawn = (row / 3) % 2 == 1;
		EXPECT_EQ(pass_light.GetPassShader(), expected[row]) << row;
	}
}

// Draws nothing but accepts every program, so that frames go through all their passes.
class LitFrameRecorder : public vx::test::RecordingRenderer {
public:
	bool SetShader(gpu::Shader *shader) override { return shader != nullptr; }
};

class LitFrames : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterCoreDocumentTypesOnce();
		SetFilesystem(&filesystem);
		ASSERT_TRUE(MountInternalCoreResources());
		renderer = new LitFrameRecorder;
		ASSERT_TRUE(renderer->Open(64, 64));
		system = new RenderSystem;
		ASSERT_TRUE(system->Initialize(renderer.get()));
		system->SetInternalResolution(iVector2(64, 64));
		renderer->SetViewport(fRect(0, 0, 64, 64));
		system->end_render_pass_signal.Connect(this, &LitFrames::PassEnded);
	}
	void TearDown() override {
		renderable.reset();
		material.reset();
		system.reset();
		renderer.reset();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}
	void PassEnded(RenderSystem &, RenderPass::Pass pass) { ended.push_back(int(pass)); }
	void Load() {
		material = system->LoadMaterial("@core/materials/default.mat", false);
		ASSERT_TRUE(material && material->IsDrawable());
	}
	void Frame(LightSystem *lights) {
		ended.clear();
		renderer->calls.clear();
		system->SetView(Matrix4::Identity, ComputePerspectiveProjectionMatrix(0.1f, 100, 1, Vector2(1, 1)));
		system->BeginDrawFrame();
		system->DrawRenderables(test::Renderables(renderable.get()), lights);
		system->EndDrawFrame();
	}
	// Full-screen quads drawn by the frame (the presenting one included).
	int ScreenQuads() const {
		int quads = 0;
		for (size_t i = 0; i + 1 < renderer->calls.size(); ++i)
			quads += renderer->calls[i].find("PositionUV0") != std::string::npos &&
			         renderer->calls[i + 1].rfind("DrawIndexed", 0) == 0;
		return quads;
	}

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<LitFrameRecorder> renderer;
	shared_ptr<RenderSystem> system;
	shared_ptr<Material> material;
	shared_ptr<test::PrimitiveRenderable> renderable;
	std::vector<int> ended;
};

// Forward: two lit passes without framebuffer-dependent primitives, three with them, the three
// end-of-pass signals in every case; a light draws only the primitives it reaches.
TEST_F(LitFrames, ForwardPassesAndWhatALightReaches) {
	Load();
	test::Mesh mesh;
	mesh.index_count = 6;
	mesh.bounds = MinMax(Vector3(0, 0, 0), Vector3(1.1f, 1, 1));
	renderable = new test::PrimitiveRenderable;
	for (float x : {4.9f, 5.0f})
		renderable->items.push_back({&mesh, material.get(), Matrix4::TranslationMatrix(Vector3(x, 0, 5))});
	TestLight point = test::PointLight(Vector3(0, 0, 5), 5);
	TestLightSystem lights{&point};
	Frame(&lights);
	EXPECT_EQ(ended, (std::vector<int>{0, 1, 2}));
	EXPECT_EQ(lights.cull_calls, 2);
	// Both in the constant pass, the first (x 4.9 to 6) in the light's; the second starts at its range.
	EXPECT_EQ(system->GetFrameStatistics().primitives, 3u);

	renderable->items.push_back(
	    {&mesh, material.get(), Matrix4::TranslationMatrix(Vector3(0, 0, 5)), RenderPass::FramebufferDependent});
	lights.cull_calls = 0;
	Frame(&lights);
	EXPECT_EQ(ended, (std::vector<int>{0, 1, 2}));
	EXPECT_EQ(lights.cull_calls, 3);
	EXPECT_EQ(system->GetFrameStatistics().primitives, 3u + 2u);
	// Without a light system only the constant passes draw.
	Frame(nullptr);
	EXPECT_EQ(system->GetFrameStatistics().primitives, 3u);
}

// Deferred: ambient always; the fog pass with a fog near distance only, also when the far distance
// leaves the fog without range; the three end-of-pass signals.
TEST_F(LitFrames, DeferredAmbientAndFog) {
	system->SetRenderTechnique(RenderSystem::TechniqueDeferred);
	renderable = new test::PrimitiveRenderable;
	struct Case {
		float fog_near, fog_far;
		int quads;
	};
	// Ambient, the fog when drawn, and the presenting quad.
	for (const Case &c : {Case{0, 0, 2}, Case{1, 0, 3}, Case{2, 8, 3}}) {
		system->SetFog(Color(1, 0, 0, 1), c.fog_near, c.fog_far);
		Frame(nullptr);
		EXPECT_EQ(ScreenQuads(), c.quads) << c.fog_near << " " << c.fog_far;
		EXPECT_EQ(ended, (std::vector<int>{0, 1, 2}));
	}
}

} // namespace
} // namespace vx::render

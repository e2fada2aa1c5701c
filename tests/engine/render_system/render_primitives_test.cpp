// Sorting, instancing and the draw-state cache against a renderer that records the calls: the
// surface shaders, programs and materials are made by hand, so every draw is named by its index
// count and every program by its name.
#include "engine/render_system/light_source.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_primitive.h"
#include "engine/render_system/render_state_cache.h"
#include "engine/render_system/render_system.h"
#include "tests/engine/render_system/render_system_fixture.h"
#include "tests/engine/renderer/recording_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace vx::render {

struct SurfaceShaderTestAccess {
	static void SetDrawState(SurfaceShader &surface, uint8_t state) { surface.draw_state = state; }
};

namespace {

// Records the state the cache sends besides what the recording renderer already does; buffers and
// programs are named. A program named in failing cannot be made current.
class DrawRecorder : public vx::test::RecordingRenderer {
public:
	bool CreateBuffer(gpu::Buffer *buffer, const void *, size_t size, gpu::Buffer::Type, gpu::Buffer::Usage) override {
		calls.push_back("CreateBuffer " + std::to_string(size));
		if (refuse_buffers)
			return false;
		sizes[buffer] = size;
		return true;
	}
	uint64_t GetBufferSize(gpu::Buffer *buffer) override { return sizes.count(buffer) ? sizes[buffer] : 0; }
	bool UpdateBuffer(gpu::Buffer *buffer, const void *data, size_t offset, size_t size) override {
		calls.push_back("UpdateBuffer " + std::to_string(offset) + " " + std::to_string(size));
		written.assign(static_cast<const float *>(data), static_cast<const float *>(data) + size / sizeof(float));
		(void)buffer;
		return true;
	}
	void SetIndexSource(gpu::Buffer *buffer) override { calls.push_back("SetIndexSource " + Name(buffer)); }
	void SetVertexSource(gpu::Buffer *buffer, const gpu::VertexLayout &layout) override {
		calls.push_back("SetVertexSource " + Name(buffer) + " stride " + std::to_string(layout.stride));
	}
	bool SetShader(gpu::Shader *shader) override {
		const std::string name = shader ? shader->GetName().text() : "null";
		calls.push_back("SetShader " + name);
		return std::find(failing.begin(), failing.end(), name) == failing.end();
	}
	void SetShaderSystemBuiltins(float, const iVector2 &, float, const float *, bool, bool, const float *, float, float,
	                             gpu::Texture *) override {
		calls.push_back("SystemValues");
	}
	void SetShaderViewBuiltins(const Matrix4 &, const float *) override { calls.push_back("ViewValues"); }
	void SetShaderTransformBuiltins(const Matrix44 &, const Matrix4 &, const Matrix4 &, const Matrix4 *models,
	                                const Matrix4 *, const void *, const void *, const Matrix4 *previous,
	                                uint32_t) override {
		calls.push_back("TransformValues x " + std::to_string(models->e[3]) +
		                (previous && previous->e[3] == models->e[3] ? " previous same" : " previous differs"));
	}
	void SetShaderLightBuiltins(const Matrix4 &light, const float *diffuse, const float *, float range, float, float,
	                            float, gpu::Texture *, const Matrix4 &, gpu::Texture *, float, float, const float *,
	                            uint32_t, const Matrix4 *, const Matrix44 *, const float *) override {
		calls.push_back("LightValues x " + std::to_string(light.e[3]) + " diffuse " + std::to_string(diffuse[0]) +
		                " range " + std::to_string(range));
	}
	void SetShaderPickingIdBuiltin(uint32_t id) override { calls.push_back("PickingId " + std::to_string(id)); }
	void SetShaderVariables(const gpu::ShaderValue *values, uint32_t count) override {
		calls.push_back("Variables " + std::to_string(count) +
		                (count ? " " + std::to_string(values[0].components[0]) : std::string()));
	}
	void EnableDepthWrite(bool on) override { calls.push_back("EnableDepthWrite " + std::to_string(on)); }
	void EnableAlphaToCoverage(bool on) override { calls.push_back("EnableAlphaToCoverage " + std::to_string(on)); }
	void DrawIndexedInstanced(uint32_t instances, gpu::Buffer *, gpu::PrimitiveType primitive, uint32_t count,
	                          gpu::ValueType type) override {
		calls.push_back("DrawIndexedInstanced " + std::to_string(instances) + " " + std::to_string(primitive) + " " +
		                std::to_string(count) + " " + std::to_string(type));
	}

	std::string Name(gpu::Buffer *buffer) const {
		const auto found = names.find(buffer);
		return found == names.end() ? "unnamed" : found->second;
	}

	std::map<gpu::Buffer *, std::string> names;
	std::map<gpu::Buffer *, size_t> sizes;
	std::vector<std::string> failing;
	bool refuse_buffers = false;
};

// A light whose values are set by the test.
class TestLight : public LightSource {
public:
	Matrix4 GetWorld() const override { return world; }
	LightValues GetLightValues() const override { return values; }

	Matrix4 world;
	LightValues values;
};

class RenderPrimitives : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		renderer = new DrawRecorder;
		ASSERT_TRUE(renderer->Open(64, 64));
		system = new RenderSystem;
		RenderSystemTestAccess::SetRenderer(*system, renderer.get());
		for (const char *name : {"ib", "vb", "vb2"}) {
			buffers[name] = renderer->NewBuffer();
			renderer->names[buffers[name].get()] = name;
		}
		layout.AddAttribute(core::VertexAttribute::Position, 3, gpu::ValueFloat);
		layout.End();
		renderer->calls.clear();
	}
	void TearDown() override {
		materials.clear();
		surfaces.clear();
		system.reset();
		renderer.reset();
	}

	// A Ready surface shader with a normal and an instanced program for every pass, named
	// "<name>" and "<name>.i", each with one variable whose value is 100.
	SurfaceShader *Surface(const std::string &name, uint8_t draw_state = 0) {
		shared_ptr<SurfaceShader> surface(new SurfaceShader(string(name.c_str())));
		SurfaceShaderTestAccess::SetDrawState(*surface, draw_state);
		for (bool instanced : {false, true})
			for (uint32_t pass = 0; pass < RenderPass::ShaderCount; ++pass) {
				shared_ptr<gpu::Shader> program(new gpu::Shader(string((name + (instanced ? ".i" : "")).c_str())));
				program->values.resize(1);
				program->values[0].components[0] = 100;
				program->SetReady();
				surface->programs[instanced][pass] = program;
			}
		surface->SetReady();
		surfaces.push_back(surface);
		return surface.get();
	}
	// A Ready material of the surface with one value, value.
	Material *NewMaterial(SurfaceShader *surface, uint32_t value) {
		shared_ptr<Material> material(new Material("m"));
		material->surface_shader = surface;
		material->values.resize(1);
		material->values[0].components[0] = value;
		material->SetReady();
		materials.push_back(material);
		return material.get();
	}
	// A primitive at z (the camera looks down +z from the origin), named by its index count.
	RenderPrimitive Primitive(Material *material, float z, uint32_t index_count, const char *vertex_buffer = "vb") {
		RenderPrimitive p;
		p.index_count = index_count;
		p.index_buffer = buffers["ib"].get();
		p.vertex_buffer = buffers[vertex_buffer].get();
		p.vertex_layout = layout;
		p.material = material;
		p.world = Matrix4::TranslationMatrix(Vector3(0, 0, z));
		return p;
	}
	// The calls since the last take that start with one of the prefixes.
	std::vector<std::string> Take(std::initializer_list<const char *> prefixes = {"Draw"}) {
		std::vector<std::string> kept;
		for (const std::string &call : renderer->calls)
			for (const char *prefix : prefixes)
				if (call.starts_with(prefix)) {
					kept.push_back(call);
					break;
				}
		renderer->calls.clear();
		return kept;
	}
	void Draw(const std::vector<RenderPrimitive> &primitives, RenderPass::Pass pass = RenderPass::Opaque,
	          const LightSource *light = nullptr) {
		RenderPass p;
		p.pass = pass;
		p.shader = RenderPass::FS_Constant;
		p.light = light;
		DrawRenderPrimitives(system.get(), primitives.data(), uint32_t(primitives.size()), p);
	}

	shared_ptr<DrawRecorder> renderer;
	shared_ptr<RenderSystem> system;
	std::map<std::string, shared_ptr<gpu::Buffer>> buffers;
	gpu::VertexLayout layout;
	std::vector<shared_ptr<SurfaceShader>> surfaces;
	std::vector<shared_ptr<Material>> materials;
};

using Calls = std::vector<std::string>;

// The order and grouping of draws: depth first, runs of one vertex buffer and material instanced.
TEST_F(RenderPrimitives, SortsByDepthAndDrawsRunsInstanced) {
	Material *a = NewMaterial(Surface("a"), 1);
	Material *b = NewMaterial(Surface("b"), 2);
	struct Case {
		const char *name;
		std::vector<RenderPrimitive> primitives;
		RenderPass::Pass pass;
		Calls draws;
	};
	const Case cases[] = {
	    {"nothing", {}, RenderPass::Opaque, {}},
	    {"nearer first",
	     {Primitive(a, 5, 3), Primitive(b, 1, 6)},
	     RenderPass::Opaque,
	     {"DrawIndexed 1 6 3 0", "DrawIndexed 1 3 3 0"}},
	    {"farther first when transparent",
	     {Primitive(b, 1, 6), Primitive(a, 5, 3)},
	     RenderPass::Transparent,
	     {"DrawIndexed 1 3 3 0", "DrawIndexed 1 6 3 0"}},
	    {"nearer first in the shadow pass",
	     {Primitive(a, 5, 3), Primitive(b, 1, 6)},
	     RenderPass::Shadow,
	     {"DrawIndexed 1 6 3 0", "DrawIndexed 1 3 3 0"}},
	    {"adjacent equals instanced at different depths",
	     {Primitive(a, 5, 3), Primitive(a, 1, 3)},
	     RenderPass::Opaque,
	     {"DrawIndexedInstanced 2 1 3 3"}},
	    {"another material between splits them",
	     {Primitive(a, 5, 3), Primitive(a, 1, 9), Primitive(b, 3, 6)},
	     RenderPass::Opaque,
	     {"DrawIndexed 1 9 3 0", "DrawIndexed 1 6 3 0", "DrawIndexed 1 3 3 0"}},
	    {"another vertex buffer between splits them",
	     {Primitive(a, 5, 3), Primitive(a, 1, 9), Primitive(a, 3, 6, "vb2")},
	     RenderPass::Opaque,
	     {"DrawIndexed 1 9 3 0", "DrawIndexed 1 6 3 0", "DrawIndexed 1 3 3 0"}},
	    {"equal depths group by material",
	     {Primitive(a, 2, 3), Primitive(b, 2, 6), Primitive(a, 2, 3)},
	     RenderPass::Opaque,
	     a < b ? Calls{"DrawIndexedInstanced 2 1 3 3", "DrawIndexed 1 6 3 0"}
	           : Calls{"DrawIndexed 1 6 3 0", "DrawIndexedInstanced 2 1 3 3"}},
	};
	for (const Case &c : cases) {
		Take();
		system->GetFrameStatistics() = FrameStatistics();
		Draw(c.primitives, c.pass);
		EXPECT_EQ(Take({"DrawIndexed"}), c.draws) << c.name;
		const FrameStatistics &statistics = system->GetFrameStatistics();
		EXPECT_EQ(statistics.primitives, c.primitives.size()) << c.name;
		uint32_t triangles = 0;
		for (const RenderPrimitive &p : c.primitives)
			triangles += p.index_count / 3;
		EXPECT_EQ(statistics.triangles, triangles) << c.name;
	}
}

// Equal keys keep their input order, -0.0 sorts before +0.0, and the radix sort agrees with a
// stable comparison sort of the same keys.
TEST_F(RenderPrimitives, SortIsStableAndOrdersSignedZeros) {
	EXPECT_LT(DepthSortKey(-0.0f), DepthSortKey(0.0f));
	const float ordered[] = {-INFINITY, -1e30f, -1.0f, -1e-40f, -0.0f, 0.0f, 1e-40f, 1.0f, 1e30f, INFINITY};
	for (size_t i = 1; i < std::size(ordered); ++i)
		EXPECT_LT(DepthSortKey(ordered[i - 1]), DepthSortKey(ordered[i])) << ordered[i];

	// Counts on both sides of the insertion-sort limit; keys that differ in one word only, in
	// every word, or not at all.
	struct Case {
		uint32_t count;
		uint32_t values[3]; // distinct values per key word
	};
	const Case cases[] = {{0, {7, 3, 3}},  {1, {7, 3, 3}},    {2, {7, 3, 3}},    {31, {7, 3, 3}},  {32, {7, 3, 3}},
	                      {33, {7, 3, 3}}, {3000, {7, 3, 3}}, {3000, {1, 1, 5}}, {500, {1, 1, 1}}, {4096, {300, 1, 1}}};
	std::mt19937 random(7);
	for (const Case &c : cases) {
		std::vector<RenderPrimitive> primitives(c.count);
		std::vector<RenderPrimitiveSortRecord> a(c.count), b(c.count);
		for (uint32_t i = 0; i < c.count; ++i) {
			// Few distinct values in every word, so that equal keys are common.
			a[i].key[0] = DepthSortKey(float(int(random() % c.values[0]) - 3));
			a[i].key[1] = uint64_t(random() % c.values[1]) << 40 | 0x5000;
			a[i].key[2] = uint64_t(random() % c.values[2]) << 8;
			a[i].primitive = &primitives[i];
		}
		std::vector<RenderPrimitiveSortRecord> expected = a;
		std::stable_sort(expected.begin(), expected.end(), [](const auto &x, const auto &y) {
			return std::lexicographical_compare(x.key, x.key + 3, y.key, y.key + 3);
		});
		const RenderPrimitiveSortRecord *sorted = SortRenderPrimitives(c.count, a.data(), b.data());
		for (uint32_t i = 0; i < c.count; ++i)
			ASSERT_EQ(sorted[i].primitive, expected[i].primitive) << c.count << " records, at " << i;

		// The same records handed in already in order, and in order but for one pair swapped at the
		// start, the middle or the end: each comes out as the stable sort orders it.
		std::vector<RenderPrimitiveSortRecord> in_order = expected;
		const uint32_t swaps[] = {0, 1, c.count / 2, c.count > 1 ? c.count - 1 : 0};
		for (uint32_t swap : swaps) {
			std::vector<RenderPrimitiveSortRecord> input = in_order;
			if (swap > 0 && swap < c.count)
				std::swap(input[swap - 1], input[swap]);
			std::vector<RenderPrimitiveSortRecord> want = input;
			std::stable_sort(want.begin(), want.end(), [](const auto &x, const auto &y) {
				return std::lexicographical_compare(x.key, x.key + 3, y.key, y.key + 3);
			});
			a = input;
			sorted = SortRenderPrimitives(c.count, a.data(), b.data());
			for (uint32_t i = 0; i < c.count; ++i)
				ASSERT_EQ(sorted[i].primitive, want[i].primitive)
				    << c.count << " records, pair " << swap << " swapped, at " << i;
		}
	}

	// Through the drawing: three primitives at one depth, material and buffer form one run in
	// input order, whose instance records come in that order.
	Material *m = NewMaterial(Surface("a"), 1);
	std::vector<RenderPrimitive> same = {Primitive(m, 2, 3), Primitive(m, 2, 3), Primitive(m, 2, 3)};
	for (uint32_t i = 0; i < 3; ++i)
		same[i].picking_id = 10 + i;
	Draw(same);
	ASSERT_EQ(renderer->written.size(), 60u);
	for (uint32_t i = 0; i < 3; ++i)
		EXPECT_FLOAT_EQ(renderer->written[i * 20 + 16], float(10 + i) * 0.003921569f);
}

// The 80-byte record: the world as a column-major 4x4, then the picking colour byte by byte; the
// instance buffer grows to the largest run and never shrinks.
TEST_F(RenderPrimitives, InstanceRecordsAndBufferGrowth) {
	Material *m = NewMaterial(Surface("a"), 1);
	RenderPrimitive p = Primitive(m, 0, 3);
	p.world = Matrix4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
	p.picking_id = 0x04030201;
	float record[20];
	WriteInstanceRecord(p, record);
	const float k = 0.003921569f;
	const float expected[20] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1, 1 * k, 2 * k, 3 * k, 4 * k};
	for (int i = 0; i < 20; ++i)
		EXPECT_FLOAT_EQ(record[i], expected[i]) << i;

	const auto run = [&](uint32_t n) {
		std::vector<RenderPrimitive> primitives(n, Primitive(m, 1, 3));
		Draw(primitives);
		return Take({"CreateBuffer", "UpdateBuffer", "DrawIndexed"});
	};
	EXPECT_EQ(run(3), (Calls{"CreateBuffer 240", "UpdateBuffer 0 240", "DrawIndexedInstanced 3 1 3 3"}));
	EXPECT_EQ(run(2), (Calls{"UpdateBuffer 0 160", "DrawIndexedInstanced 2 1 3 3"}));
	EXPECT_EQ(run(5), (Calls{"CreateBuffer 400", "UpdateBuffer 0 400", "DrawIndexedInstanced 5 1 3 3"}));
	EXPECT_EQ(system->GetFrameStatistics().instanced_batches, 3u);
	EXPECT_EQ(system->GetFrameStatistics().instances, 10u);

	// No instance buffer to be had: the run is drawn one by one, with an error.
	vx::test::RecordedLog log;
	renderer->refuse_buffers = true;
	EXPECT_EQ(run(7),
	          (Calls{"CreateBuffer 560", "DrawIndexed 1 3 3 0", "DrawIndexed 1 3 3 0", "DrawIndexed 1 3 3 0",
	                 "DrawIndexed 1 3 3 0", "DrawIndexed 1 3 3 0", "DrawIndexed 1 3 3 0", "DrawIndexed 1 3 3 0"}));
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"error|Cannot create an instance buffer of 560 bytes"}));
	EXPECT_EQ(system->GetFrameStatistics().instanced_batches, 3u);
}

// What may not be drawn is passed over, never read: no material, a material still being filled or
// failed, no surface shader, no program for the pass, a program that cannot be made current.
TEST_F(RenderPrimitives, SkipsWhatCannotBeDrawn) {
	Material *good = NewMaterial(Surface("good"), 1);
	Material *filling = NewMaterial(Surface("filling"), 2);
	filling->SetNotReady();
	Material *failed = NewMaterial(Surface("failed"), 3);
	failed->SetFailed();
	Material *no_surface = NewMaterial(Surface("none"), 4);
	no_surface->surface_shader = nullptr;
	SurfaceShader *missing = Surface("missing");
	missing->programs[0][RenderPass::FS_Constant] = nullptr;
	Material *no_program = NewMaterial(missing, 5);
	Material *broken = NewMaterial(Surface("broken"), 6);
	renderer->failing = {"broken"};

	std::vector<RenderPrimitive> primitives = {
	    Primitive(nullptr, 1, 30),    Primitive(filling, 2, 33), Primitive(failed, 3, 36), Primitive(no_surface, 4, 39),
	    Primitive(no_program, 5, 42), Primitive(broken, 6, 45),  Primitive(good, 7, 3)};
	Draw(primitives);
	EXPECT_EQ(Take({"DrawIndexed", "SetShader"}), (Calls{"SetShader broken", "SetShader good", "DrawIndexed 1 3 3 0"}));
	EXPECT_EQ(system->GetFrameStatistics().primitives, 7u);
	EXPECT_EQ(system->GetRenderStateCache().GetCounter(RenderStateCache::CounterCommit), 1u);
}

// Drawable and undrawable materials in runs and alone, in random lists: the list draws what the
// list of its drawable primitives alone draws, asked primitive by primitive.
TEST_F(RenderPrimitives, MixedMaterialsDrawWhatTheirDrawablePrimitivesDraw) {
	Material *good = NewMaterial(Surface("good"), 1);
	Material *other = NewMaterial(Surface("other"), 2);
	Material *filling = NewMaterial(Surface("filling"), 3);
	filling->SetNotReady();
	Material *failed = NewMaterial(Surface("failed"), 4);
	failed->SetFailed();
	Material *const choices[] = {good, other, filling, failed, nullptr};
	std::mt19937 random(11);
	for (int round = 0; round < 40; ++round) {
		std::vector<RenderPrimitive> mixed, drawable;
		const uint32_t count = random() % 24;
		Material *material = nullptr;
		for (uint32_t i = 0; i < count; ++i) {
			// Runs of one material, broken now and then.
			if (i == 0 || random() % 3 == 0)
				material = choices[random() % std::size(choices)];
			mixed.push_back(Primitive(material, float(random() % 4), 3 * (1 + i)));
			mixed.back().picking_id = i;
			if (material && material->IsDrawable())
				drawable.push_back(mixed.back());
		}
		Take();
		Draw(drawable);
		const Calls want = Take({"DrawIndexed", "UpdateBuffer", "SetShader"});
		const std::vector<float> want_records = renderer->written;
		Draw(mixed);
		EXPECT_EQ(Take({"DrawIndexed", "UpdateBuffer", "SetShader"}), want) << "round " << round;
		EXPECT_EQ(renderer->written, want_records) << "round " << round;
	}
}

// The draw-state bits in each pass, lit and not.
TEST_F(RenderPrimitives, ApplyDrawStateTable) {
	using S = SurfaceShader;
	struct Case {
		uint32_t state;
		RenderPass::Pass pass;
		bool lit;
		Calls calls;
	};
	const Case cases[] = {
	    {0,
	     RenderPass::Opaque,
	     false,
	     {"EnableAlphaToCoverage 0", "EnableDepthTest 1", "EnableDepthWrite 1", "EnableBlending 0", "EnableCulling 1"}},
	    {S::AlphaTest | S::DoubleSided,
	     RenderPass::Opaque,
	     true,
	     {"EnableAlphaToCoverage 1", "EnableDepthWrite 0", "EnableBlending 1", "SetBlendFunc 2 1", "EnableCulling 0"}},
	    {S::AdditiveBlending | S::AlphaBlending,
	     RenderPass::Transparent,
	     false,
	     {"EnableAlphaToCoverage 0", "EnableDepthWrite 0", "EnableBlending 1", "SetBlendFunc 1 1", "EnableCulling 1"}},
	    {S::AlphaBlending,
	     RenderPass::Transparent,
	     false,
	     {"EnableAlphaToCoverage 0", "EnableDepthWrite 0", "EnableBlending 1", "SetBlendFunc 2 3", "EnableCulling 1"}},
	    {S::AlphaBlending,
	     RenderPass::Transparent,
	     true,
	     {"EnableAlphaToCoverage 0", "EnableDepthWrite 0", "EnableBlending 1", "SetBlendFunc 2 1", "EnableCulling 1"}},
	    {0,
	     RenderPass::Transparent,
	     false,
	     {"EnableAlphaToCoverage 0", "EnableDepthWrite 0", "EnableBlending 0", "EnableCulling 1"}},
	    // The surface's own depth bits are not applied.
	    {S::NoDepthWrite | S::NoDepthTest, RenderPass::Shadow, false, {"EnableAlphaToCoverage 0", "EnableCulling 1"}},
	    {S::DoubleSided, RenderPass::FramebufferDependent, true, {"EnableAlphaToCoverage 0", "EnableCulling 0"}},
	};
	for (const Case &c : cases) {
		renderer->calls.clear();
		ApplyDrawState(renderer.get(), c.state, c.pass, c.lit);
		EXPECT_EQ(renderer->calls, c.calls) << c.state << " in pass " << c.pass << (c.lit ? " lit" : "");
	}
}

// Commit sends exactly what changed, in its order, and counts it.
TEST_F(RenderPrimitives, CommitSendsOnlyWhatChanged) {
	SurfaceShader *surface = Surface("s");
	Material *m1 = NewMaterial(surface, 1);
	Material *m2 = NewMaterial(surface, 2);
	TestLight light;
	light.world = Matrix4::TranslationMatrix(Vector3(7, 0, 0));
	light.values.diffuse = Color(0.5f, 0.5f, 0.5f, 1);
	light.values.range = 20;
	RenderStateCache &cache = system->GetRenderStateCache();
	const auto set = [&](Material *m, float x, uint32_t picking, const LightSource *l) {
		cache.SetShader(surface->GetProgram(false, RenderPass::FS_Constant));
		cache.SetMaterial(m);
		cache.SetDrawState(0);
		cache.SetIndexBuffer(buffers["ib"].get());
		cache.SetVertexBuffer(buffers["vb"].get());
		cache.SetVertexLayout(layout);
		cache.SetPass(RenderPass::Opaque);
		cache.SetLight(l);
		cache.SetWorld(Matrix4::TranslationMatrix(Vector3(x, 0, 0)));
		cache.SetPickingId(picking);
	};
	struct Step {
		const char *name;
		Material *material;
		float x;
		uint32_t picking;
		const LightSource *light;
		Calls calls;
	};
	const Step steps[] = {
	    // After a reset the identity world is sent again, and picking id 0 goes with the new shader.
	    {"first",
	     m1,
	     0,
	     0,
	     nullptr,
	     {"SetShader s", "SetIndexSource ib", "SetVertexSource vb stride 12", "SystemValues", "ViewValues",
	      "TransformValues x 0.000000 previous same", "PickingId 0", "EnableAlphaToCoverage 0", "EnableDepthTest 1",
	      "EnableDepthWrite 1", "EnableBlending 0", "EnableCulling 1", "Variables 1 100", "Variables 1 1"}},
	    {"nothing changed", m1, 0, 0, nullptr, {}},
	    {"world", m1, 3, 0, nullptr, {"SystemValues", "ViewValues", "TransformValues x 3.000000 previous same"}},
	    {"picking id", m1, 3, 9, nullptr, {"PickingId 9"}},
	    {"material", m2, 3, 9, nullptr, {"Variables 1 100", "Variables 1 2"}},
	    // A light alone: its values and the draw state, not the shader variables.
	    {"light",
	     m2,
	     3,
	     9,
	     &light,
	     {"LightValues x 7.000000 diffuse 0.500000 range 20.000000", "EnableAlphaToCoverage 0", "EnableDepthWrite 0",
	      "EnableBlending 1", "SetBlendFunc 2 1", "EnableCulling 1"}},
	};
	cache.Reset();
	cache.ResetCounters();
	for (const Step &s : steps) {
		renderer->calls.clear();
		set(s.material, s.x, s.picking, s.light);
		EXPECT_TRUE(cache.Commit(*system)) << s.name;
		EXPECT_EQ(renderer->calls, s.calls) << s.name;
		EXPECT_EQ(cache.GetDirty(), 0u) << s.name;
	}
	using C = RenderStateCache;
	const std::pair<C::Counter, uint32_t> counted[] = {
	    {C::CounterMatrix, 2},    {C::CounterSpare, 0},       {C::CounterSkeleton, 0},     {C::CounterShader, 1},
	    {C::CounterMaterial, 2},  {C::CounterIndexBuffer, 1}, {C::CounterVertexBuffer, 1}, {C::CounterVertexLayout, 1},
	    {C::CounterDrawState, 2}, {C::CounterPass, 0},        {C::CounterLight, 2},        {C::CounterCommit, 6}};
	for (const auto &[counter, value] : counted)
		EXPECT_EQ(cache.GetCounter(counter), value) << counter;
	cache.ResetCounters();
	EXPECT_EQ(cache.GetCounter(C::CounterCommit), 0u);

	// After a reset the renderer still holds the last world (x 3): a primitive at the origin sends
	// its identity rather than take the one assumed, or it would be drawn at x 3.
	cache.Reset();
	renderer->calls.clear();
	set(m2, 0, 9, nullptr);
	EXPECT_TRUE(cache.Commit(*system));
	const Calls sent = Take({"TransformValues"});
	EXPECT_EQ(sent, (Calls{"TransformValues x 0.000000 previous same"}));
}

// A commit whose shader cannot be made current sends nothing more and keeps its bits: the next
// commit sends all of it. A NaN in the world is always a change.
TEST_F(RenderPrimitives, FailedCommitKeepsItsDirtyState) {
	SurfaceShader *surface = Surface("s");
	Material *m = NewMaterial(surface, 1);
	RenderStateCache &cache = system->GetRenderStateCache();
	cache.Reset();
	cache.ResetCounters();
	renderer->failing = {"s"};
	Draw({Primitive(m, 4, 3)});
	EXPECT_EQ(Take({""}), (Calls{"SetShader s"}));
	const uint32_t dirty = cache.GetDirty();
	EXPECT_EQ(
	    dirty & (RenderStateCache::DirtyShader | RenderStateCache::DirtyIndexBuffer | RenderStateCache::DirtyMaterial),
	    uint32_t(RenderStateCache::DirtyShader | RenderStateCache::DirtyIndexBuffer | RenderStateCache::DirtyMaterial));
	EXPECT_EQ(cache.GetCounter(RenderStateCache::CounterCommit), 0u);

	renderer->failing.clear();
	EXPECT_TRUE(cache.Commit(*system));
	const Calls resent = Take({"SetShader", "SetIndexSource", "SetVertexSource", "TransformValues", "Variables"});
	EXPECT_EQ(resent, (Calls{"SetShader s", "SetIndexSource ib", "SetVertexSource vb stride 12",
	                         "TransformValues x 0.000000 previous same", "Variables 1 100", "Variables 1 1"}));

	Matrix4 nan = Matrix4::Identity;
	nan.e[5] = NAN;
	cache.SetWorld(nan);
	EXPECT_TRUE(cache.GetDirty() & RenderStateCache::DirtyMatrix);
	EXPECT_TRUE(cache.Commit(*system));
	cache.SetWorld(nan);
	EXPECT_TRUE(cache.GetDirty() & RenderStateCache::DirtyMatrix);
}

// Custom primitives draw after a reset, in order, with the cache and the pass.
TEST_F(RenderPrimitives, ListsDrawPrimitivesThenCustomOnesAndClear) {
	struct Custom : CustomPrimitive {
		Custom(std::vector<std::string> &log, std::string name) : log(log), name(std::move(name)) {}
		~Custom() override { log.push_back("delete " + name); }
		void Draw(RenderSystem &, RenderStateCache &cache, const RenderPass &pass) override {
			log.push_back("draw " + name + " pass " + std::to_string(pass.pass) +
			              (cache.GetShader() ? " after state" : " after reset"));
		}
		MinMax GetMinMax() const override { return MinMax(); }
		std::vector<std::string> &log;
		std::string name;
	};
	std::vector<std::string> log;
	Material *m = NewMaterial(Surface("s"), 1);
	PrimitiveLists lists;
	lists.primitives[RenderPass::Transparent].push_back(Primitive(m, 1, 3));
	lists.primitives[RenderPass::Opaque].push_back(Primitive(m, 1, 6));
	lists.custom[RenderPass::Transparent].push_back(new Custom(log, "c1"));
	lists.custom[RenderPass::Transparent].push_back(nullptr);
	lists.custom[RenderPass::Transparent].push_back(new Custom(log, "c2"));
	RenderPass pass;
	pass.pass = RenderPass::Transparent;
	pass.shader = RenderPass::FS_Constant;
	system->DrawPrimitiveLists(lists, pass);
	EXPECT_EQ(Take({"DrawIndexed"}), (Calls{"DrawIndexed 1 3 3 0"}));
	EXPECT_EQ(log, (std::vector<std::string>{"draw c1 pass 1 after reset", "draw c2 pass 1 after reset"}));
	const uint32_t capacity = lists.primitives[RenderPass::Opaque].capacity();
	lists.Clear();
	EXPECT_EQ(log.size(), 4u);
	for (uint32_t p = 0; p < RenderPass::PassCount; ++p) {
		EXPECT_EQ(lists.primitives[p].size(), 0u);
		EXPECT_EQ(lists.custom[p].size(), 0u);
	}
	EXPECT_EQ(lists.primitives[RenderPass::Opaque].capacity(), capacity);
}

// Gathering asks each renderable whether the frustum sees it, then for its primitives.
TEST_F(RenderPrimitives, GatheringAsksOnlyVisibleRenderables) {
	struct Renderable : IRenderable {
		explicit Renderable(bool visible, uint32_t count) : visible(visible), count(count) {}
		MinMax GetMinMax() const override { return MinMax(); }
		bool IsVisible(const FrustumPlanes &) const override { return visible; }
		void GetRenderPrimitives(const FrustumPlanes &, const Matrix4 &, const FrustumPlanes &, const Matrix4 &,
		                         PrimitiveLists &lists, Context context) override {
			RenderPrimitive p;
			p.index_count = count;
			lists.primitives[context == ContextShadow ? RenderPass::Shadow : RenderPass::Opaque].push_back(p);
		}
		bool visible;
		uint32_t count;
	};
	shared_ptr<IRenderable> r1(new Renderable(true, 3)), r2(new Renderable(false, 6)), r3(new Renderable(true, 9));
	IRenderable *renderables[] = {r1.get(), r2.get(), nullptr, r3.get()};
	PrimitiveLists lists;
	const FrustumPlanes planes;
	BuildFrustumPrimitiveLists(renderables, 4, planes, Matrix4::Identity, planes, Matrix4::Identity, lists,
	                           IRenderable::ContextShadow);
	ASSERT_EQ(lists.primitives[RenderPass::Shadow].size(), 2u);
	EXPECT_EQ(lists.primitives[RenderPass::Shadow][0].index_count, 3u);
	EXPECT_EQ(lists.primitives[RenderPass::Shadow][1].index_count, 9u);
	EXPECT_EQ(lists.primitives[RenderPass::Opaque].size(), 0u);
}

} // namespace
} // namespace vx::render

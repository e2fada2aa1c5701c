// The simple graphic engine against a renderer that records each draw: how primitives fall into
// batches, what each batch draws with, what a draw saves and restores, and appends and flushes
// from other threads while the renderer's worker draws.
#include "engine/render_system/simple_graphic_engine.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/render_system/immediate_recorder.h"
#include "tests/engine/renderer/gl/async_front.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vx::render {
namespace {

using Engine = SimpleGraphicEngine;
using test::ImmediateFixture;

const Color kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1), kWhite(1, 1, 1, 1);

class SimpleGraphicEngineDrawing : public ImmediateFixture {
protected:
	void Line(Engine &e) { e.Line(0, 0, 0, 1, 1, 1, kRed, kGreen); }
	void Triangle(Engine &e) { e.Triangle(0, 0, 0, 1, 0, 0, 0, 1, 0, kRed, kGreen, kBlue); }
	void Quad(Engine &e, gpu::Texture *texture) {
		e.Quad(0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, texture, kRed, kGreen, kBlue, kWhite);
	}
	std::vector<Engine::Kind> Kinds(const Engine &e) {
		std::vector<Engine::Kind> kinds;
		e.ForEachBatch([&](const Engine::Batch &b) {
			kinds.push_back(dynamic_cast<const Engine::LineBatch *>(&b)       ? Engine::KindLine
			                : dynamic_cast<const Engine::TriangleBatch *>(&b) ? Engine::KindTriangle
			                : dynamic_cast<const Engine::TextBatch *>(&b)     ? Engine::KindText
			                : dynamic_cast<const Engine::QuadBatch *>(&b)     ? Engine::KindQuad
			                                                                  : Engine::KindGeometry);
		});
		return kinds;
	}
};

TEST_F(SimpleGraphicEngineDrawing, BatchesSplitByKindSettingsAndTexture) {
	shared_ptr<gpu::Texture> a(renderer->NewTexture("a")), b(renderer->NewTexture("b"));
	using K = Engine::Kind;
	const struct {
		const char *name;
		std::function<void(Engine &)> append;
		std::vector<K> kinds;
		std::vector<std::string> shaders; // one draw per batch
	} cases[] = {
	    {"line, triangle, line",
	     [&](Engine &e) { Line(e), Triangle(e), Line(e); },
	     {K::KindLine, K::KindTriangle, K::KindLine},
	     {"single_color.isl", "single_color.isl", "single_color.isl"}},
	    {"a new blend mode splits",
	     [&](Engine &e) { Line(e), e.SetBlendMode(BlendAlpha), Line(e); },
	     {K::KindLine, K::KindLine},
	     {"single_color.isl", "single_color.isl"}},
	    {"the same blend mode again does not split",
	     [&](Engine &e) { Line(e), e.SetBlendMode(BlendOpaque), Line(e); },
	     {K::KindLine},
	     {"single_color.isl"}},
	    {"depth test and depth write split",
	     [&](Engine &e) { Triangle(e), e.SetDepthTest(false), Triangle(e), e.SetDepthWrite(false), Triangle(e); },
	     {K::KindTriangle, K::KindTriangle, K::KindTriangle},
	     {"single_color.isl", "single_color.isl", "single_color.isl"}},
	    {"alternating textures alternate batches",
	     [&](Engine &e) { Quad(e, a.get()), Quad(e, b.get()), Quad(e, a.get()), Quad(e, a.get()); },
	     {K::KindQuad, K::KindQuad, K::KindQuad},
	     {"single_texture_color.isl", "single_texture_color.isl", "single_texture_color.isl"}},
	    {"untextured quads batch together",
	     [&](Engine &e) { Quad(e, nullptr), Quad(e, nullptr); },
	     {K::KindQuad},
	     {"single_color.isl"}},
	    {"text between quads",
	     [&](Engine &e) { Quad(e, nullptr), e.Text(0, 0, 0, "x", kRed, nullptr), Quad(e, nullptr); },
	     {K::KindQuad, K::KindText, K::KindQuad},
	     // The text has no font: nothing is laid out and the empty raster-font batch draws nothing.
	     {"single_color.isl", "single_color.isl"}},
	};
	for (const auto &c : cases) {
		Engine engine;
		c.append(engine);
		EXPECT_EQ(Kinds(engine), c.kinds) << c.name;
		engine.Draw(system.get());
		const auto draws = Take();
		ASSERT_EQ(draws.size(), c.shaders.size()) << c.name;
		for (size_t i = 0; i < draws.size(); ++i)
			EXPECT_EQ(draws[i].shader, c.shaders[i]) << c.name << " draw " << i;
		EXPECT_EQ(engine.GetBatchCount(), 0u) << c.name;
		EXPECT_EQ(engine.GetCurrentKind(), Engine::KindNone) << c.name;
	}
}

TEST_F(SimpleGraphicEngineDrawing, EachBatchSetsItsBlendingAndDepth) {
	Engine engine;
	EXPECT_EQ(engine.GetBlendMode(), BlendOpaque);
	EXPECT_TRUE(engine.GetDepthTest());
	EXPECT_TRUE(engine.GetDepthWrite());
	Line(engine);
	engine.SetBlendMode(BlendAlpha);
	Line(engine);
	engine.SetBlendMode(BlendAdditive);
	engine.SetDepthTest(false);
	Line(engine);
	engine.SetBlendMode(BlendMode(7));
	engine.SetDepthWrite(false);
	Line(engine);
	renderer->SetWorldMatrix(Matrix4::TranslationMatrix({1, 2, 3}));
	engine.Draw(system.get());
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 4u);
	using R = gpu::Renderer;
	EXPECT_FALSE(draws[0].blending);
	EXPECT_TRUE(draws[1].blending);
	EXPECT_EQ(draws[1].blend_source, R::BlendSrcAlpha);
	EXPECT_EQ(draws[1].blend_destination, R::BlendOneMinusSrcAlpha);
	EXPECT_TRUE(draws[2].blending);
	EXPECT_EQ(draws[2].blend_source, R::BlendSrcAlpha);
	EXPECT_EQ(draws[2].blend_destination, R::BlendOne);
	EXPECT_FALSE(draws[3].blending) << "an unknown mode draws opaque";
	const bool depth[4][2] = {{true, true}, {true, true}, {false, true}, {false, false}};
	for (int i = 0; i < 4; ++i) {
		EXPECT_EQ(draws[i].depth_test, depth[i][0]) << i;
		EXPECT_EQ(draws[i].depth_write, depth[i][1]) << i;
		for (int e = 0; e < 12; ++e)
			EXPECT_EQ(draws[i].world.e[e], Matrix4::Identity.e[e]) << "batch " << i;
		EXPECT_EQ(draws[i].ambient.r, 1) << "batches draw with an opaque white ambient";
	}
	// The world matrix and ambient come back; blending and depth stay as the last batch left them.
	EXPECT_EQ(renderer->GetWorldMatrix().GetTranslation().x, 1);
	EXPECT_EQ(system->GetAmbientColor().r, 0);
	EXPECT_FALSE(renderer->depth_write);
	// The settings outlive the draw.
	EXPECT_EQ(engine.GetBlendMode(), BlendMode(7));
	EXPECT_FALSE(engine.GetDepthTest());
	EXPECT_FALSE(engine.GetDepthWrite());
}

TEST_F(SimpleGraphicEngineDrawing, QuadsCarryTheirCornersCoordinatesAndIndices) {
	shared_ptr<gpu::Texture> texture(renderer->NewTexture("t"));
	Engine engine;
	Quad(engine, texture.get());
	engine.Quad(5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 0.25f, 0.5f, 0.75f, 1, texture.get(), kWhite, kWhite, kWhite,
	            kWhite);
	engine.Draw(system.get());
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 1u);
	const auto &d = draws[0];
	EXPECT_EQ(d.texture, texture.get());
	EXPECT_EQ(d.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
	const uint16_t uvs[8][2] = {{0, 65535},     {0, 0},         {65535, 0},     {65535, 65535},
	                            {16383, 65535}, {16383, 32767}, {49151, 32767}, {49151, 65535}};
	for (uint32_t i = 0; i < 8; ++i) {
		EXPECT_EQ(d.Vertex(i).u, uvs[i][0]) << i;
		EXPECT_EQ(d.Vertex(i).v, uvs[i][1]) << i;
	}
	EXPECT_EQ(d.Vertex(1).y, 1);
	EXPECT_EQ(d.Vertex(1).rgba[1], 255) << "corner 2 takes colour 2";
	EXPECT_EQ(d.Vertex(7).x, 8);
}

// 16-bit indices address 16384 quads: the next quad starts a new batch.
TEST_F(SimpleGraphicEngineDrawing, AFullQuadBatchIsFollowedByANewOne) {
	Engine engine;
	for (uint32_t i = 0; i < Engine::kMaxQuadsPerBatch + 1; ++i)
		engine.Quad(float(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, nullptr, kRed, kRed, kRed, kRed);
	EXPECT_EQ(engine.GetBatchCount(), 2u);
	engine.Draw(system.get());
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 2u);
	EXPECT_EQ(draws[0].index_count, 6u * Engine::kMaxQuadsPerBatch);
	EXPECT_EQ(draws[0].indices.back(), 65535);
	EXPECT_EQ(draws[1].index_count, 6u);
	EXPECT_EQ(draws[1].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
	EXPECT_EQ(draws[1].Vertex(0).x, float(Engine::kMaxQuadsPerBatch));
}

TEST_F(SimpleGraphicEngineDrawing, TextEntriesKeepACopyAndSizeOne) {
	Engine engine;
	std::string text = "hello";
	engine.SetTextSnapping(false);
	engine.Text(1, 2, 3, text.c_str(), kRed, nullptr);
	text[0] = 'j';
	engine.Text(1, 2, 3, "x", kRed, nullptr, 4);
	std::vector<Engine::TextBatch::Data> entries;
	bool snap = true;
	engine.ForEachBatch([&](const Engine::Batch &b) {
		const auto &t = dynamic_cast<const Engine::TextBatch &>(b);
		entries.assign(t.entries.begin(), t.entries.end());
		snap = t.snap;
	});
	ASSERT_EQ(entries.size(), 2u);
	EXPECT_EQ(std::string(entries[0].text.c_str()), "hello");
	EXPECT_EQ(entries[0].size, 1);
	EXPECT_EQ(entries[1].size, 4);
	EXPECT_EQ(entries[0].position.z, 3);
	EXPECT_FALSE(snap);
	// Entries without a font are passed over when drawn.
	engine.Draw(system.get());
	EXPECT_TRUE(Take().empty());
}

TEST_F(SimpleGraphicEngineDrawing, AnEmptyDrawOnlySavesAndRestores) {
	Engine engine;
	const Matrix4 world = Matrix4::TranslationMatrix({4, 5, 6});
	renderer->SetWorldMatrix(world);
	system->SetAmbientColor(Color(0.25f, 0.5f, 0.75f, 1));
	renderer->calls.clear();
	engine.Flush(*system);
	EXPECT_TRUE(Take().empty());
	EXPECT_EQ(renderer->GetWorldMatrix().GetTranslation().y, 5);
	EXPECT_EQ(system->GetAmbientColor().g, 0.5f);
	EXPECT_TRUE(renderer->calls.empty());
}

TEST_F(SimpleGraphicEngineDrawing, WithoutARendererTheBatchesAreDropped) {
	Engine engine;
	Line(engine);
	shared_ptr<RenderSystem> bare;
	system.reset();
	bare = new RenderSystem;
	engine.Draw(bare.get());
	engine.Draw(nullptr);
	EXPECT_EQ(engine.GetBatchCount(), 0u);
	EXPECT_TRUE(Take().empty());
}

// With task workers: Flush queues the draw on the renderer's worker (0) and returns.
class SimpleGraphicEngineOnWorkers : public SimpleGraphicEngineDrawing {
protected:
	void SetUp() override {
		SimpleGraphicEngineDrawing::SetUp();
		SetTaskSystem(&tasks);
		tasks.CreateWorkers(3);
	}
	void TearDown() override {
		tasks.DeleteWorkers();
		SetTaskSystem(nullptr);
		SimpleGraphicEngineDrawing::TearDown();
	}
	// Everything queued on the rendering worker so far has run.
	void WaitForRenderingWorker() {
		vx::test::RunOnTaskWorker(tasks, 0, [] {});
	}

	task_system tasks;
};

TEST_F(SimpleGraphicEngineOnWorkers, AppendsBeforeTheQueuedDrawRunsAreDrawnByIt) {
	Engine engine;
	{
		vx::test::HeldWorker held(tasks, 0);
		Line(engine);
		engine.Flush(*system);
		Triangle(engine);
		engine.Flush(*system);
		EXPECT_EQ(engine.GetBatchCount(), 2u) << "Flush does not wait";
	}
	WaitForRenderingWorker();
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 2u) << "the first draw took both batches, the second found none";
	EXPECT_EQ(draws[0].primitive, gpu::PrimitiveLine);
	EXPECT_EQ(draws[1].primitive, gpu::PrimitiveTriangle);
}

TEST_F(SimpleGraphicEngineOnWorkers, AnEngineMayGoBeforeItsQueuedDraw) {
	{
		vx::test::HeldWorker held(tasks, 0);
		auto *engine = new Engine;
		Line(*engine);
		engine->Flush(*system);
		delete engine;
	}
	WaitForRenderingWorker();
	EXPECT_TRUE(Take().empty());
}

TEST_F(SimpleGraphicEngineOnWorkers, ThreadsAppendAndFlushWhileTheWorkerDraws) {
	Engine engine;
	constexpr int kThreads = 3, kQuads = 400;
	std::vector<std::thread> threads;
	for (int t = 0; t < kThreads; ++t)
		threads.emplace_back([&, t] {
			for (int i = 0; i < kQuads; ++i) {
				engine.Quad(float(t), float(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, nullptr, kRed, kRed, kRed,
				            kRed);
				if (i % 50 == 0)
					engine.Flush(*system);
			}
		});
	for (std::thread &thread : threads)
		thread.join();
	engine.Flush(*system);
	WaitForRenderingWorker();
	uint32_t quads = 0;
	for (const auto &d : Take())
		quads += d.index_count / 6;
	EXPECT_EQ(quads, uint32_t(kThreads * kQuads));
	EXPECT_EQ(engine.GetBatchCount(), 0u);
}

} // namespace
} // namespace vx::render

// The simple graphic engine against a renderer that records each draw: how primitives fall into
// batches, what each batch draws with, what a draw saves and restores, and appends and flushes
// from other threads while the renderer's worker draws.
#include "engine/render_system/render_geometry.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/simple_graphic_engine.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/render_system/immediate_recorder.h"
#include "tests/engine/renderer/gl/async_front.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace vx::render {

struct SurfaceShaderTestAccess {
	static void SetDrawState(SurfaceShader &surface, uint8_t state) { surface.draw_state = state; }
};

namespace {

using Engine = SimpleGraphicEngine;
using test::ImmediateFixture;

// Each of the first three colours has one full colour channel, so a single channel of a vertex
// shows which corner's colour reached it: channel 1 reads 255 for kGreen and 0 for kRed.
const Color kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1), kWhite(1, 1, 1, 1);

class SimpleGraphicEngineDrawing : public ImmediateFixture {
protected:
	void Line(Engine &e) { e.Line(0, 0, 0, 1, 1, 1, kRed, kGreen); }
	void Triangle(Engine &e) { e.Triangle(0, 0, 0, 1, 0, 0, 0, 1, 0, kRed, kGreen, kBlue); }
	// The corners run (0,0,0), (0,1,0), (1,1,0), (1,0,0), followed by the texture rectangle from
	// 0,0 to 1,1 and one colour per corner in the same order. A null texture is valid and selects
	// the untextured shader.
	void Quad(Engine &e, gpu::Texture *texture) {
		e.Quad(0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, texture, kRed, kGreen, kBlue, kWhite);
	}
	// Reads the batches in the order they will be drawn and leaves the engine as it was. It has to
	// run before Draw, which empties the engine.
	std::vector<Engine::Kind> Kinds(const Engine &e) {
		std::vector<Engine::Kind> kinds;
		e.ForEachBatch([&](const Engine::Batch &b) {
			// The kind comes from the dynamic type of the batch, not from a field of it. A batch
			// that is none of the four tested types is reported as KindGeometry, so a new batch
			// type needs its own test here.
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
	// An item joins only the last batch, and only if kind, settings and texture all match.
	// Textures a, b, a, a therefore give three batches: the third quad cannot go back to the first
	// batch, while the fourth joins the third. Setting BlendOpaque on a new engine changes
	// nothing, since that is the default, so the two lines around it stay together.
	const struct {
		const char *name;
		std::function<void(Engine &)> append;
		std::vector<K> kinds;
		// Can be shorter than kinds: the text case appends three batches but expects two shaders,
		// because its text batch issues no draw.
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
	// A new engine for each case keeps the settings changed by one case, such as blending or
	// depth, from reaching the next.
	for (const auto &c : cases) {
		Engine engine;
		c.append(engine);
		EXPECT_EQ(Kinds(engine), c.kinds) << c.name;
		engine.Draw(system.get());
		const auto draws = Take();
		// The sizes must agree before the loop below, which indexes both lists with the same i.
		ASSERT_EQ(draws.size(), c.shaders.size()) << c.name;
		for (size_t i = 0; i < draws.size(); ++i)
			EXPECT_EQ(draws[i].shader, c.shaders[i]) << c.name << " draw " << i;
		// Drawing uses up the batches and forgets the current kind, so nothing is left that a
		// later item could join.
		EXPECT_EQ(engine.GetBatchCount(), 0u) << c.name;
		EXPECT_EQ(engine.GetCurrentKind(), Engine::KindNone) << c.name;
	}
}

TEST_F(SimpleGraphicEngineDrawing, EachBatchSetsItsBlendingAndDepth) {
	// Four lines of the same kind are separated only by their settings. Each batch must keep the
	// settings in force when its line was appended, although all of them are drawn after the last
	// change.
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
	// A value outside the modes used above checks the fallback: the batch draws without blending,
	// yet the getter still returns 7 after the draw.
	engine.SetBlendMode(BlendMode(7));
	engine.SetDepthWrite(false);
	Line(engine);
	// A world matrix other than identity is set on purpose. The draws below must show identity and
	// the translation must be back afterwards, which proves that the engine replaces the matrix
	// and then restores it.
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
	// One row per batch, depth test first and depth write second. The depth test goes off before
	// the third line and stays off for the fourth, which also turns depth writing off.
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
	// The last batch drew with depth writing off, and the draw does not turn it on again. Code
	// that draws after the engine has to set its own depth state.
	EXPECT_FALSE(renderer->depth_write);
	// The settings outlive the draw.
	EXPECT_EQ(engine.GetBlendMode(), BlendMode(7));
	EXPECT_FALSE(engine.GetDepthTest());
	EXPECT_FALSE(engine.GetDepthWrite());
}

TEST_F(SimpleGraphicEngineDrawing, QuadsCarryTheirCornersCoordinatesAndIndices) {
	shared_ptr<gpu::Texture> texture(renderer->NewTexture("t"));
	Engine engine;
	// The two quads share a texture and settings, so they must land in one batch: the second one's
	// vertices start at 4 and its indices are those of the first plus 4.
	Quad(engine, texture.get());
	engine.Quad(5, 5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 0.25f, 0.5f, 0.75f, 1, texture.get(), kWhite, kWhite, kWhite,
	            kWhite);
	engine.Draw(system.get());
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 1u);
	const auto &d = draws[0];
	EXPECT_EQ(d.texture, texture.get());
	EXPECT_EQ(d.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
	// Coordinates are stored as 16-bit fractions with the remainder cut off: 0.25 * 65535 =
	// 16383.75 becomes 16383, and 0.5 becomes 32767. The first corner takes the left u with the
	// second v, and the next corner the same u with the first v, so v runs from 65535 to 0 between
	// them.
	const uint16_t uvs[8][2] = {{0, 65535},     {0, 0},         {65535, 0},     {65535, 65535},
	                            {16383, 65535}, {16383, 32767}, {49151, 32767}, {49151, 65535}};
	for (uint32_t i = 0; i < 8; ++i) {
		EXPECT_EQ(d.Vertex(i).u, uvs[i][0]) << i;
		EXPECT_EQ(d.Vertex(i).v, uvs[i][1]) << i;
	}
	EXPECT_EQ(d.Vertex(1).y, 1);
	EXPECT_EQ(d.Vertex(1).rgba[1], 255) << "corner 2 takes colour 2";
	// Vertex 7 is the fourth corner of the second quad, 4 + 3, whose position was given as 8, 8,
	// 8.
	EXPECT_EQ(d.Vertex(7).x, 8);
}

// 16-bit indices address 16384 quads: the next quad starts a new batch.
TEST_F(SimpleGraphicEngineDrawing, AFullQuadBatchIsFollowedByANewOne) {
	Engine engine;
	// One quad more than a batch holds. The x of its first corner is the loop counter, so the quad
	// that overflowed can be recognised in the second batch.
	for (uint32_t i = 0; i < Engine::kMaxQuadsPerBatch + 1; ++i)
		engine.Quad(float(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, nullptr, kRed, kRed, kRed, kRed);
	EXPECT_EQ(engine.GetBatchCount(), 2u);
	engine.Draw(system.get());
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 2u);
	EXPECT_EQ(draws[0].index_count, 6u * Engine::kMaxQuadsPerBatch);
	// The last index is 4 * 16384 - 1 = 65535, the largest a uint16_t can hold. One more quad in
	// this batch would wrap around to vertex 0.
	EXPECT_EQ(draws[0].indices.back(), 65535);
	EXPECT_EQ(draws[1].index_count, 6u);
	// Indices start again from 0, since they count from the first vertex of their own batch.
	EXPECT_EQ(draws[1].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
	EXPECT_EQ(draws[1].Vertex(0).x, float(Engine::kMaxQuadsPerBatch));
}

// The quad batches of a drawn frame are filled again by the next: each frame draws its own quads,
// texture and settings, whatever the frame before held.
TEST_F(SimpleGraphicEngineDrawing, ANewFrameOfQuadsDrawsOnlyItsOwn) {
	shared_ptr<gpu::Texture> a(renderer->NewTexture("a")), b(renderer->NewTexture("b"));
	Engine engine;
	// The first frame leaves a batch of three quads and a batch of one, each with a texture. The
	// second frame is smaller, untextured and blended, so anything left over would show in its
	// index count, shader or blending.
	for (uint32_t i = 0; i < 3; ++i)
		engine.Quad(float(i), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, a.get(), kRed, kRed, kRed, kRed);
	Quad(engine, b.get());
	engine.Draw(system.get());
	ASSERT_EQ(Take().size(), 2u);

	engine.SetBlendMode(BlendAlpha);
	engine.Quad(9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, nullptr, kGreen, kGreen, kGreen, kGreen);
	engine.Draw(system.get());
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 1u);
	// Six indices are one quad. With the three quads of the earlier first batch still in place
	// there would be more.
	EXPECT_EQ(draws[0].index_count, 6u);
	EXPECT_EQ(draws[0].shader, "single_color.isl");
	EXPECT_TRUE(draws[0].blending);
	EXPECT_EQ(draws[0].Vertex(0).x, 9);
	EXPECT_EQ(draws[0].Vertex(0).rgba[1], 255);
	EXPECT_EQ(draws[0].Vertex(0).rgba[0], 0);
}

TEST_F(SimpleGraphicEngineDrawing, TextEntriesKeepACopyAndSizeOne) {
	Engine engine;
	std::string text = "hello";
	engine.SetTextSnapping(false);
	engine.Text(1, 2, 3, text.c_str(), kRed, nullptr);
	// Changing the caller's buffer after the call shows whether the entry points into it: the
	// stored text must stay "hello" and not become "jello".
	text[0] = 'j';
	engine.Text(1, 2, 3, "x", kRed, nullptr, 4);
	std::vector<Engine::TextBatch::Data> entries;
	// Starts as the opposite of the expected value, so false can only have come from the batch.
	bool snap = true;
	engine.ForEachBatch([&](const Engine::Batch &b) {
		const auto &t = dynamic_cast<const Engine::TextBatch &>(b);
		// The assignment replaces what an earlier batch put there, so finding two entries
		// afterwards means both texts share one batch. The copies can also be read once the visit
		// is over.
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

// A render geometry of display lists over one vertex buffer; each list with index count 3 * (i + 1)
// and the material given for it (null for none).
class EngineGeometries : public SimpleGraphicEngineDrawing {
protected:
	// Builds a material that counts as drawable without compiling anything: a ready placeholder
	// program fills each pass slot, plain and instanced, and then surface and material are marked
	// ready. The fixture's vectors hold the references, so the returned pointer is good until
	// TearDown.
	Material *DrawableMaterial() {
		shared_ptr<SurfaceShader> surface(new SurfaceShader("s"));
		for (bool instanced : {false, true})
			for (uint32_t pass = 0; pass < RenderPass::ShaderCount; ++pass) {
				// The two names differ so that a draw tells which set was used. The tests below
				// expect "p", the plain program.
				shared_ptr<gpu::Shader> program(new gpu::Shader(string(instanced ? "p.i" : "p")));
				program->SetReady();
				surface->programs[instanced][pass] = program;
			}
		surface->SetReady();
		shared_ptr<Material> material(new Material("m"));
		material->surface_shader = surface;
		material->SetReady();
		surfaces.push_back(surface);
		materials.push_back(material);
		return material.get();
	}
	Geometry *NewGeometry(const std::vector<Material *> &list_materials) {
		shared_ptr<Geometry> geometry(new Geometry("g"));
		geometry->display_lists.allocate(uint32_t(list_materials.size()));
		for (uint32_t i = 0; i < list_materials.size(); ++i) {
			DisplayList &list = geometry->display_lists[i];
			// The count identifies the list in the recorded draws: 3 for list 0 and 6 for list 1.
			list.index_count = 3 * (i + 1);
			list.index_buffer = index_buffer;
			list.vertex_buffer = vertex_buffer;
			list.vertex_layout = system->GetImmediateVertexLayout();
			list.material = list_materials[i];
		}
		geometry->SetReady();
		geometries.push_back(geometry);
		return geometry.get();
	}
	void SetUp() override {
		// The base fixture goes first because the buffers are created through its renderer.
		SimpleGraphicEngineDrawing::SetUp();
		index_buffer = renderer->NewBuffer(gpu::Buffer::Index);
		vertex_buffer = renderer->NewBuffer(gpu::Buffer::Vertex);
		renderer->CreateBuffer(index_buffer.get(), nullptr, 64, gpu::Buffer::Index, gpu::Buffer::Static);
		renderer->CreateBuffer(vertex_buffer.get(), nullptr, 640, gpu::Buffer::Vertex, gpu::Buffer::Static);
	}
	void TearDown() override {
		// The references to render resources are dropped before the base fixture is torn down,
		// users before what they use: geometries, then materials, then surfaces, then the buffers.
		geometries.clear();
		materials.clear();
		surfaces.clear();
		index_buffer.reset();
		vertex_buffer.reset();
		SimpleGraphicEngineDrawing::TearDown();
	}

	shared_ptr<gpu::Buffer> index_buffer, vertex_buffer;
	std::vector<shared_ptr<SurfaceShader>> surfaces;
	std::vector<shared_ptr<Material>> materials;
	std::vector<shared_ptr<Geometry>> geometries;
};

TEST_F(EngineGeometries, OnlyDisplayListsWithADrawableMaterialAreDrawn) {
	// Never marked ready, so it stands for a material whose loading has not finished.
	shared_ptr<Material> loading(new Material("loading"));
	const struct {
		const char *name;
		std::vector<Material *> lists;
		std::vector<uint32_t> index_counts;
	} cases[] = {
	    {"no materials", {nullptr, nullptr}, {}},
	    {"a material still loading", {loading.get()}, {}},
	    {"second list drawable", {nullptr, DrawableMaterial()}, {6}},
	    {"both drawable", {DrawableMaterial(), DrawableMaterial()}, {3, 6}},
	};
	for (const auto &c : cases) {
		Engine engine;
		engine.Geometry(1, 2, 3, 0, 0, 0, 1, 1, 1, NewGeometry(c.lists));
		// The geometry is batched even when none of its lists can be drawn. Materials are looked
		// at when drawing, not when appending.
		EXPECT_EQ(engine.GetBatchCount(), 1u) << c.name;
		renderer->SetWorldMatrix(Matrix4::TranslationMatrix({7, 7, 7}));
		engine.Draw(system.get());
		const auto draws = Take();
		// Drawing sorts by material: the order of two materials is their addresses'.
		std::vector<uint32_t> counts;
		for (const auto &d : draws)
			counts.push_back(d.index_count);
		std::sort(counts.begin(), counts.end());
		EXPECT_EQ(counts, c.index_counts) << c.name;
		for (size_t i = 0; i < draws.size(); ++i) {
			EXPECT_EQ(draws[i].shader, "p") << c.name;
			// The y of the position given above, 2, and not the 7 set on the renderer: the
			// instance's own matrix replaces the renderer's instead of being combined with it.
			EXPECT_EQ(draws[i].world.GetTranslation().y, 2) << c.name;
		}
		EXPECT_EQ(renderer->GetWorldMatrix().GetTranslation().x, 7) << "the world matrix comes back";
	}
}

TEST_F(EngineGeometries, AnotherGeometrySplitsTheBatchAndNullIsIgnored) {
	Material *m = DrawableMaterial();
	// Both geometries use the same material, so the split can only come from the geometry being
	// another one.
	Geometry *a = NewGeometry({m}), *b = NewGeometry({m});
	Engine engine;
	engine.Geometry(0, 0, 0, 0, 0, 0, 1, 1, 1, a);
	engine.Geometry(1, 0, 0, 0, 0, 0, 1, 1, 1, a);
	engine.Geometry(0, 0, 0, 0, 0, 0, 1, 1, 1, nullptr);
	engine.Geometry(0, 0, 0, 0, 0, 0, 1, 1, 1, b);
	std::vector<size_t> instances;
	engine.ForEachBatch([&](const Engine::Batch &batch) {
		instances.push_back(dynamic_cast<const Engine::GeometryBatch &>(batch).worlds.size());
	});
	// The two instances of a share a batch and b has one of its own. The null geometry between
	// them adds neither an instance nor a batch.
	EXPECT_EQ(instances, (std::vector<size_t>{2, 1}));
	// Position, Euler angles (YXZ) and scale make each instance's world matrix.
	engine.ForEachBatch([&](const Engine::Batch &batch) {
		const auto &g = dynamic_cast<const Engine::GeometryBatch &>(batch);
		if (g.geometry == a) {
			EXPECT_EQ(g.worlds[1].GetTranslation().x, 1);
		}
	});
	// The batch of b is still the last one, so this instance joins it as worlds[1].
	engine.Geometry(0, 0, 0, 0.5f, 1, 0, 2, 3, 4, b);
	const Matrix4 expected = Matrix4::TransformationMatrix(Vector3(0, 0, 0), Vector3(0.5f, 1, 0), Vector3(2, 3, 4));
	engine.ForEachBatch([&](const Engine::Batch &batch) {
		const auto &g = dynamic_cast<const Engine::GeometryBatch &>(batch);
		if (g.geometry == b) {
			for (int e = 0; e < 12; ++e)
				EXPECT_EQ(g.worlds[1].e[e], expected.e[e]);
		}
	});
}

TEST_F(SimpleGraphicEngineDrawing, AnEmptyDrawOnlySavesAndRestores) {
	Engine engine;
	const Matrix4 world = Matrix4::TranslationMatrix({4, 5, 6});
	renderer->SetWorldMatrix(world);
	system->SetAmbientColor(Color(0.25f, 0.5f, 0.75f, 1));
	// Cleared after the setup, so the check at the end sees only calls made by the flush.
	renderer->calls.clear();
	// No task workers run in this fixture, so Flush draws before it returns and the results can be
	// checked at once.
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
	// A render system that was given no renderer cannot draw, yet the batch is still removed
	// rather than kept for later. The null system after it finds an empty engine and has to be
	// accepted as well.
	engine.Draw(bare.get());
	engine.Draw(nullptr);
	EXPECT_EQ(engine.GetBatchCount(), 0u);
	EXPECT_TRUE(Take().empty());
}

// What is dropped is never drawn; the settings stay for the items added afterwards.
TEST_F(SimpleGraphicEngineDrawing, DiscardDropsTheBatchesUndrawnAndKeepsTheSettings) {
	Engine engine;
	Line(engine);
	engine.SetBlendMode(BlendAlpha);
	Triangle(engine);
	engine.Discard();
	EXPECT_EQ(engine.GetBatchCount(), 0u);
	EXPECT_EQ(engine.GetCurrentKind(), Engine::KindNone);
	EXPECT_EQ(engine.GetBlendMode(), BlendAlpha);
	// A flush after the discard must find nothing, neither the line nor the triangle.
	engine.Flush(*system);
	EXPECT_TRUE(Take().empty());
	// The engine stays usable: with no current kind, this line opens a new batch under the alpha
	// blending set earlier.
	Line(engine);
	EXPECT_EQ(Kinds(engine), std::vector<Engine::Kind>{Engine::KindLine});
	engine.Flush(*system);
	const auto draws = Take();
	ASSERT_EQ(draws.size(), 1u);
	EXPECT_EQ(draws[0].primitive, gpu::PrimitiveLine);
}

// With task workers: Flush queues the draw on the renderer's worker (0) and returns.
class SimpleGraphicEngineOnWorkers : public SimpleGraphicEngineDrawing {
protected:
	void SetUp() override {
		SimpleGraphicEngineDrawing::SetUp();
		// The task system is made current before the workers start and withdrawn only after they
		// are deleted, so no worker runs without it. The workers also end before the base fixture
		// releases what a queued draw might use.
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
		// An empty task goes to worker 0 behind the draws already queued there, and the call
		// returns once it has run. It must not be called while the worker is held, because it
		// would wait for a worker that cannot proceed.
		vx::test::RunOnTaskWorker(tasks, 0, [] {});
	}

	task_system tasks;
};

TEST_F(SimpleGraphicEngineOnWorkers, AppendsBeforeTheQueuedDrawRunsAreDrawnByIt) {
	Engine engine;
	{
		// Worker 0 is blocked until the end of this scope, so both flushes are queued but cannot
		// run. That makes the order certain: the triangle is appended after the first flush and
		// before any draw.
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
		// The engine is deleted while its draw is still queued and the worker held. When released,
		// the worker must notice that the engine is gone and draw nothing.
		delete engine;
	}
	WaitForRenderingWorker();
	EXPECT_TRUE(Take().empty());
}

TEST_F(SimpleGraphicEngineOnWorkers, ADrawQueuedBeforeADiscardFindsNothing) {
	Engine engine;
	{
		vx::test::HeldWorker held(tasks, 0);
		Line(engine);
		engine.Flush(*system);
		// The draw takes whatever batches exist when it runs, not those present when it was
		// queued, so emptying the engine in between leaves it nothing.
		engine.Discard();
	}
	WaitForRenderingWorker();
	EXPECT_TRUE(Take().empty());
}

TEST_F(SimpleGraphicEngineOnWorkers, ThreadsAppendAndFlushWhileTheWorkerDraws) {
	Engine engine;
	constexpr int kThreads = 3, kQuads = 400;
	std::vector<std::thread> threads;
	// Each thread appends 400 quads and flushes at i = 0, 50, ... 350, eight times, so appends,
	// flushes and draws overlap. All quads have the same kind, settings and null texture.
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
	// Queued after all threads have been joined, so it picks up the quads appended since the last
	// flush inside the loops.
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

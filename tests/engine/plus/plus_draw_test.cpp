// The Plus drawing methods on the batches they leave in the engines: corners, texture coordinates
// and colours of the shapes and rectangles, the font cache's entries, the save and restore of the
// engines' settings around text, and the references held for queued textures and geometries until
// their draw has run.
#include "tests/engine/plus/plus_fixture.h"
#include "tests/engine/renderer/texture_file_fixtures.h"

#include "engine/io/memory_driver.h"
#include "engine/render_system/immediate_vertex.h"
#include "engine/render_system/render_geometry.h"
#include "engine/renderer/texture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using vx::Color;
using vx::Plus;
using vx::shared_ptr;
using vx::Vector2;
using vx::Vector3;
using vx::render::BlendMode;
using vx::render::SimpleGraphicEngine;
using vx::test::PlusFixture;
using Batch = SimpleGraphicEngine::Batch;

// Channels of only 0 and 1 keep their exact value when a quad stores them as bytes.
const Color kWhite(1, 1, 1, 1), kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1);

// Copies of what the engine holds, batch by batch.
struct Seen {
	// The kind decides which fields are filled: uvs and texture for quads, fonts for text,
	// geometry and worlds for geometries. The rest keep their defaults.
	enum Kind { Line, Triangle, Quad, Text, Geometry } kind;
	BlendMode blend;
	uint8_t depth;
	std::vector<Vector3> positions;
	std::vector<Color> colors;
	std::vector<Vector2> uvs;
	// Borrowed pointer, kept for comparing addresses; a Seen holds no reference, so it leaves the
	// counts checked by the tests unchanged.
	const vx::gpu::Texture *texture = nullptr;
	// One font per text entry, parallel to positions and colors.
	std::vector<const vx::render::RasterFont *> fonts;
	const vx::render::Geometry *geometry = nullptr;
	size_t worlds = 0;
};

// Quads keep their colours in bytes and their texture coordinates in 16 bits: what a quad of
// these values reads back as.
std::vector<Color> AsStored(std::vector<Color> colors) {
	// Packs and unpacks each channel in the same way as the engine, so expected and stored values
	// can be compared exactly.
	for (Color &c : colors)
		c = Color(vx::render::PackUnitByte(c.r) / 255.f, vx::render::PackUnitByte(c.g) / 255.f,
		          vx::render::PackUnitByte(c.b) / 255.f, vx::render::PackUnitByte(c.a) / 255.f);
	return colors;
}
std::vector<Vector2> AsStored(std::vector<Vector2> uvs) {
	// For example 0.25 * 65535 is 16383.75, which no 16-bit integer holds, so 0.25 does not come
	// back as 0.25.
	for (Vector2 &uv : uvs)
		uv = Vector2(vx::render::PackUnitShort(uv.x) / 65535.f, vx::render::PackUnitShort(uv.y) / 65535.f);
	return uvs;
}

// Copies the engine's batches in the order in which it visits them. Because the contents are
// copied, the result stays usable after the engine's batches are discarded.
std::vector<Seen> Batches(const SimpleGraphicEngine &engine) {
	std::vector<Seen> out;
	engine.ForEachBatch([&](const Batch &b) {
		// Line is the starting kind; the branches for the other batch types overwrite it.
		Seen s{Seen::Line, b.blend_mode, b.depth_flags, {}, {}, {}};
		if (auto *l = dynamic_cast<const SimpleGraphicEngine::LineBatch *>(&b)) {
			s.positions.assign(l->positions.begin(), l->positions.end());
			s.colors.assign(l->colors.begin(), l->colors.end());
		} else if (auto *t = dynamic_cast<const SimpleGraphicEngine::TriangleBatch *>(&b)) {
			s.kind = Seen::Triangle;
			s.positions.assign(t->positions.begin(), t->positions.end());
			s.colors.assign(t->colors.begin(), t->colors.end());
		} else if (auto *q = dynamic_cast<const SimpleGraphicEngine::QuadBatch *>(&b)) {
			s.kind = Seen::Quad;
			// Turns the packed vertex back into floats with the divisors used in AsStored.
			for (const vx::render::ImmediateVertex &v : q->vertices) {
				s.positions.emplace_back(v.x, v.y, v.z);
				s.colors.emplace_back(v.rgba[0] / 255.f, v.rgba[1] / 255.f, v.rgba[2] / 255.f, v.rgba[3] / 255.f);
				s.uvs.emplace_back(v.u / 65535.f, v.v / 65535.f);
			}
			s.texture = q->texture;
		} else if (auto *x = dynamic_cast<const SimpleGraphicEngine::TextBatch *>(&b)) {
			s.kind = Seen::Text;
			for (const auto &entry : x->entries) {
				s.fonts.push_back(entry.font);
				s.positions.push_back(entry.position);
				s.colors.push_back(entry.color);
			}
		} else if (auto *g = dynamic_cast<const SimpleGraphicEngine::GeometryBatch *>(&b)) {
			s.kind = Seen::Geometry;
			s.geometry = g->geometry;
			// Only the number of world matrices is kept, one per draw of the geometry.
			s.worlds = g->worlds.size();
		}
		out.push_back(s);
	});
	return out;
}

bool operator==(const Vector3 &a, const Vector3 &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool operator==(const Vector2 &a, const Vector2 &b) { return a.x == b.x && a.y == b.y; }

// Corners in the order the rectangle methods queue them: low left, high left, high right, low
// right. The UV tables below use the same order.
std::vector<Vector3> Rectangle(float left, float low, float right, float high) {
	return {{left, low, 0}, {left, high, 0}, {right, high, 0}, {right, low, 0}};
}
// v is 1 on the low edge and 0 on the high edge, so the picture's v = 0 side lands at the larger
// y.
const std::vector<Vector2> kPlainUvs{{0, 1}, {0, 0}, {1, 0}, {1, 1}};
// Mirroring swaps the texture coordinates between corners and leaves the positions alone: here u
// is exchanged, in the next table v.
const std::vector<Vector2> kMirroredXUvs{{1, 1}, {1, 0}, {0, 0}, {0, 1}};
const std::vector<Vector2> kMirroredYUvs{{0, 0}, {0, 1}, {1, 1}, {1, 0}};

// The shapes need no renderer: each leaves one batch of what the call gave, white where a colour
// was left out, at z = 0 in 2D.
TEST(PlusDrawShapes, ShapesQueueTheirCornersWithWhiteForEachColourLeftOut) {
	struct Case {
		const char *name;
		// A plain function pointer is enough because the lambdas capture nothing; the Plus object
		// is passed in.
		void (*draw)(Plus &);
		bool three_d;
		Seen::Kind kind;
		std::vector<Vector3> positions;
		std::vector<Color> colors;
		std::vector<Vector2> uvs;
	};
	// Plot2D becomes a line from (10, 20) to (11, 21), one unit along both axes. In the textured
	// Quad2D the last four numbers are start u, start v, end u and end v, so the first corner gets
	// u = 0.25 and v = 1, following the plain pattern where v ends on the low edge.
	const Case cases[] = {
	    {"Plot2D", [](Plus &p) { p.Plot2D(10, 20); }, false, Seen::Line, {{10, 20, 0}, {11, 21, 0}}, {kWhite, kWhite}},
	    {"Line2D with one colour",
	     [](Plus &p) { p.Line2D(0, 0, 100, 0, kRed); },
	     false,
	     Seen::Line,
	     {{0, 0, 0}, {100, 0, 0}},
	     {kRed, kWhite}},
	    {"Triangle2D with one colour",
	     [](Plus &p) { p.Triangle2D(1, 2, 3, 4, 5, 6, kGreen); },
	     false,
	     Seen::Triangle,
	     {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}},
	     {kGreen, kWhite, kWhite}},
	    {"Quad2D with eight coordinates",
	     [](Plus &p) { p.Quad2D(1, 2, 3, 4, 5, 6, 7, 8); },
	     false,
	     Seen::Quad,
	     {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}, {7, 8, 0}},
	     {kWhite, kWhite, kWhite, kWhite},
	     kPlainUvs},
	    {"Quad2D with a texture rectangle",
	     [](Plus &p) { p.Quad2D(0, 0, 0, 1, 1, 1, 1, 0, kRed, kRed, kRed, kGreen, nullptr, 0.25f, 0.5f, 0.75f, 1); },
	     false,
	     Seen::Quad,
	     Rectangle(0, 0, 1, 1),
	     {kRed, kRed, kRed, kGreen},
	     {{0.25f, 1}, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 1}}},
	    {"Line3D",
	     [](Plus &p) { p.Line3D(1, 2, 3, 4, 5, 6); },
	     true,
	     Seen::Line,
	     {{1, 2, 3}, {4, 5, 6}},
	     {kWhite, kWhite}},
	    {"Triangle3D",
	     [](Plus &p) { p.Triangle3D(1, 2, 3, 4, 5, 6, 7, 8, 9, kRed, kGreen); },
	     true,
	     Seen::Triangle,
	     {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
	     {kRed, kGreen, kWhite}},
	    {"Quad3D with twelve coordinates",
	     [](Plus &p) { p.Quad3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12); },
	     true,
	     Seen::Quad,
	     {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}},
	     {kWhite, kWhite, kWhite, kWhite},
	     kPlainUvs},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		// A new object for each case, so the batch counts start from 0.
		Plus plus;
		c.draw(plus);
		// Chooses the engine the call should not have touched, the reverse of the choice on the
		// next line.
		EXPECT_EQ(Batches(c.three_d ? plus.engine_2d : plus.engine_3d).size(), 0u) << "the other engine";
		const std::vector<Seen> batches = Batches(c.three_d ? plus.engine_3d : plus.engine_2d);
		ASSERT_EQ(batches.size(), 1u);
		EXPECT_EQ(batches[0].kind, c.kind);
		EXPECT_EQ(batches[0].positions, c.positions);
		// Lines and triangles are compared with the values as given; only quads go through the
		// packed form.
		EXPECT_EQ(batches[0].colors, c.kind == Seen::Quad ? AsStored(c.colors) : c.colors);
		EXPECT_EQ(batches[0].uvs, c.kind == Seen::Quad ? AsStored(c.uvs) : c.uvs);
		EXPECT_EQ(batches[0].texture, nullptr);
	}
}

TEST(PlusDrawShapes, NullTexturesAndGeometriesQueueNothingAndPathsNeedARenderer) {
	// Init is never called on this object, so the three methods that take a file path have no
	// renderer to load with.
	Plus plus;
	plus.Texture2D(0, 0, 1, nullptr);
	plus.Geometry2D(0, 0, nullptr);
	plus.Geometry3D(0, 0, 0, nullptr);
	plus.Image2D(0, 0, 1, "a.png");
	plus.Sprite2D(0, 0, 1, "a.png");
	plus.Blit2D(0, 0, 1, 1, 0, 0, 1, 1, "a.png");
	EXPECT_EQ(plus.engine_2d.GetBatchCount(), 0u);
	EXPECT_EQ(plus.engine_3d.GetBatchCount(), 0u);
	// A refused draw must not leave a reference behind either.
	EXPECT_EQ(plus.held_2d.GetCount() + plus.held_3d.GetCount(), 0u);
}

// One geometry drawn twice shares a batch with two world matrices, and takes one reference.
TEST(PlusDrawShapes, RepeatedGeometryCollectsItsWorldsInOneBatch) {
	Plus plus;
	shared_ptr<vx::render::Geometry> geometry(new vx::render::Geometry("g"));
	plus.Geometry3D(0, 0, 0, geometry.get());
	// Another position, rotation and scale, but the same geometry directly after the first draw,
	// so only a world matrix is added to the open batch.
	plus.Geometry3D(5, 0, 0, geometry.get(), 0.5f, 0, 0, 2);
	const std::vector<Seen> batches = Batches(plus.engine_3d);
	ASSERT_EQ(batches.size(), 1u);
	EXPECT_EQ(batches[0].kind, Seen::Geometry);
	EXPECT_EQ(batches[0].geometry, geometry.get());
	EXPECT_EQ(batches[0].worlds, 2u);
	// One reference belongs to the local pointer and one to the queue. A reference per draw would
	// give 3.
	EXPECT_EQ(geometry->get_refcount(), 2);
	// Drops the queued items together with the references held for them, without drawing.
	plus.DiscardPendingDraws();
	EXPECT_EQ(geometry->get_refcount(), 1);
	EXPECT_EQ(plus.engine_3d.GetBatchCount(), 0u);
}

// Text goes into a batch of its own, alpha-blended unless additive, without depth test; the
// engine's own settings come back for what follows.
TEST(PlusDrawText, TextForcesItsSettingsForItsOwnBatchAndRestoresThem) {
	struct Case {
		const char *name;
		bool three_d;
		BlendMode before, text;
		bool depth_test;
	};
	// Opaque becomes alpha for text, while additive and alpha are kept. The depth-tested cases
	// show that the test is switched off for the text and then back on.
	const Case cases[] = {
	    {"2D, opaque", false, vx::render::BlendOpaque, vx::render::BlendAlpha, false},
	    {"2D, additive, depth tested", false, vx::render::BlendAdditive, vx::render::BlendAdditive, true},
	    {"3D, opaque, depth tested", true, vx::render::BlendOpaque, vx::render::BlendAlpha, true},
	    {"3D, alpha", true, vx::render::BlendAlpha, vx::render::BlendAlpha, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Plus plus;
		SimpleGraphicEngine &engine = c.three_d ? plus.engine_3d : plus.engine_2d;
		engine.SetBlendMode(c.before);
		engine.SetDepthTest(c.depth_test);
		// Depth write is compared with its value from before, since text is expected to leave it
		// alone.
		const bool depth_write = engine.GetDepthWrite();
		auto text = [&](float x) {
			if (c.three_d)
				plus.Text3D(x, 2, 3, "a");
			else
				plus.Text2D(x, 2, "a");
		};
		text(1);
		text(5);
		// One quad goes to each engine, so whichever engine the case uses gets exactly one batch
		// after its text.
		plus.Quad3D(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
		plus.Quad2D(0, 0, 0, 0, 0, 0, 0, 0);
		// The settings are read back after the quads, and the quad's own batch is checked below,
		// so a restore that came too late would show there.
		EXPECT_EQ(engine.GetBlendMode(), c.before);
		EXPECT_EQ(engine.GetDepthTest(), c.depth_test);
		EXPECT_EQ(engine.GetDepthWrite(), depth_write);
		const std::vector<Seen> batches = Batches(engine);
		// Two texts and a quad give two batches: the forced settings are the same for both texts,
		// so they do not split them.
		ASSERT_EQ(batches.size(), 2u);
		EXPECT_EQ(batches[0].kind, Seen::Text);
		EXPECT_EQ(batches[0].fonts.size(), 2u) << "consecutive texts share a batch";
		EXPECT_EQ(batches[0].blend, c.text);
		// The flag is off in the text batch even where the engine had it on.
		EXPECT_EQ(batches[0].depth & SimpleGraphicEngine::DepthTest, 0);
		EXPECT_EQ((batches[0].depth & SimpleGraphicEngine::DepthWrite) != 0, depth_write);
		EXPECT_EQ(batches[0].positions[0], Vector3(1, 2, c.three_d ? 3.f : 0.f));
		EXPECT_EQ(batches[1].blend, c.before);
		EXPECT_EQ((batches[1].depth & SimpleGraphicEngine::DepthTest) != 0, c.depth_test);
	}
}

// One raster font per path and size as given; 2D and 3D text share it.
TEST(PlusDrawText, TheFontCacheMakesOneFontPerPathAndSize) {
	Plus plus;
	plus.Text2D(0, 0, "a");
	plus.Text2D(0, 0, "b", 16, kRed);
	plus.Text3D(0, 0, 0, "c", 16);
	// Three draws and one entry: leaving the size out means 16, and both engines look fonts up in
	// the same cache.
	ASSERT_EQ(plus.font_cache.size(), 1u);
	// The key is the path, an underscore and the size with four decimals.
	EXPECT_STREQ(plus.font_cache.at(0).key.c_str(), "@core/fonts/default.ttf_16.0000");
	vx::render::RasterFont *first = plus.font_cache.at(0).value.get();
	// A null path stands for the current default font.
	EXPECT_EQ(plus.GetRasterFont(nullptr, 16), first);
	EXPECT_EQ(first->GetPath(), vx::string("@core/fonts/default.ttf"));
	EXPECT_EQ(first->GetPageSize(), 512u);
	EXPECT_EQ(first->GetMargin(), 2u);
	for (const Seen &batch : Batches(plus.engine_2d))
		for (const vx::render::RasterFont *font : batch.fonts)
			EXPECT_EQ(font, first);
	EXPECT_EQ(Batches(plus.engine_3d)[0].fonts[0], first) << "3D text shares the font";

	plus.Text2D(0, 0, "a", 16.5f);
	plus.Text2D(0, 0, "a", 16, kWhite, "other.ttf");
	plus.Text2D(0, 0, "a", 0.25f);
	// Entries are expected in the order they were first used, which is why the checks below can go
	// by index.
	ASSERT_EQ(plus.font_cache.size(), 4u);
	EXPECT_STREQ(plus.font_cache.at(1).key.c_str(), "@core/fonts/default.ttf_16.5000");
	EXPECT_STREQ(plus.font_cache.at(2).key.c_str(), "other.ttf_16.0000");
	EXPECT_STREQ(plus.font_cache.at(3).key.c_str(), "@core/fonts/default.ttf_0.2500") << "the size as given";

	// Another default path: its text uses that file; the old fonts stay.
	plus.SetFont("third.ttf");
	EXPECT_STREQ(plus.GetFont(), "third.ttf");
	plus.Text2D(0, 0, "a");
	ASSERT_EQ(plus.font_cache.size(), 5u);
	EXPECT_STREQ(plus.font_cache.at(4).key.c_str(), "third.ttf_16.0000");
	// A path holding placeholders is taken as it is.
	vx::render::RasterFont *placeholders = plus.GetRasterFont("a%1%2b", 16);
	// Size 17 must give another font. If the path's own %1 and %2 were filled in while the key is
	// built, the key would no longer contain the path as given.
	EXPECT_NE(plus.GetRasterFont("a%1%2b", 17), placeholders);
	EXPECT_STREQ(plus.font_cache.at(5).key.c_str(), "a%1%2b_16.0000");
	plus.SetFont(nullptr);
	EXPECT_EQ(plus.GetFont(), nullptr);
	EXPECT_EQ(plus.GetRasterFont(nullptr, 16)->GetPath(), vx::string(""));
}

// A renderer for the rectangles of pictures and textures, and for the references' release.
class PlusDraw : public PlusFixture {
protected:
	void SetUp() override {
		PlusFixture::SetUp();
		// The memory driver is mounted before Init, so the files written by a test can be found
		// through the file system.
		files = new vx::io::Memory;
		filesystem.Mount(files);
		ASSERT_TRUE(Init());
	}
	void TearDown() override {
		// The driver's reference is dropped before the fixture takes the rest down.
		files.reset();
		PlusFixture::TearDown();
	}

	// A DDS file of flat pixels, loaded through the texture cache.
	void WritePicture(const char *name, uint32_t width, uint32_t height) {
		vx::test::DdsHeader h;
		h.four_cc = 33;
		h.width = width;
		h.height = height;
		// Four bytes per pixel, all 200: a 64 by 32 picture has 8192 bytes of them. A size of 0 by
		// 0 leaves a header without pixels.
		const vx::test::Bytes bytes = vx::test::DdsFile(h, vx::test::Bytes(width * height * 4, 200));
		// The handle is released when the function returns, before the tests load the file.
		std::unique_ptr<vx::io::Handle> handle(files->Open(name, vx::io::ModeWrite));
		ASSERT_TRUE(handle);
		handle->Write(bytes.data(), bytes.size());
	}
	shared_ptr<vx::gpu::Texture> Loaded(const char *name) {
		shared_ptr<vx::gpu::Texture> texture = plus.GetRenderer()->LoadTexture(name);
		// Loading is queued, and the width and height are needed by the rectangles, so the helper
		// waits before it returns the texture.
		vx::gpu::WaitForQueuedLoads();
		return texture;
	}
	// A texture of that size made through the front.
	shared_ptr<vx::gpu::Texture> Made(int width, int height) {
		shared_ptr<vx::gpu::Texture> texture(plus.GetRendererAsync()->NewTexture("made"));
		// Waiting on the result makes sure the texture has its size before a test draws with it.
		EXPECT_TRUE(plus.GetRendererAsync()->CreateTexture(texture.get(), width, height).get());
		return texture;
	}
	// Returns once every call queued on the rendering worker so far has run.
	void WaitForRenderingWorker() {
		tasks.WaitAllTasks();
		// The viewport itself is of no interest. The call is queued behind the earlier ones, so
		// its result arrives only after they have run.
		plus.GetRendererAsync()->GetViewport().get();
	}

	shared_ptr<vx::io::Memory> files;
};

TEST_F(PlusDraw, PicturesAndTexturesMakeTheirRectangles) {
	WritePicture("wide.dds", 64, 32);
	WritePicture("blit.dds", 128, 64);
	shared_ptr<vx::gpu::Texture> wide = Loaded("wide.dds"), blit = Loaded("blit.dds");
	ASSERT_TRUE(wide && blit);
	ASSERT_EQ(wide->GetWidth(), 64);
	shared_ptr<vx::gpu::Texture> made = Made(64, 32);
	struct Case {
		const char *name;
		std::function<void()> draw;
		std::vector<Vector3> positions;
		std::vector<Vector2> uvs;
		const vx::gpu::Texture *texture;
	};
	// Image2D spans 64 * 2 by 32 * 2 from (5, 5), so it ends at (133, 69). Sprite2D makes a square
	// of the given size whatever the picture's proportions: 50 around (100, 100) with a centred
	// pivot starts at 75. Blit2D divides its source rectangle by the picture's size: 32 / 128 =
	// 0.25 and 32 / 64 = 0.5; from inside, u runs from 64 / 128 to 1 and v from 16 / 64 to 32 /
	// 64.
	const Case cases[] = {
	    {"Image2D at its size times the scale", [&] { plus.Image2D(5, 5, 2, "wide.dds", kRed); },
	     Rectangle(5, 5, 133, 69), kPlainUvs, wide.get()},
	    {"Sprite2D, centred", [&] { plus.Sprite2D(100, 100, 50, "wide.dds"); }, Rectangle(75, 75, 125, 125), kPlainUvs,
	     wide.get()},
	    {"Sprite2D, a pivot at the low corner, mirrored on x",
	     [&] { plus.Sprite2D(100, 100, 50, "wide.dds", kWhite, 0, 0, true); }, Rectangle(100, 100, 150, 150),
	     kMirroredXUvs, wide.get()},
	    {"Sprite2D mirrored on y", [&] { plus.Sprite2D(0, 0, 2, "wide.dds", kWhite, 0.5f, 0.5f, false, true); },
	     Rectangle(-1, -1, 1, 1), kMirroredYUvs, wide.get()},
	    {"Blit2D of a quarter of the width and half the height",
	     [&] { plus.Blit2D(0, 0, 32, 32, 10, 10, 64, 64, "blit.dds"); },
	     Rectangle(10, 10, 74, 74),
	     {{0, 0.5f}, {0, 0}, {0.25f, 0}, {0.25f, 0.5f}},
	     blit.get()},
	    {"Blit2D from inside",
	     [&] { plus.Blit2D(64, 16, 64, 16, 0, 0, 8, 8, "blit.dds"); },
	     Rectangle(0, 0, 8, 8),
	     {{0.5f, 0.5f}, {0.5f, 0.25f}, {1, 0.25f}, {1, 0.5f}},
	     blit.get()},
	    {"Texture2D", [&] { plus.Texture2D(5, 5, 2, made.get()); }, Rectangle(5, 5, 133, 69), kPlainUvs, made.get()},
	    {"Texture2D mirrored both ways",
	     [&] { plus.Texture2D(0, 0, 1, made.get(), kWhite, true, true); },
	     Rectangle(0, 0, 64, 32),
	     {{1, 0}, {1, 1}, {0, 1}, {0, 0}},
	     made.get()},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		c.draw();
		const std::vector<Seen> batches = Batches(plus.engine_2d);
		// The batches have already been copied, so the engine is emptied before the checks; a
		// failed ASSERT then leaves nothing queued.
		plus.DiscardPendingDraws();
		ASSERT_EQ(batches.size(), 1u);
		EXPECT_EQ(batches[0].positions, c.positions);
		EXPECT_EQ(batches[0].uvs, AsStored(c.uvs));
		EXPECT_EQ(batches[0].texture, c.texture);
	}
	plus.Image2D(0, 0, 1, "wide.dds", kRed);
	// Compared without AsStored, since red consists only of 0 and 1.
	EXPECT_EQ(Batches(plus.engine_2d)[0].colors, std::vector<Color>(4, kRed)) << "one colour on every corner";
	plus.DiscardPendingDraws();
}

// A picture without a size (still loading, or failed) gives Image2D an empty rectangle and Blit2D
// nothing: its texture coordinates would divide by 0. A missing file gives nothing at all.
TEST_F(PlusDraw, APictureWithoutASizeQueuesAnEmptyImageAndNoBlit) {
	WritePicture("broken.dds", 0, 0);
	shared_ptr<vx::gpu::Texture> broken = Loaded("broken.dds");
	ASSERT_TRUE(broken);
	// Guards the premise: the texture object exists but has no size, unlike the missing file, for
	// which nothing is queued.
	ASSERT_EQ(broken->GetWidth(), 0);
	plus.Blit2D(0, 0, 1, 1, 0, 0, 8, 8, "broken.dds");
	plus.Image2D(3, 4, 2, "missing.dds");
	plus.Sprite2D(3, 4, 2, "missing.dds");
	EXPECT_EQ(plus.engine_2d.GetBatchCount(), 0u);
	plus.Image2D(3, 4, 2, "broken.dds");
	const std::vector<Seen> batches = Batches(plus.engine_2d);
	ASSERT_EQ(batches.size(), 1u);
	// Scaling a size of 0 by 2 leaves all four corners on the point (3, 4).
	EXPECT_EQ(batches[0].positions, Rectangle(3, 4, 3, 4));
}

// The texture and the geometry a caller let go of live until the draw of their engine's commit
// has run; items never committed are dropped by RenderUninit with their references.
TEST_F(PlusDraw, QueuedTexturesAndGeometriesAreHeldUntilTheirDrawHasRun) {
	shared_ptr<vx::gpu::Texture> texture = Made(4, 4);
	shared_ptr<vx::render::Geometry> geometry(new vx::render::Geometry("g"));
	// Texture and geometry alternate in the 2D engine, so each draw starts a new run: 3 * 2 = 6
	// references. The 3D quads follow one another with the same texture and form a single run.
	for (int i = 0; i < 3; ++i) {
		plus.Texture2D(0, 0, 1, texture.get());
		plus.Quad3D(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kWhite, kWhite, kWhite, kWhite, texture.get());
		plus.Geometry2D(0, 0, geometry.get());
	}
	WaitForRenderingWorker();
	EXPECT_EQ(plus.held_2d.GetCount(), 6u) << "one reference per run of one texture or geometry";
	EXPECT_EQ(plus.held_3d.GetCount(), 1u);
	// The local pointer plus one reference for each of the three separate 2D runs.
	EXPECT_EQ(geometry->get_refcount(), 4);
	// One local, three from 2D and one from 3D make 5. The renderer may hold another, hence the
	// lower bound.
	EXPECT_GE(texture->get_refcount(), 5);

	plus.Commit3D();
	WaitForRenderingWorker();
	// Committing one engine releases only that engine's references; the geometry is queued in 2D
	// and keeps its count of 4.
	EXPECT_EQ(plus.held_3d.GetCount(), 0u);
	EXPECT_EQ(geometry->get_refcount(), 4);
	plus.Commit2D();
	WaitForRenderingWorker();
	EXPECT_EQ(plus.held_2d.GetCount(), 0u);
	EXPECT_EQ(geometry->get_refcount(), 1) << "released once drawn";
	// The renderer may keep the texture bound: it lets go of it when it closes.
	EXPECT_LE(texture->get_refcount(), 2);

	// Held by the Plus object alone until the flip has drawn it.
	shared_ptr<vx::gpu::Texture> made = Made(4, 4);
	plus.Texture2D(0, 0, 1, made.get());
	// Lets the calls that created the texture finish first, so that none of them still holds a
	// reference when the count is read.
	WaitForRenderingWorker();
	const vx::gpu::Texture *only_queued = made.get();
	// The raw pointer stays valid because the queued draw holds the last reference. After the flip
	// the texture may be gone, so the pointer is not used again.
	made = nullptr;
	EXPECT_EQ(only_queued->get_refcount(), 1);
	plus.Flip();
	WaitForRenderingWorker();
	EXPECT_EQ(plus.held_2d.GetCount(), 0u);

	plus.Geometry2D(0, 0, geometry.get());
	plus.Geometry3D(0, 0, 0, geometry.get());
	// The local pointer and one reference in each of the two engines.
	EXPECT_EQ(geometry->get_refcount(), 3);
	plus.RenderUninit();
	EXPECT_EQ(geometry->get_refcount(), 1) << "dropped with the pending items";
	EXPECT_EQ(plus.engine_2d.GetBatchCount() + plus.engine_3d.GetBatchCount(), 0u);
	// With the renderer closed, the binding it might have kept is gone too, so the count can be
	// checked exactly here.
	EXPECT_EQ(texture->get_refcount(), 1);
}

// RenderUninit empties the font cache; the next text makes its font anew.
TEST_F(PlusDraw, RenderUninitEmptiesTheFontCache) {
	plus.Text2D(0, 0, "a");
	ASSERT_EQ(plus.font_cache.size(), 1u);
	plus.RenderUninit();
	EXPECT_EQ(plus.font_cache.size(), 0u);
	// Rendering has to be started again after RenderUninit before the second draw; the fixture's
	// Init can be called repeatedly.
	ASSERT_TRUE(Init());
	plus.Text2D(0, 0, "a");
	EXPECT_EQ(plus.font_cache.size(), 1u);
}

// More quads of one texture than one batch's 16-bit indices address: a second batch, one reference.
TEST(PlusDrawShapes, AFullQuadBatchIsFollowedByAnotherWithoutAnotherReference) {
	Plus plus;
	shared_ptr<vx::gpu::Texture> texture(new vx::gpu::Texture("t"));
	// The bound is inclusive, so the loop queues one quad more than a batch can take.
	for (uint32_t i = 0; i <= SimpleGraphicEngine::kMaxQuadsPerBatch; ++i)
		plus.Texture2D(float(i), 0, 1, texture.get());
	EXPECT_EQ(plus.engine_2d.GetBatchCount(), 2u);
	// References follow the run of one texture, not the batch, so the overflow into a second batch
	// adds none.
	EXPECT_EQ(plus.held_2d.GetCount(), 1u);
	// The local pointer and the single held reference.
	EXPECT_EQ(texture->get_refcount(), 2);
	plus.DiscardPendingDraws();
	EXPECT_EQ(texture->get_refcount(), 1);
}

} // namespace

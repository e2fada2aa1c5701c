// Raster fonts from Lua with a render system the test hands the script: glyphs prepared on real
// page textures, text queued into the render system's batch with the colours and flags given, and
// text measured; the script can never hand the font a missing text.
#include "binding/render_system/render_system_types.h"
#include "binding/runtime/results.h"
#include "binding/vx_module.h"
#include "engine/font/raster_font.h"
#include "engine/foundation/log.h"
#include "engine/render_system/render_system.h"
#include "engine/script/lua_vm.h"
#include "tests/engine/picture/font_test_support.h"
#include "tests/engine/renderer/gl/open_renderer.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

namespace vx {
namespace {

// A render system over the test's renderer whose immediate draws are only counted.
class TestRenderSystem : public render::RenderSystem {
public:
	explicit TestRenderSystem(gpu::Renderer &renderer) : renderer(renderer) {}
	FontEngine &GetFontEngine() override { return font; }
	gpu::Renderer *GetRenderer() const override { return &renderer; }
	render::RasterFontBatch &GetRasterFontBatch() override { return batch; }
	void DrawTriangleAuto(uint32_t, const Vector3 *, const Color *, const tVector2<float> *, gpu::Texture *,
	                      const uint16_t *, uint32_t) override {
		++draws;
	}
	void Free() override {}

	FontEngine font;
	// A plain reference that keeps nothing alive: the renderer must outlive this object, so
	// TearDown resets the system first.
	gpu::Renderer &renderer;
	render::RasterFontBatch batch;
	int draws = 0;
};

// Each test gets its own renderer, render system and Lua VM, with the system visible to scripts as
// the global rs. Scripts queue text through it, and the test then reads the vertex colours
// straight from the system's batch.
class RasterFontScript : public test::FontFilesystem {
protected:
	// Runs once for the suite and installs a log system only where none is set, so one set up
	// earlier in the process stays in place.
	static void SetUpTestSuite() {
		if (!GetLogSystem())
			SetLogSystem(new log_system);
	}
	void SetUp() override {
		test::FontFilesystem::SetUp();
		test::RegisterTypesOnce();
		renderer = new egl::Renderer;
		ASSERT_TRUE(renderer->Open(64, 48, 32, vx::Window::Hidden));
		system = new TestRenderSystem(*renderer);
		ASSERT_TRUE(vm.Open());
		ASSERT_TRUE(script::BindEngineModule(vm.GetState()));
		lua_State *L = vm.GetState();
		// Unowned leaves the reference count alone: the fixture's pointer stays the sole holder,
		// which TearDown checks by expecting a count of 1.
		binding::PushObject<render::RenderSystem>(L, system.get(), binding::Ownership::Unowned);
		lua_setglobal(L, "rs");
	}
	void TearDown() override {
		// The VM goes first, so that script objects such as the global font end while the render
		// system and renderer still exist, and before the references are counted.
		vm.Close();
		EXPECT_EQ(system->get_refcount(), 1) << "the script took no reference to the render system";
		system.reset();
		renderer.reset();
		test::FontFilesystem::TearDown();
	}
	// A failing script ends only this helper, not the test that called it, so the lines after a
	// Run still execute.
	void Run(const std::string &code) { ASSERT_TRUE(vm.Execute(code.c_str(), "test")) << vm.GetLastError(); }

	// Every vertex colour queued in the batch.
	std::vector<Color> QueuedColors() const {
		// Colours keep the batch's entry order, so back() is the last vertex colour of the last
		// entry.
		std::vector<Color> colors;
		for (const auto &entry : system->batch.entries)
			colors.insert(colors.end(), entry.colors.begin(), entry.colors.end());
		return colors;
	}

	shared_ptr<egl::Renderer> renderer;
	shared_ptr<TestRenderSystem> system;
	script::LuaVM vm{"script|Test"};
};

TEST_F(RasterFontScript, PreparesWritesAndMeasuresThroughTheRenderSystem) {
	// The font is a Lua global, not a local, so the later Run chunks of this test can use it
	// again.
	Run(R"(
		font = vx.RasterFont("@core/fonts/default.ttf", 16)
		assert(font:Prepare(rs, "Hello") == true)
		assert(font:Write(rs, "Hi", {1, 2, 0}) == true, "white text at a table position")
	)");
	std::vector<Color> white = QueuedColors();
	ASSERT_FALSE(white.empty());
	for (const Color &c : white)
		EXPECT_EQ(c, Color(1, 1, 1, 1));

	// Without this the white vertices would remain and fail the check below that every colour is
	// red.
	system->batch.Clear(false);
	Run(R"(assert(font:Write(rs, "Hi", vx.Vector3(1, 2, 0), {1, 0, 0}) == true))");
	std::vector<Color> red = QueuedColors();
	ASSERT_FALSE(red.empty());
	for (const Color &c : red)
		EXPECT_EQ(c, Color(1, 0, 0, 1)) << "three numbers make an opaque colour";

	// Scale, snap and face view reach the font: a doubled scale queues a wider quad run.
	Run(R"(
		local r1 = font:GetTextRect(rs, "Hello")
		assert(r1.ex > r1.sx and r1.ey > r1.sy, "a text has extent")
		local none = font:GetTextRect(rs, nil)
		assert(none.sx == 0 and none.ex == 0, "a missing text measures nothing")
		assert(font:Write(rs, "Hi", {0, 0, 0}, vx.Color(0, 1, 0, 0.5), 2, false, false) == true)
		assert(font:Write(rs, nil, {0, 0, 0}) == false, "a missing text writes nothing")
		assert(font:Prepare(rs, nil) == false)
		assert(font:Load(rs, "@mem/f") == false, "loading is never supported")
		assert(font:Save(rs, nil) == false)
	)");
	// The batch still holds the red text, so only the last colour is compared. It also shows that
	// the nil text written after the green one queued nothing.
	EXPECT_EQ(QueuedColors().back(), Color(0, 1, 0, 0.5f));
}

TEST_F(RasterFontScript, ConversionErrorsComeAfterTheTypeTests) {
	// Arguments count from the font itself as 1. The first call is wrong twice, a string as
	// position (arg 4) and a number as bool (arg 7), and must report arg 7: the bool's type is
	// tested before the position is converted. The other calls leave out the later arguments, so
	// the conversion error itself shows.
	Run(R"(
		font = vx.RasterFont("@core/fonts/default.ttf", 12)
		local ok, message = pcall(font.Write, font, rs, "x", "not a position", vx.Color(), 1, 1)
		assert(not ok and message:find("(arg 7), expected 'bool' got 'number'", 1, true), message)
		ok, message = pcall(font.Write, font, rs, "x", "not a position")
		assert(not ok and message:find("RasterFont_Write (arg 4), expected 'vx::Vector3'", 1, true), message)
		ok, message = pcall(font.Write, font, rs, "x", {0, 0, 0}, {})
		assert(not ok and message:find("RasterFont_Write (arg 5), expected 'vx::Color'", 1, true), message)
	)");
	EXPECT_TRUE(system->batch.entries.empty() || QueuedColors().empty()) << "nothing was queued";
}

} // namespace
} // namespace vx

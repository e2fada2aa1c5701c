// The render system object: its starting state, the process's pointer to it, its settings, its
// initialisation and release with their log lines, and what it does without a renderer.
#include "engine/font/raster_font.h"
#include "engine/io/core_resources.h"
#include "engine/math/projection.h"
#include "tests/engine/render_system/render_system_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace vx::render {
namespace {

using test::RenderSystemFixture;
using Access = RenderSystemTestAccess;
using Semantic = core::VertexAttribute::Semantic;

bool Same(const fRect &a, const fRect &b) { return a.sx == b.sx && a.sy == b.sy && a.ex == b.ex && a.ey == b.ey; }
bool Same(const Matrix44 &a, const Matrix44 &b) { return std::equal(std::begin(a.e), std::end(a.e), std::begin(b.e)); }

using RenderSystemObject = RenderSystemFixture;

// The fixture opens a renderer but does not hand it over, so everything read here is what the
// constructor alone sets up.
TEST_F(RenderSystemObject, StartsWithTheDefaultSettingsAndNoResources) {
	EXPECT_EQ(GetRenderSystem(), system.get());
	EXPECT_EQ(system->GetEffectsScale(), 2u);
	EXPECT_EQ(system->GetAA(), 1u);
	EXPECT_EQ(system->GetCapabilityFlags(), CapabilityOffscreen | CapabilityShadowMaps);
	EXPECT_EQ(system->GetShadowMapSize(), 1024);
	EXPECT_EQ(system->GetInternalResolution(), iVector2(0, 0));
	EXPECT_EQ(system->GetRenderTechnique(), RenderSystem::TechniqueForward);
	EXPECT_EQ(system->GetRenderer(), nullptr);
	EXPECT_FALSE(system->IsInitialized());
	EXPECT_EQ(system->GetComposeRenderTarget(), nullptr);
	EXPECT_NE(system->GetFrameStatistics().start_us, 0u);

	// Position float3, colour four normalised bytes, texture coordinate two normalised shorts.
	const gpu::VertexLayout &layout = system->GetImmediateVertexLayout();
	ASSERT_EQ(layout.GetAttributeCount(), 3u);
	// Three floats take 12 bytes, four colour bytes 4 and two shorts 4, which makes 20 with no
	// padding.
	EXPECT_EQ(layout.stride, 20);
	const struct {
		Semantic semantic;
		uint8_t count;
		gpu::ValueType type;
		bool normalized;
	} attributes[] = {{Semantic::Position, 3, gpu::ValueFloat, false},
	                  {Semantic::Color0, 4, gpu::ValueUByte, true},
	                  {Semantic::UV0, 2, gpu::ValueUShort, true}};
	for (uint32_t i = 0; i < 3; ++i) {
		EXPECT_EQ(layout.GetSemantic(i), attributes[i].semantic) << i;
		EXPECT_EQ(layout.GetCount(i), attributes[i].count) << i;
		EXPECT_EQ(layout.GetType(i), attributes[i].type) << i;
		EXPECT_EQ(layout.IsNormalized(i), attributes[i].normalized) << i;
	}
}

// Only count & 15 is stored: 18 is 16 + 2 and gives 2, 16 gives 0, and 0xFFFFFFF4 gives 4. The
// effects scale is read after each call because the dropped high bits must not spill into it.
TEST_F(RenderSystemObject, SetAAKeepsTheLowFourBitsAndLeavesTheEffectsScale) {
	const struct { uint32_t count, stored; } cases[] = {{18, 2}, {16, 0}, {0, 0}, {3, 3}, {15, 15}, {0xFFFFFFF4u, 4}};
	for (const auto &c : cases) {
		system->SetAA(c.count);
		EXPECT_EQ(system->GetAA(), c.stored) << c.count;
		EXPECT_EQ(system->GetEffectsScale(), 2u) << c.count;
	}
}

// Constructing a second system while one lives reports a failed check on stderr but still goes
// through, and the newer object takes over the process's pointer.
TEST_F(RenderSystemObject, TheProcessPointsAtTheNewestUntilItGoes) {
	// Capturing has to start before the constructor runs, since the report is written from inside
	// it.
	testing::internal::CaptureStderr();
	shared_ptr<RenderSystem> second(new RenderSystem);
	const std::string report = testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("g_render_system == nullptr"), std::string::npos) << report;
	EXPECT_NE(report.find("vx::render::RenderSystem::RenderSystem"), std::string::npos) << report;
	EXPECT_EQ(GetRenderSystem(), second.get());

	// The first going leaves the second as the process's.
	system.reset();
	// The destructor of the older system must not clear a pointer that now belongs to another;
	// only the current owner's going sets it to null, as the last check shows.
	EXPECT_EQ(GetRenderSystem(), second.get());
	second.reset();
	EXPECT_EQ(GetRenderSystem(), nullptr);
}

TEST_F(RenderSystemObject, InitializeFullMountsLoadsAndCreatesInOrder) {
	// Drops the lines logged during set-up, so that the list compared below holds only what
	// Initialize writes.
	log.Take();
	ASSERT_TRUE(system->Initialize(renderer.get()));
	// Every core shader loads: no error line.
	const std::vector<std::string> expected = {
	    "debug|Filesystem '@core/' is not mounted, mounting from internal resources",
	    "debug|Create shadow maps (2048x2048)", "debug|SetRenderTechnique(): 64x64"};
	std::vector<std::string> lines;
	// Error lines are kept along with the three expected kinds, so a core shader that fails to
	// load makes the comparison fail. Other debug lines are left out and may change freely. The
	// prefixes exclude each other, so no line is added twice.
	for (const std::string &line : log.Take())
		for (const char *start : {"error|", "debug|Filesystem", "debug|Create shadow", "debug|SetRenderTechnique"})
			if (line.starts_with(start))
				lines.push_back(line);
	EXPECT_EQ(lines, expected);

	EXPECT_TRUE(system->IsInitialized());
	EXPECT_EQ(system->GetRenderer(), renderer.get());
	for (const CoreShaderFile &file : kCoreShaderFiles) {
		gpu::Shader *shader = system->GetCoreShader(file.shader);
		ASSERT_NE(shader, nullptr) << file.path;
		EXPECT_TRUE(shader->IsReady() && !shader->IsFailed()) << file.path;
	}

	// Full initialisation raises the size from the constructor's 1024 to 2048, in step with the
	// logged shadow map line.
	EXPECT_EQ(system->GetShadowMapSize(), 2048);
	gpu::Texture *shadow = system->GetShadowMap();
	ASSERT_NE(shadow, nullptr);
	EXPECT_EQ(shadow->GetName(), string("shadow_map"));
	EXPECT_EQ(shadow->width, 2048);
	EXPECT_EQ(shadow->height, 2048);
	EXPECT_EQ(shadow->format, gpu::Texture::Depth);
	ASSERT_NE(system->GetShadowRenderTarget(), nullptr);
	// The target must draw into the very texture that GetShadowMap hands out, not into one of
	// equal size.
	EXPECT_EQ(system->GetShadowRenderTarget()->depth_texture.get(), shadow);
	EXPECT_TRUE(IsComplete(system->GetShadowRenderTarget()));
	EXPECT_NE(system->GetMainRenderTarget(), nullptr);
	EXPECT_NE(system->GetComposeTexture(0), nullptr);

	// The fixed buffers: type, usage, size and the index contents.
	const struct {
		gpu::Buffer *buffer;
		uint64_t size;
	} buffers[] = {{Access::QuadIndexBuffer(*system), 12},
	               {Access::QuadVertexBuffer(*system), 1024},
	               {Access::CubeIndexBuffer(*system), 72},
	               {Access::ImmediateIndexBuffer(*system), 4096},
	               {Access::ImmediateVertexBuffer(*system), 16384}};
	for (const auto &b : buffers) {
		ASSERT_NE(b.buffer, nullptr);
		EXPECT_EQ(renderer->GetBufferSize(b.buffer), b.size);
	}
	ASSERT_NE(Access::InstanceBuffer(*system), nullptr);
	EXPECT_EQ(renderer->GetBufferSize(Access::InstanceBuffer(*system)), 0u) << "sized on first use";
}

// Passing false stops short of the shadow maps and the render technique, so whatever those two
// create must be null and their settings must keep the constructor's values.
TEST_F(RenderSystemObject, InitializeTwoDimensionalMakesNoTechnique) {
	ASSERT_TRUE(system->Initialize(renderer.get(), false));
	const std::vector<std::string> lines = log.Take();
	for (const std::string &line : lines) {
		EXPECT_FALSE(line.starts_with("error|")) << line;
		EXPECT_EQ(line.find("Create shadow maps"), std::string::npos) << line;
		EXPECT_EQ(line.find("SetRenderTechnique"), std::string::npos) << line;
	}
	EXPECT_TRUE(system->IsInitialized());
	// The check needs the 2D shaders to come first in the CoreShader enumeration: an index below
	// kCore2DShaderCount must be loaded, and each later one must stay null.
	for (uint32_t i = 0; i < CoreShaderCount; ++i)
		EXPECT_EQ(system->GetCoreShader(CoreShader(i)) != nullptr, i < kCore2DShaderCount) << i;
	// The compose target exists in this mode even though it has no compose texture yet, so code
	// that uses it can't assume both.
	EXPECT_NE(system->GetComposeRenderTarget(), nullptr);
	EXPECT_EQ(system->GetMainRenderTarget(), nullptr);
	EXPECT_EQ(system->GetShadowRenderTarget(), nullptr);
	EXPECT_EQ(system->GetShadowMap(), nullptr);
	EXPECT_EQ(system->GetShadowMapSize(), 1024);
	EXPECT_EQ(system->GetComposeTexture(0), nullptr);
	EXPECT_EQ(system->GetDepthTexture(), nullptr);
	EXPECT_EQ(system->GetFramebufferTexture(), nullptr);
	EXPECT_EQ(system->GetInternalResolution(), iVector2(0, 0));
	EXPECT_EQ(renderer->GetBufferSize(Access::ImmediateVertexBuffer(*system)), 16384u);
}

// The core folder is mounted before Initialize, which must then find it and skip its own mounting.
// The absent log line is the evidence for that.
TEST_F(RenderSystemObject, AMountedCoreFolderIsUsedAsItIs) {
	ASSERT_TRUE(MountInternalCoreResources());
	log.Take();
	ASSERT_TRUE(system->Initialize(renderer.get(), false));
	EXPECT_TRUE(Lines("debug|Filesystem '@core/'").empty());
	EXPECT_TRUE(system->IsInitialized());
}

// A core folder that lacks files, or holds an empty one: initialisation goes on and says which.
TEST_F(RenderSystemObject, MissingCoreShadersAreLoggedAndLeaveItUninitialized) {
	// An empty memory driver under @core/ counts as mounted, so Initialize does not fall back to
	// the internal resources and the shaders really are missing.
	shared_ptr<io::Memory> memory(new io::Memory);
	ASSERT_TRUE(filesystem.Mount(memory.get(), "@core/"));
	ASSERT_TRUE(filesystem.FileSave(string("@core/shaders/single_color.isl"), "", 0));
	log.Take();
	// The return value and IsInitialized answer different questions: the call succeeds because it
	// had a renderer, while IsInitialized stays false because core shaders are missing.
	EXPECT_TRUE(system->Initialize(renderer.get(), false));
	EXPECT_FALSE(system->IsInitialized());
	// The comparison fixes both the loading order and the number of lines. A missing file logs one
	// line, while the empty single_color.isl logs two: one that the file was not found, then the
	// general one.
	EXPECT_EQ(Lines("error|"), (std::vector<std::string>{
	                               "error|Cannot load the core shader '@core/shaders/single_texture_2d.isl'",
	                               "error|Cannot load the core shader '@core/shaders/single_texture_color.isl'",
	                               "error|Cannot load the core shader '@core/shaders/single_texture.isl'",
	                               "error|Shader file not found '@core/shaders/single_color.isl'",
	                               "error|Cannot load the core shader '@core/shaders/single_color.isl'",
	                               "error|Cannot load the core shader '@core/shaders/simple.isl'",
	                           }));
	// Still usable: its targets and buffers exist.
	EXPECT_NE(system->GetComposeRenderTarget(), nullptr);
	EXPECT_NE(Access::QuadIndexBuffer(*system), nullptr);
}

TEST_F(RenderSystemObject, FreeReleasesEverythingOnceAndAllowsANewStart) {
	ASSERT_TRUE(system->Initialize(renderer.get()));
	// A material only the cache holds, and resources this test holds too.
	{
		// GetOrCreate is called with the cache's own lock held, and the surrounding braces let
		// that lock go before Free runs.
		std::lock_guard<critical_section> held(Access::MaterialCache(*system).GetLock());
		bool existed = false;
		Access::MaterialCache(*system).GetOrCreate(string("m"), existed,
		                                           [](const string &n) { return new gpu::Resource(n); });
	}
	// Each of these pointers adds a reference of the test's own, which keeps the object alive past
	// Free so that its count can be read afterwards.
	shared_ptr<gpu::Texture> compose(system->GetComposeTexture(0));
	shared_ptr<gpu::Texture> shadow(system->GetShadowMap());
	shared_ptr<gpu::RenderTarget> main(system->GetMainRenderTarget());
	shared_ptr<gpu::Shader> shader(system->GetCoreShader(ShaderSimple));
	// Taken while the render system still holds the renderer, so that Free must lower it by
	// exactly one.
	const int32_t renderer_references = renderer->get_refcount();

	system->Free();
	// A count of 1 means the test is the last holder. A higher one would show that some target,
	// texture or member still kept a reference.
	EXPECT_EQ(compose->get_refcount(), 1);
	EXPECT_EQ(shadow->get_refcount(), 1);
	EXPECT_EQ(main->get_refcount(), 1);
	EXPECT_EQ(shader->get_refcount(), 2) << "this test and the renderer's shader cache";
	EXPECT_EQ(renderer->get_refcount(), renderer_references - 1);
	EXPECT_EQ(Access::MaterialCache(*system).GetCount(), 0u);
	EXPECT_EQ(system->GetRenderer(), nullptr);
	EXPECT_FALSE(system->IsInitialized());
	EXPECT_EQ(system->GetShadowMap(), nullptr);
	EXPECT_EQ(system->GetFramebufferTexture(), nullptr);
	// Settings, technique and resolution stay.
	EXPECT_EQ(system->GetInternalResolution(), iVector2(64, 64));
	EXPECT_EQ(system->GetShadowMapSize(), 2048);

	// A second Free must find nothing left to release. The unchanged counts show that no reference
	// is given back twice.
	system->Free();
	EXPECT_EQ(compose->get_refcount(), 1);
	EXPECT_EQ(renderer->get_refcount(), renderer_references - 1);

	ASSERT_TRUE(system->Initialize(renderer.get()));
	EXPECT_TRUE(system->IsInitialized());
	EXPECT_EQ(system->GetCoreShader(ShaderSimple), shader.get()) << "the renderer's cache keeps it";
	EXPECT_TRUE(IsComplete(system->GetComposeRenderTarget()));
}

// Every operation that reaches the renderer, before Initialize and after Free: an error line and
// nothing changed.
TEST_F(RenderSystemObject, OperationsWithoutARendererLogAndDoNothing) {
	// Each name is also the start of the expected error line, so it must match the operation's
	// name exactly. The getters check their fallback results inside the call: the mono eye and a
	// zero ratio.
	const struct {
		const char *name;
		std::function<void(RenderSystem &)> call;
	} cases[] = {
	    {"SetInternalResolution", [](RenderSystem &s) { s.SetInternalResolution(iVector2(32, 32)); }},
	    {"SetRenderTechnique", [](RenderSystem &s) { s.SetRenderTechnique(RenderSystem::TechniqueDeferred); }},
	    {"SetView", [](RenderSystem &s) { s.SetView(Matrix4::Identity, Matrix44::Identity, EyeStereoLeft); }},
	    {"SetViewState",
	     [](RenderSystem &s) {
		     ViewState state;
		     state.eye = EyeStereoRight;
		     s.SetViewState(state);
	     }},
	    {"GetViewState", [](RenderSystem &s) { EXPECT_EQ(s.GetViewState().eye, EyeMono); }},
	    {"GetViewportToInternalResolutionRatio",
	     [](RenderSystem &s) { EXPECT_EQ(s.GetViewportToInternalResolutionRatio(), Vector2(0, 0)); }},
	};
	// The first pass runs on a system that never had a renderer, the second on one that had it and
	// gave it back.
	for (bool freed : {false, true}) {
		if (freed) {
			// The two-dimensional form matters here. Free keeps the internal resolution, so a full
			// initialisation would leave 64 x 64 behind and break the check for (0, 0) below.
			ASSERT_TRUE(system->Initialize(renderer.get(), false));
			system->Free();
		}
		log.Take();
		for (const auto &c : cases) {
			c.call(*system);
			// Comparing the whole list, not just its first line, demands exactly one error per
			// call and none left over from the case before.
			EXPECT_EQ(Lines("error|"),
			          std::vector<std::string>{std::string("error|") + c.name + ": the render system has no renderer"})
			    << c.name;
		}
		EXPECT_EQ(system->GetInternalResolution(), iVector2(0, 0));
		EXPECT_EQ(system->GetRenderTechnique(), RenderSystem::TechniqueForward);
		EXPECT_EQ(system->GetEye(), EyeMono);
		EXPECT_EQ(system->GetComposeTexture(0), nullptr);
	}
	EXPECT_FALSE(system->Initialize(nullptr));
	EXPECT_EQ(Lines("error|"), std::vector<std::string>{"error|Initialize: the render system has no renderer"});
}

TEST_F(RenderSystemObject, SetViewGivesTheRendererBothMatricesAndBuildsThePlanes) {
	ASSERT_TRUE(system->Initialize(renderer.get(), false));
	Matrix4 camera = Matrix4::TranslationMatrix(Vector3(1, 2, 3));
	const Matrix44 projection = ComputePerspectiveProjectionMatrix(0.1f, 100, 1, Vector2(1, 1));
	system->SetView(camera, projection, EyeStereoLeft);
	EXPECT_EQ(renderer->GetViewMatrix(), camera);
	EXPECT_TRUE(Same(renderer->GetProjectionMatrix(), projection));
	EXPECT_EQ(system->GetEye(), EyeStereoLeft);
	// SetView takes the camera's placement in the world, so its inverse is what carries world
	// points into view space before the projection. The planes therefore come out in world space.
	const FrustumPlanes expected = BuildFrustumPlanesFromMatrix(projection * camera.InversedFast());
	for (int i = 0; i < 6; ++i)
		EXPECT_EQ(system->GetFrustumPlanes().plane[i], expected.plane[i]) << i;
	// In front of the camera is inside; behind it is not.
	const Vector3 front(1, 2, 8), behind(1, 2, -2);
	EXPECT_EQ(ClassifyPoint(system->GetFrustumPlanes(), 1, &front), Inside);
	EXPECT_EQ(ClassifyPoint(system->GetFrustumPlanes(), 1, &behind), Outside);
}

TEST_F(RenderSystemObject, AViewStateComesBackAsItWasSet) {
	ASSERT_TRUE(system->Initialize(renderer.get(), false));
	ViewState state;
	// The viewport and clipping rectangles differ in each edge, so swapping the two or mixing up
	// their edges would show.
	state.viewport = fRect(1, 2, 33, 18);
	state.clipping = fRect(4, 5, 20, 15);
	state.view = Matrix4::TranslationMatrix(Vector3(0, 0, -4));
	state.projection = ComputePerspectiveProjectionMatrix(0.5f, 50, 2, Vector2(2, 1));
	// Planes that no matrix makes: they are copied, not rebuilt.
	for (int i = 0; i < 6; ++i)
		state.frustum_planes.plane[i] = Vector4(float(i), 1, 2, 3);
	state.eye = EyeStereoRight;
	system->SetViewState(state);

	const ViewState back = system->GetViewState();
	EXPECT_TRUE(Same(back.viewport, state.viewport));
	EXPECT_TRUE(Same(back.clipping, state.clipping));
	EXPECT_EQ(back.view, state.view);
	EXPECT_TRUE(Same(back.projection, state.projection));
	for (int i = 0; i < 6; ++i)
		EXPECT_EQ(back.frustum_planes.plane[i], state.frustum_planes.plane[i]) << i;
	EXPECT_EQ(back.eye, EyeStereoRight);
}

// Full initialisation sets the internal resolution to the window's 64 x 64, so a 32 x 16 viewport
// gives 32 / 64 = 0.5 and 16 / 64 = 0.25. At 16 x 64 the width gives 32 / 16 = 2: the ratio is not
// capped at one.
TEST_F(RenderSystemObject, TheViewportIsMeasuredAgainstTheInternalResolution) {
	ASSERT_TRUE(system->Initialize(renderer.get()));
	renderer->SetViewport(fRect(0, 0, 32, 16));
	EXPECT_EQ(system->GetViewportToInternalResolutionRatio(), Vector2(0.5f, 0.25f));
	system->SetInternalResolution(iVector2(16, 64));
	EXPECT_EQ(system->GetViewportToInternalResolutionRatio(), Vector2(2, 0.25f));
}

// A renderer that never opened, or one closed under an initialised render system: nothing is
// made, nothing crashes, and the render system still lets everything go.
TEST_F(RenderSystemObject, ARendererWithoutContextMakesNothingAndBreaksNothing) {
	shared_ptr<egl::Renderer> closed(new egl::Renderer);
	// Initialize refuses a null renderer but accepts one without a context, so success here does
	// not mean that any GPU resource exists.
	EXPECT_TRUE(system->Initialize(closed.get()));
	// Either outcome passes: no compose texture at all, or one that never became ready.
	EXPECT_FALSE(system->GetComposeTexture(0) && system->GetComposeTexture(0)->IsReady());
	system->SetInternalResolution(iVector2(32, 32));
	system->SetRenderTechnique(RenderSystem::TechniqueDeferred);
	system->Free();
	EXPECT_EQ(system->GetRenderer(), nullptr);

	ASSERT_TRUE(system->Initialize(renderer.get()));
	// The renderer closes while the render system still holds its resources, so both the resize
	// and the Free after it must cope with a lost context.
	renderer->Close();
	system->SetInternalResolution(iVector2(16, 16));
	EXPECT_FALSE(system->GetComposeTexture(0)->IsReady());
	system->Free();
	EXPECT_EQ(system->GetComposeTexture(0), nullptr);
}

// Sizes no texture can have (even the halved frame copy is past GL's limit, so that nothing huge
// is allocated): GL refuses them, the render system keeps going and a usable size works again.
TEST_F(RenderSystemObject, ImpossibleResolutionsLeaveTexturesUnmade) {
	ASSERT_TRUE(system->Initialize(renderer.get()));
	for (const iVector2 &size : {iVector2(-4, 8), iVector2(70000, 16), iVector2(40000, 40000)}) {
		for (RenderSystem::RenderTechnique technique :
		     {RenderSystem::TechniqueForward, RenderSystem::TechniqueDeferred}) {
			// The technique is set before the size, so after the first pass it also changes while
			// the previous impossible size is still in force, and both ways of recreating the
			// targets meet a bad size.
			system->SetAA(4);
			system->SetRenderTechnique(technique);
			system->SetInternalResolution(size);
			// The requested size is stored even though its textures could not be made, so callers
			// must check the texture and not the resolution.
			EXPECT_EQ(system->GetInternalResolution(), size);
			EXPECT_FALSE(system->GetComposeTexture(0)->IsReady()) << size.x << "x" << size.y;
		}
	}
	// The loop ends with the deferred technique and an AA count of 4, so recovery is checked with
	// those settings still in force.
	system->SetInternalResolution(iVector2(32, 16));
	EXPECT_TRUE(system->GetComposeTexture(0)->IsReady());
	EXPECT_TRUE(IsComplete(system->GetMainRenderTarget()));
	EXPECT_TRUE(IsComplete(system->GetComposeRenderTarget()));
}

// Raster fonts given a render system before Initialize or after Free place no glyph and queue
// nothing; once initialised the same font writes.
TEST_F(RenderSystemObject, RasterFontsWriteOnlyWhileARendererIsHeld) {
	// Initialize has not run and so has not mounted the core folder; the font's file would not be
	// found without this.
	ASSERT_TRUE(MountInternalCoreResources());
	shared_ptr<RasterFont> font(new RasterFont("@core/fonts/default.ttf", 16));
	EXPECT_FALSE(font->Write(*system, "Hi", Vector3(0, 0, 0)));
	EXPECT_TRUE(system->GetRasterFontBatch().entries.empty());
	EXPECT_GT(font->GetTextRect(*system, "Hi").ex, 0) << "measuring needs no renderer";

	ASSERT_TRUE(system->Initialize(renderer.get(), false));
	EXPECT_TRUE(font->Write(*system, "Hi", Vector3(0, 0, 0)));
	EXPECT_EQ(system->GetRasterFontBatch().entries.size(), 1u);
	// Empties the batch, so the entry queued by the successful write is not still waiting when
	// Free runs.
	system->GetRasterFontBatch().Clear(true);

	system->Free();
	// The write of "Hi" already placed 'H' and 'i', so only 'o' needs a renderer here, and that
	// one glyph makes the whole write fail. "HiH" below reuses placed glyphs and succeeds.
	EXPECT_FALSE(font->Write(*system, "Ho", Vector3(0, 0, 0))) << "'o' has no page yet";
	EXPECT_TRUE(font->Write(*system, "HiH", Vector3(0, 0, 0), Color(1, 1, 1, 1), 1, true, true))
	    << "placed glyphs need no renderer; facing the view without one keeps the axes";
}

} // namespace
} // namespace vx::render

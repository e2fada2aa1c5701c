// Whole frames on Mesa's software rasterizer: the main road's cube through BeginDrawFrame,
// DrawRenderables and EndDrawFrame, with one and four samples, presented to the window or to a
// frame output; the pass-shader view; picking ids read back exactly; an instanced pair of one
// geometry; and the same frame drawn with the renderer on a task worker.
#include "engine/foundation/future.h"
#include "engine/io/filesystem.h"
#include "engine/task_system/task_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/cube_scene.h"
#include "tests/engine/render_system/geometry_renderable.h"
#include "tests/engine/render_system/pixel_target.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <cstring>
#include <string>
#include <vector>

namespace vx::render {
namespace {

using test::CubeScene;
using test::GeometryRenderable;
using test::kCubeSceneSide;
using test::RenderableList;
using test::Rgba;

constexpr int kSide = kCubeSceneSide;
const Color kBackground(0.2f, 0.4f, 0.6f, 1);
const Rgba kBackgroundBytes = {51, 102, 153, 255};
const Matrix4 kAtFive = Matrix4::TranslationMatrix(Vector3(0, 0, 5));

// Window pixel (x, y), y up, of a texture's capture, which holds the bottom row first.
Rgba At(const Picture &picture, int x, int y) { return test::PixelAt(picture, x, y); }

// The same of a capture of the window, which holds the top row first.
Rgba AtWindow(const Picture &picture, int x, int y) {
	const uint8_t *p = picture.GetPixelAddress(x, picture.GetHeight() - 1 - y);
	return {p[0], p[1], p[2], p[3]};
}

void ExpectNear(const Rgba &got, const Rgba &expected, int tolerance, const std::string &context) {
	for (int c = 0; c < 4; ++c)
		EXPECT_LE(std::abs(got[c] - expected[c]), tolerance) << context << ", channel " << c;
}

bool SamePixels(const Picture &a, const Picture &b) {
	if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
		return false;
	for (uint32_t y = 0; y < a.GetHeight(); ++y)
		if (std::memcmp(a.GetPixelAddress(0, y), b.GetPixelAddress(0, y), a.GetWidth() * 4) != 0)
			return false;
	return true;
}

struct Drawn {
	int count = 0;
	void Note(RenderSystem &) { ++count; }
};

class FrameDrawing : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		vx::test::RegisterCoreDocumentTypesOnce();
		SetFilesystem(&filesystem);
	}
	void TearDown() override {
		cube.reset();
		if (scene.system)
			scene.Close();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	void Open() {
		ASSERT_TRUE(scene.Open());
		cube = scene.LoadCube();
		ASSERT_TRUE(cube && cube->IsReady() && !cube->IsFailed());
	}
	// The camera at the origin looking along +Z over the whole window.
	void View() {
		gpu::Renderer &r = *scene.renderer;
		r.SetViewport(fRect(0, 0, kSide, kSide));
		r.SetDefaultStates();
		scene.system->SetView(Matrix4::Identity, ComputePerspectiveProjectionMatrix(0.1f, 100, 1, Vector2(1, 1)));
	}
	// A whole frame with that many samples, into output (the window when null); the compose
	// texture read back.
	Picture Frame(const shared_array_list<IRenderable *> &renderables, uint32_t samples,
	              gpu::RenderTarget *output = nullptr, const Color &ambient = Color(1, 1, 1, 1)) {
		RenderSystem &system = *scene.system;
		system.SetAA(samples);
		system.SetRenderTechnique(RenderSystem::TechniqueForward);
		scene.renderer->SetRenderTarget(output);
		View();
		system.SetAmbientColor(ambient);
		system.SetBackgroundColor(kBackground);
		EXPECT_TRUE(system.BeginDrawFrame());
		system.DrawRenderables(renderables, nullptr);
		system.EndDrawFrame();
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
		return Compose();
	}
	Picture Compose() {
		Picture picture;
		EXPECT_TRUE(scene.renderer->CaptureTexture(scene.system->GetComposeTexture(0), picture));
		return picture;
	}
	void ExpectNoShaderErrors() {
		for (const std::string &line : log.Take()) {
			EXPECT_EQ(line.find("compilation error"), std::string::npos) << line;
			EXPECT_EQ(line.find("link error"), std::string::npos) << line;
		}
	}

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	CubeScene scene;
	sGeometry cube;
};

// 0.8 of white ambient at the centre and the background in the corners, with one and with four
// samples alike; an invisible renderable leaves the background.
TEST_F(FrameDrawing, TheMainRoadCubeThroughAWholeFrame) {
	Open();
	shared_ptr<GeometryRenderable> shown(new GeometryRenderable(cube, {{kAtFive, 0}}));
	shared_ptr<GeometryRenderable> hidden(new GeometryRenderable(cube, {{kAtFive, 0}}));
	hidden->visible = false;
	struct Case {
		uint32_t samples;
		GeometryRenderable *renderable;
		Rgba centre;
	};
	const Case cases[] = {{1, shown.get(), {204, 204, 204, 255}},
	                      {4, shown.get(), {204, 204, 204, 255}},
	                      {1, hidden.get(), kBackgroundBytes},
	                      {4, hidden.get(), kBackgroundBytes}};
	Picture by_samples[5];
	for (const Case &c : cases) {
		const std::string context = std::to_string(c.samples) + " samples" + (c.renderable->visible ? "" : ", hidden");
		const Picture picture = Frame(RenderableList({c.renderable}), c.samples);
		ASSERT_EQ(picture.GetWidth(), unsigned(kSide)) << context;
		ExpectNear(At(picture, 32, 32), c.centre, 2, context);
		ExpectNear(At(picture, 0, 0), kBackgroundBytes, 0, context);
		ExpectNear(At(picture, 63, 63), kBackgroundBytes, 0, context);
		EXPECT_EQ(scene.system->GetFrameTarget(), scene.system->GetComposeRenderTarget()) << context;
		if (c.renderable->visible)
			by_samples[c.samples] = picture;
	}
	// The resolve leaves the centre of the one-sample frame.
	EXPECT_EQ(At(by_samples[4], 32, 32), At(by_samples[1], 32, 32));
	ExpectNoShaderErrors();
}

// A material being filled again, or a surface whose programs never compiled, skips the draw; a
// null renderable in the list is passed over; the frame goes on to the background.
TEST_F(FrameDrawing, PrimitivesThatCannotBeDrawnAreSkipped) {
	Open();
	shared_ptr<GeometryRenderable> shown(new GeometryRenderable(cube, {{kAtFive, 0}}));
	shared_ptr<Material> material = cube->GetMaterial(0);
	ASSERT_TRUE(material);
	shared_ptr<SurfaceShader> surface = material->surface_shader;
	// Ready, but without a single program.
	shared_ptr<SurfaceShader> empty(new SurfaceShader("never compiled"));
	empty->SetReady();
	struct Case {
		const char *name;
		std::function<void()> spoil, mend;
	};
	const Case cases[] = {
	    {"material being filled", [&] { material->SetNotReady(); }, [&] { material->SetReady(); }},
	    {"no programs", [&] { material->surface_shader = empty; }, [&] { material->surface_shader = surface; }}};
	for (const Case &c : cases) {
		c.spoil();
		shared_array_list<IRenderable *> list = RenderableList({shown.get()});
		list.push_back(nullptr);
		ExpectNear(At(Frame(list, 1), 32, 32), kBackgroundBytes, 0, c.name);
		c.mend();
		ExpectNear(At(Frame(list, 1), 32, 32), {204, 204, 204, 255}, 2, c.name);
	}
}

// The compose target presented to the window: an empty frame shows the background everywhere;
// a viewport of a quarter of the window shows the lower-left quarter of the compose texture, texel
// for texel, and the whole viewport shows all of it.
TEST_F(FrameDrawing, PresentingToTheWindow) {
	Open();
	egl::Renderer &r = *scene.renderer;
	{
		Frame(RenderableList({}), 1);
		r.ShowFrame();
		Picture shown;
		ASSERT_TRUE(r.CaptureFramebuffer(shown));
		ASSERT_EQ(shown.GetWidth(), unsigned(kSide));
		for (const auto &[x, y] : {std::pair{0, 0}, {32, 32}, {63, 0}, {0, 63}, {63, 63}})
			EXPECT_EQ(AtWindow(shown, x, y), kBackgroundBytes) << x << ", " << y;
	}
	const std::vector<uint8_t> quadrants = test::QuadrantPixels(kSide);
	for (const int side : {32, 64}) {
		r.SetRenderTarget(nullptr);
		View();
		scene.system->BeginDrawFrame();
		r.BlitTexture(scene.system->GetComposeTexture(0), quadrants.data(), quadrants.size(), kSide, kSide, 0, 0);
		r.SetViewport(fRect(0, 0, float(side), float(side)));
		scene.system->EndDrawFrame();
		r.ShowFrame();
		Picture shown;
		ASSERT_TRUE(r.CaptureFramebuffer(shown));
		const Picture compose = Compose();
		ASSERT_EQ(shown.GetWidth(), unsigned(side));
		int differing = 0;
		for (int y = 0; y < side; ++y)
			for (int x = 0; x < side; ++x)
				differing += AtWindow(shown, x, y) != At(compose, x, y);
		EXPECT_EQ(differing, 0) << "viewport " << side;
		// The lower-left quarter is one solid quadrant; the whole view holds all four.
		EXPECT_EQ(AtWindow(shown, side - 1, side - 1), side == 32 ? AtWindow(shown, 0, 0) : At(compose, 63, 63));
		EXPECT_NE(At(compose, 0, 0), At(compose, 63, 63));
	}
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A target bound when the frame begins receives the frame, with one or four samples.
TEST_F(FrameDrawing, PresentingToTheFramesOutput) {
	Open();
	shared_ptr<GeometryRenderable> shown(new GeometryRenderable(cube, {{kAtFive, 0}}));
	for (const uint32_t samples : {1u, 4u}) {
		test::PixelTarget output(*scene.renderer, kSide);
		ASSERT_TRUE(output.made);
		Frame(RenderableList({shown.get()}), samples, output.target.get());
		EXPECT_EQ(scene.renderer->GetRenderTarget(), output.target.get());
		scene.renderer->SetRenderTarget(nullptr);
		Picture picture;
		ASSERT_TRUE(scene.renderer->CaptureTexture(output.color.get(), picture));
		const std::string context = std::to_string(samples) + " samples";
		ExpectNear(At(picture, 32, 32), {204, 204, 204, 255}, 2, context);
		ExpectNear(At(picture, 0, 0), kBackgroundBytes, 0, context);
	}
}

// Each opaque primitive's id as a colour, byte 0 in red; the pair of one geometry is one instanced
// run whose ids still reach the right halves. Nothing stays bound after.
TEST_F(FrameDrawing, PickingIdsReadBackExactly) {
	Open();
	const Matrix4 left = Matrix4::TranslationMatrix(Vector3(-2, 0, 5));
	const Matrix4 right = Matrix4::TranslationMatrix(Vector3(2, 0, 5));
	shared_ptr<GeometryRenderable> one(new GeometryRenderable(cube, {{kAtFive, 0x04030201}}));
	shared_ptr<GeometryRenderable> pair(new GeometryRenderable(cube, {{left, 0x0A0B0C0D}, {right, 0x01020304}}));
	struct Case {
		GeometryRenderable *renderable;
		std::vector<std::pair<int, Rgba>> pixels;
	};
	const Case cases[] = {{one.get(), {{32, {1, 2, 3, 4}}, {0, {0, 0, 0, 255}}}},
	                      {pair.get(), {{19, {13, 12, 11, 10}}, {44, {4, 3, 2, 1}}, {32, {0, 0, 0, 255}}}}};
	Drawn drawn;
	scene.system->renderables_drawn_signal.Connect(&drawn, &Drawn::Note);
	for (const Case &c : cases) {
		test::PixelTarget target(*scene.renderer, kSide);
		ASSERT_TRUE(target.made);
		View();
		drawn.count = 0;
		EXPECT_TRUE(DrawRenderablesPicking(scene.system.get(), RenderableList({c.renderable}), target.target.get()));
		EXPECT_EQ(scene.renderer->GetRenderTarget(), nullptr);
		EXPECT_EQ(drawn.count, 1);
		const Picture picture = target.End();
		for (const auto &[x, rgba] : c.pixels)
			EXPECT_EQ(At(picture, x, 32), rgba) << "x " << x;
	}
	ExpectNoShaderErrors();
}

// A target GL cannot draw into: false, no draw, the target bound before bound again.
TEST_F(FrameDrawing, PickingIntoAnIncompleteTarget) {
	Open();
	shared_ptr<GeometryRenderable> one(new GeometryRenderable(cube, {{kAtFive, 0x04030201}}));
	shared_ptr<gpu::RenderTarget> empty(scene.renderer->NewRenderTarget());
	ASSERT_TRUE(scene.renderer->CreateRenderTarget(empty.get()));
	Drawn drawn;
	scene.system->renderables_drawn_signal.Connect(&drawn, &Drawn::Note);
	scene.renderer->SetRenderTarget(scene.system->GetComposeRenderTarget());
	View();
	scene.renderer->Clear(kBackground, 1, gpu::Renderer::ClearAll);
	EXPECT_FALSE(DrawRenderablesPicking(scene.system.get(), RenderableList({one.get()}), empty.get()));
	EXPECT_EQ(scene.renderer->GetRenderTarget(), scene.system->GetComposeRenderTarget());
	EXPECT_EQ(drawn.count, 0);
	EXPECT_FALSE(log.Take("error|").empty());
	// The next draw still lands in the target bound before.
	scene.renderer->Clear(Color(1, 0, 0, 1), 1, gpu::Renderer::ClearAll);
	scene.renderer->SetRenderTarget(nullptr);
	EXPECT_EQ(At(Compose(), 32, 32), (Rgba{255, 0, 0, 255}));
}

// Two primitives of one geometry and material are one instanced batch of two, drawn as their two
// single draws are.
TEST_F(FrameDrawing, AnInstancedPairDrawsAsItsSingleDraws) {
	Open();
	const Matrix4 left = Matrix4::TranslationMatrix(Vector3(-2, 0, 5));
	const Matrix4 right = Matrix4::TranslationMatrix(Vector3(2, 0, 5));
	shared_ptr<GeometryRenderable> pair(new GeometryRenderable(cube, {{left, 0x0A0B0C0D}, {right, 0x01020304}}));
	const Picture instanced = Frame(RenderableList({pair.get()}), 1);
	const FrameStatistics statistics = scene.system->GetFrameStatistics();
	EXPECT_EQ(statistics.instanced_batches, 1u);
	EXPECT_EQ(statistics.instances, 2u);
	EXPECT_EQ(statistics.primitives, 2u);
	ExpectNear(At(instanced, 19, 32), {204, 204, 204, 255}, 2, "left");
	ExpectNear(At(instanced, 44, 32), {204, 204, 204, 255}, 2, "right");

	// A second conversion of the cube has buffers of its own: two single draws.
	sGeometry other = scene.LoadCube(false);
	ASSERT_TRUE(other && other->IsReady());
	shared_ptr<GeometryRenderable> a(new GeometryRenderable(cube, {{left, 0x0A0B0C0D}}));
	shared_ptr<GeometryRenderable> b(new GeometryRenderable(other, {{right, 0x01020304}}));
	const Picture single = Frame(RenderableList({a.get(), b.get()}), 1);
	EXPECT_EQ(scene.system->GetFrameStatistics().instanced_batches, 0u);
	EXPECT_TRUE(SamePixels(instanced, single));
}

// Every opaque primitive with one pass program over a grey clear: the depth view of a box whose
// front face lies at z = 5 shows 0.5 (1 + (100 / 99.9) (1 - 0.1 / 5)).
TEST_F(FrameDrawing, ThePassShaderView) {
	Open();
	const Matrix4 box = Matrix4::TransformationMatrix(Vector3(0, 0, 6), Vector3(0, 0, 0), Vector3(10, 10, 1));
	shared_ptr<GeometryRenderable> wall(new GeometryRenderable(cube, {{box, 0}}));
	struct Case {
		shared_array_list<IRenderable *> renderables;
		Rgba centre;
	};
	const Case cases[] = {{RenderableList({wall.get()}), {253, 253, 253, 255}},
	                      {RenderableList({}), {128, 128, 128, 255}}};
	for (const Case &c : cases) {
		scene.system->SetAA(1);
		scene.system->SetRenderTechnique(RenderSystem::TechniqueForward);
		scene.renderer->SetRenderTarget(nullptr);
		View();
		scene.system->BeginDrawFrame();
		scene.system->DrawRenderablesWithPassShader(c.renderables, RenderPass::Depth);
		EXPECT_EQ(scene.renderer->GetRenderTarget(), scene.system->GetComposeRenderTarget());
		scene.system->EndDrawFrame();
		ExpectNear(At(Compose(), 32, 32), c.centre, 1, std::to_string(c.renderables.size()) + " renderables");
	}
	ExpectNoShaderErrors();
}

// The frame with the renderer on a task worker, this thread waiting only on the cube's readiness
// and on futures: the pixels of the inline run.
TEST_F(FrameDrawing, TheSameFrameWithTaskWorkers) {
	Picture inline_picture;
	{
		Open();
		shared_ptr<GeometryRenderable> shown(new GeometryRenderable(cube, {{kAtFive, 0}}));
		inline_picture = Frame(RenderableList({shown.get()}), 1);
		cube.reset();
		scene.Close();
	}

	task_system tasks;
	SetTaskSystem(&tasks);
	tasks.CreateWorkers(2);
	bool opened = false;
	vx::test::RunOnTaskWorker(tasks, 0, [&] { opened = scene.Open(); });
	ASSERT_TRUE(opened);
	cube = scene.LoadCube();
	ASSERT_TRUE(cube);
	while (!cube->IsReady())
		future<void>().wait_for(1);
	shared_ptr<GeometryRenderable> shown(new GeometryRenderable(cube, {{kAtFive, 0}}));
	Picture picture;
	vx::test::RunOnTaskWorker(tasks, 0, [&] { picture = Frame(RenderableList({shown.get()}), 1); });
	EXPECT_TRUE(SamePixels(picture, inline_picture));
	shown.reset();
	cube.reset();
	vx::test::RunOnTaskWorker(tasks, 0, [&] { scene.Close(); });
	tasks.WaitAllTasks();
	tasks.DeleteWorkers();
	SetTaskSystem(nullptr);
	ExpectNoShaderErrors();
}

} // namespace
} // namespace vx::render

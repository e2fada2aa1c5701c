// The render system's front with the renderer on a task worker: draws and frames queued from this
// thread give the pixels of the same calls made on the worker; one order with the renderer's own
// front; futures that answer after the calls queued before them; and the front under misuse:
// arrays changed after the call, calls without a renderer, fronts and render systems released
// with calls queued, workers deleted mid-queue, waits begun before the work arrives, two threads.
#include "engine/render_system/render_system_async.h"

#include "engine/io/filesystem.h"
#include "engine/math/projection.h"
#include "engine/plus/plus.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/renderer_async.h"

#include "tests/engine/geometry/geometry_document_support.h"
#include "tests/engine/render_system/geometry_renderable.h"
#include "tests/engine/render_system/pixel_target.h"
#include "tests/engine/render_system/render_system_fixture.h"
#include "tests/engine/renderer/gl/async_front.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace vx::render {
namespace {

using test::PixelAt;
using test::PixelTarget;
using test::Rgba;
using vx::test::HeldWorker;
using vx::test::rendering_worker;

constexpr int kSide = 64;
// Past the worker count: the calls go to the last worker, which is the rendering one.
constexpr uint8_t kAffinityPastTheWorkers = 5;

// Corners in clip space: one triangle covers the whole viewport.
array<Vector3> Cover() {
	array<Vector3> p;
	p.resize(3);
	p[0] = Vector3(-1, -1, 0), p[1] = Vector3(3, -1, 0), p[2] = Vector3(-1, 3, 0);
	return p;
}
template <class T> array<T> Filled(uint32_t n, const T &value) {
	array<T> a;
	a.resize(n);
	for (T &e : a)
		e = value;
	return a;
}

bool SamePixels(const Picture &a, const Picture &b) {
	if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetWidth() == 0)
		return false;
	for (uint32_t y = 0; y < a.GetHeight(); ++y)
		if (std::memcmp(a.GetPixelAddress(0, y), b.GetPixelAddress(0, y), a.GetWidth() * 4) != 0)
			return false;
	return true;
}

int Count(const Picture &picture, const Rgba &colour) {
	int count = 0;
	for (int y = 0; y < int(picture.GetHeight()); ++y)
		for (int x = 0; x < int(picture.GetWidth()); ++x)
			count += PixelAt(picture, x, y) == colour ? 1 : 0;
	return count;
}

// A renderable that notes the thread its primitives are gathered on.
class ThreadNotingRenderable : public IRenderable {
public:
	MinMax GetMinMax() const override { return MinMax(Vector3(-1, -1, -1), Vector3(1, 1, 1)); }
	bool IsVisible(const FrustumPlanes &) const override { return true; }
	void GetRenderPrimitives(const FrustumPlanes &, const Matrix4 &, const FrustumPlanes &, const Matrix4 &,
	                         PrimitiveLists &, Context) override {
		gathered_on = std::this_thread::get_id();
	}
	std::thread::id gathered_on;
};

// A render system initialised through its front over a renderer opened through the renderer's
// front on the rendering worker, and a target of the test's own made there.
class RenderFront : public vx::test::AsyncFront {
protected:
	void SetUp() override {
		AsyncFront::SetUp();
		vx::test::RegisterCoreDocumentTypesOnce();
		SetFilesystem(&filesystem);
		renderer_front = new gpu::RendererAsync(new egl::Renderer, kAffinityPastTheWorkers);
		ASSERT_TRUE(renderer_front->Open(kSide, kSide, 32, vx::Window::Hidden).get());
		system = new RenderSystem;
		front = new RenderSystemAsync(system.get());
		future<bool> initialized = front->Initialize(renderer_front->GetRenderer());
		ASSERT_TRUE(initialized.get());
		// The core shaders compile in tasks of their own: the draws need them ready.
		for (uint32_t i = 0; i < CoreShaderCount; ++i)
			if (gpu::Shader *shader = system->GetCoreShader(CoreShader(i)))
				for (int wait = 0; wait < 20000 && !shader->IsReady() && !shader->IsFailed(); ++wait)
					future<void>().wait_for(1);
		OnWorker([this] { target = std::make_unique<PixelTarget>(*renderer_front->GetRenderer(), kSide); });
		ASSERT_TRUE(target->made);
	}
	void TearDown() override {
		OnWorker([this] { target.reset(); });
		if (front)
			front->Free().get();
		front.reset();
		system.reset();
		if (renderer_front)
			renderer_front->Close().get();
		renderer_front.reset();
		AsyncFront::TearDown();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	gpu::Renderer &Renderer() { return *renderer_front->GetRenderer(); }
	// The target bound and cleared, clip-space matrices, no depth test nor culling.
	void Begin() {
		target->Begin();
		Renderer().SetIdentityMatrices();
		Renderer().EnableDepthTest(false);
		Renderer().EnableCulling(false);
	}
	// The pixels of draw queued through the front from this thread.
	Picture ThroughFront(const std::function<void()> &draw) {
		OnWorker([this] { Begin(); });
		draw();
		Picture picture;
		OnWorker([&] { picture = target->End(); });
		return picture;
	}
	// The pixels of draw run on the worker.
	Picture OnTheWorker(const std::function<void()> &draw) {
		Picture picture;
		OnWorker([&] {
			Begin();
			draw();
			picture = target->End();
		});
		return picture;
	}

	io::Filesystem filesystem;
	shared_ptr<gpu::RendererAsync> renderer_front;
	shared_ptr<RenderSystem> system;
	shared_ptr<RenderSystemAsync> front;
	std::unique_ptr<PixelTarget> target;
};

TEST_F(RenderFront, DrawsTheSamePixelsAsTheRenderSystemOnItsWorker) {
	const array<Vector3> cover = Cover();
	const array<Color> green = Filled<Color>(3, Color(0, 1, 0, 1));
	const array<Color> none;
	array<Vector3> lines;
	lines.resize(4);
	lines[0] = Vector3(-1, 0, 0), lines[1] = Vector3(1, 0, 0), lines[2] = Vector3(0, -1, 0),
	lines[3] = Vector3(0, 1, 0);
	const array<Color> blue = Filled<Color>(4, Color(0, 0, 1, 1));
	const array<Vector3> centre = Filled<Vector3>(1, Vector3(0, 0, 0));
	RenderSystem &rs = *system;
	const struct {
		const char *name;
		std::function<void()> front, direct;
		std::optional<Rgba> centre; // none for the lines, counted instead
	} cases[] = {
	    {"a coloured triangle", [&] { front->DrawTriangleAutoRGB(1, &cover, &green); },
	     [&] { rs.DrawTriangleAuto(1, cover.data(), green.data(), nullptr, nullptr); }, Rgba{0, 255, 0, 255}},
	    {"a plain triangle draws white, without a texture", [&] { front->DrawTriangleAuto(1, &cover); },
	     [&] { rs.DrawTriangleAuto(1, cover.data(), nullptr, nullptr, nullptr); }, Rgba{255, 255, 255, 255}},
	    {"an empty colour array is one not given", [&] { front->DrawTriangleAutoRGB(1, &cover, &none); },
	     [&] { rs.DrawTriangleAuto(1, cover.data(), nullptr, nullptr, nullptr); }, Rgba{255, 255, 255, 255}},
	    {"two lines through the centre", [&] { front->DrawLineAutoRGB(2, &lines, &blue); },
	     [&] { rs.DrawLineAuto(2, lines.data(), blue.data(), nullptr, nullptr); }, std::nullopt},
	    {"a sprite over the centre", [&] { front->DrawSpriteAutoRGB(1, &centre, &green, nullptr, 0.25f); },
	     [&] { rs.DrawSpriteAuto(1, centre.data(), green.data(), nullptr, nullptr, 0.25f); }, Rgba{0, 255, 0, 255}},
	    {"count 0 draws nothing", [&] { front->DrawTriangleAutoRGB(0, &cover, &green); },
	     [&] { rs.DrawTriangleAuto(0, cover.data(), green.data(), nullptr, nullptr); }, Rgba{0, 0, 0, 255}},
	};
	for (const auto &c : cases) {
		const Picture through = ThroughFront(c.front);
		const Picture direct = OnTheWorker(c.direct);
		EXPECT_TRUE(SamePixels(through, direct)) << c.name;
		if (c.centre)
			EXPECT_EQ(PixelAt(through, kSide / 2, kSide / 2), *c.centre) << c.name;
		else
			EXPECT_GE(Count(through, Rgba{0, 0, 255, 255}), 2 * kSide - 8) << c.name << ": a row and a column";
	}
	EXPECT_FALSE(Logged("error")) << LoggedText();
}

TEST_F(RenderFront, ArraysChangedAfterTheCallDrawWhatTheyHeld) {
	OnWorker([this] { Begin(); });
	HeldWorker held(tasks, rendering_worker);
	array<Vector3> cover = Cover();
	array<Color> colours = Filled<Color>(3, Color(0, 1, 0, 1));
	front->DrawTriangleAutoRGB(1, &cover, &colours);
	for (Color &c : colours)
		c = Color(1, 0, 0, 1);
	cover.resize(0);
	colours.resize(0);
	held.Release();
	Picture picture;
	OnWorker([&] { picture = target->End(); });
	EXPECT_EQ(PixelAt(picture, 1, 1), (Rgba{0, 255, 0, 255}));
	EXPECT_EQ(PixelAt(picture, kSide - 2, kSide - 2), (Rgba{0, 255, 0, 255}));
}

// A render-system call and a renderer call made in that order run in that order.
TEST_F(RenderFront, KeepsOneOrderWithTheRenderersFront) {
	const array<Vector3> cover = Cover();
	const array<Color> green = Filled<Color>(3, Color(0, 1, 0, 1));
	const struct {
		bool draw_first;
		Rgba expected;
	} cases[] = {{true, Rgba{255, 0, 0, 255}}, {false, Rgba{0, 255, 0, 255}}};
	for (const auto &c : cases) {
		OnWorker([this] { Begin(); });
		HeldWorker held(tasks, rendering_worker);
		if (c.draw_first)
			front->DrawTriangleAutoRGB(1, &cover, &green);
		renderer_front->Clear(Color(1, 0, 0, 1));
		if (!c.draw_first)
			front->DrawTriangleAutoRGB(1, &cover, &green);
		held.Release();
		Picture picture;
		OnWorker([&] { picture = target->End(); });
		EXPECT_EQ(PixelAt(picture, kSide / 2, kSide / 2), c.expected) << "draw first: " << c.draw_first;
	}
}

// The affinity past the worker count sends every call to the last worker.
TEST_F(RenderFront, CallsRunOnTheRenderingWorker) {
	std::thread::id worker;
	OnWorker([&] { worker = std::this_thread::get_id(); });
	ThreadNotingRenderable *noting = new ThreadNotingRenderable;
	IRenderableList renderables;
	renderables.push_back(noting);
	front->SetView(Matrix4::Identity, ComputePerspectiveProjectionMatrix(0.1f, 100, 1, Vector2(1, 1)));
	front->BeginDrawFrame();
	front->DrawRenderables(renderables, nullptr);
	front->EndDrawFrame();
	EXPECT_EQ(front->GetRenderTechnique().get(), RenderSystem::TechniqueForward);
	EXPECT_EQ(noting->gathered_on, worker);
	EXPECT_NE(worker, std::this_thread::get_id());
	// On the worker itself, a call has run before the method returns.
	OnWorker([&] {
		future<iVector2> resolution = front->GetInternalResolution();
		EXPECT_TRUE(resolution.is_ready());
	});
}

TEST_F(RenderFront, FuturesAnswerAfterTheCallsQueuedBefore) {
	HeldWorker held(tasks, rendering_worker);
	front->SetRenderTechnique(RenderSystem::TechniqueDeferred);
	future<RenderSystem::RenderTechnique> deferred = front->GetRenderTechnique();
	front->SetInternalResolution(iVector2(32, 16));
	future<iVector2> resolution = front->GetInternalResolution();
	future<Vector2> ratio = front->GetViewportToInternalResolutionRatio();
	front->SetRenderTechnique(RenderSystem::TechniqueForward);
	future<RenderSystem::RenderTechnique> forward = front->GetRenderTechnique();
	future<void> grabbed = front->GrabDisplay(nullptr);
	// Waits that begin before the work arrives, on threads of their own.
	std::atomic<int> early{0};
	std::vector<std::thread> waiters;
	for (int i = 0; i < 2; ++i)
		waiters.emplace_back([&] { early += forward.get() == RenderSystem::TechniqueForward ? 1 : 0; });
	EXPECT_FALSE(deferred.is_ready());
	held.Release();
	for (std::thread &t : waiters)
		t.join();
	EXPECT_EQ(early, 2);
	EXPECT_EQ(deferred.get(), RenderSystem::TechniqueDeferred);
	EXPECT_EQ(resolution.get(), iVector2(32, 16));
	EXPECT_FLOAT_EQ(ratio.get().x, 2.0f);
	EXPECT_FLOAT_EQ(ratio.get().y, 4.0f);
	grabbed.wait();
}

TEST_F(RenderFront, PurgeCacheAnswersTheEntriesDropped) {
	Plus plus;
	shared_ptr<core::Geometry> cube(plus.CreateCube(2, 2, 2));
	sGeometry geometry = front->CreateGeometry(cube.get());
	ASSERT_TRUE(geometry);
	for (int i = 0; i < 10000 && !geometry->IsReady(); ++i)
		future<void>().wait_for(1);
	ASSERT_TRUE(geometry->IsReady());
	EXPECT_EQ(front->HasGeometry(geometry->GetName().c_str()), geometry.get());
	EXPECT_EQ(front->PurgeCache().get(), 0u) << "the geometry is still held here";
	const std::string name = geometry->GetName().c_str();
	geometry.reset();
	// The geometry, then its material and the material's surface shader.
	EXPECT_GE(front->PurgeCache().get(), 1u);
	EXPECT_EQ(front->HasGeometry(name.c_str()), nullptr);
}

// The main road's cube in whole frames through the front and on the worker: the same pixels, the
// lit grey at the centre and the background in the corners.
TEST_F(RenderFront, TheCubeFrameIsTheFrameDrawnOnTheWorker) {
	Plus plus;
	shared_ptr<core::Geometry> cube(plus.CreateCube(2, 2, 2));
	sGeometry geometry = front->CreateGeometry(cube.get());
	ASSERT_TRUE(geometry);
	for (int i = 0; i < 10000 && !geometry->IsReady(); ++i)
		future<void>().wait_for(1);
	ASSERT_TRUE(geometry->IsReady() && !geometry->IsFailed());
	test::GeometryRenderable *placed =
	    new test::GeometryRenderable(geometry, {{Matrix4::TranslationMatrix(Vector3(0, 0, 5)), 7}});
	IRenderableList renderables;
	renderables.push_back(placed);
	const Matrix44 projection = ComputePerspectiveProjectionMatrix(0.1f, 100, 1, Vector2(1, 1));
	OnWorker([this] {
		system->SetAmbientColor(Color(1, 1, 1, 1));
		system->SetBackgroundColor(Color(0.2f, 0.4f, 0.6f, 1));
	});
	auto prepare = [this] {
		target->Begin();
		Renderer().SetViewport(fRect(0, 0, kSide, kSide));
	};
	Picture through, direct;
	OnWorker(prepare);
	front->SetRenderTechnique(RenderSystem::TechniqueForward);
	front->SetView(Matrix4::Identity, projection);
	front->BeginDrawFrame();
	front->DrawRenderables(renderables, nullptr);
	front->EndDrawFrame();
	OnWorker([&] { through = target->End(); });
	OnWorker([&] {
		prepare();
		system->SetRenderTechnique(RenderSystem::TechniqueForward);
		system->SetView(Matrix4::Identity, projection);
		system->BeginDrawFrame();
		system->DrawRenderables(renderables, nullptr);
		system->EndDrawFrame();
		direct = target->End();
	});
	EXPECT_TRUE(SamePixels(through, direct));
	const Rgba centre = PixelAt(through, kSide / 2, kSide / 2);
	for (int c = 0; c < 3; ++c)
		EXPECT_NEAR(centre[c], 204, 2) << "channel " << c;
	EXPECT_EQ(PixelAt(through, 0, 0), (Rgba{51, 102, 153, 255}));

	// Picking through the front: a complete target answers true, one without textures false.
	future<bool> picked = front->DrawRenderablesPicking(renderables, target->target.get());
	shared_ptr<gpu::RenderTarget> empty;
	OnWorker([&] {
		empty = Renderer().NewRenderTarget();
		Renderer().CreateRenderTarget(empty.get());
	});
	future<bool> refused = front->DrawRenderablesPicking(renderables, empty.get());
	empty.reset();
	EXPECT_TRUE(picked.get());
	EXPECT_FALSE(refused.get());
	Picture ids;
	OnWorker([&] { EXPECT_TRUE(Renderer().CaptureTexture(target->color.get(), ids)); });
	EXPECT_EQ(PixelAt(ids, kSide / 2, kSide / 2), (Rgba{7, 0, 0, 0}));
}

TEST_F(RenderFront, WithoutARendererCallsAreRefusedAndAnswerAtOnce) {
	front->Free().get();
	const array<Vector3> cover = Cover();
	HeldWorker held(tasks, rendering_worker);
	future<RenderSystem::RenderTechnique> technique = front->GetRenderTechnique();
	future<iVector2> resolution = front->GetInternalResolution();
	future<uint32_t> purged = front->PurgeCache();
	future<bool> picked = front->DrawRenderablesPicking(IRenderableList(), nullptr);
	front->DrawTriangleAuto(1, &cover);
	front->SetView(Matrix4::Identity, Matrix44::Identity);
	for (bool ready : {technique.is_ready(), resolution.is_ready(), purged.is_ready(), picked.is_ready()})
		EXPECT_TRUE(ready);
	EXPECT_EQ(technique.get(), RenderSystem::TechniqueForward);
	EXPECT_EQ(resolution.get(), iVector2(0, 0));
	EXPECT_EQ(purged.get(), 0u);
	EXPECT_FALSE(picked.get());
	for (const char *line : {"GetRenderTechnique: the render system has no renderer",
	                         "DrawTriangleAuto: the render system has no renderer", "SetView: the render system"})
		EXPECT_TRUE(Logged(line)) << line;
	EXPECT_TRUE(front->Free().is_ready()) << "nothing left to free";
	held.Release();
	// Initialised again, the front draws again.
	ASSERT_TRUE(front->Initialize(&Renderer()).get());
	EXPECT_EQ(front->GetRenderTechnique().get(), RenderSystem::TechniqueForward);
}

TEST_F(RenderFront, ShortArraysAreRefusedBeforeTheyAreQueued) {
	const array<Vector3> cover = Cover();
	const array<Color> two = Filled<Color>(2, Color(0, 1, 0, 1));
	const array<float> scales = Filled<float>(1, 2.0f);
	const Picture picture = ThroughFront([&] {
		front->DrawTriangleAutoRGB(1, &cover, &two);
		front->DrawTriangle(2, &cover);
		front->DrawLine(2, &cover);
		front->DrawSpriteAutoRGBScaled(2, &cover, nullptr, &scales, nullptr, 1);
	});
	EXPECT_EQ(PixelAt(picture, kSide / 2, kSide / 2), (Rgba{0, 0, 0, 255})) << "nothing drawn";
	for (const char *line : {"DrawTriangleAutoRGB: 2 colours given where the count needs 3",
	                         "DrawTriangle: 3 positions given where the count needs 6",
	                         "DrawLine: 3 positions given where the count needs 4",
	                         "DrawSpriteAutoRGBScaled: 1 scales given where the count needs 2"})
		EXPECT_TRUE(Logged(line)) << line << "\n" << LoggedText();
}

// The front and the render system released, by every owner, while their calls wait: the calls
// still run, Free last, and the render system is deleted after it, on the worker.
TEST_F(RenderFront, ReleasedFrontAndRenderSystemRunTheirQueuedCalls) {
	const array<Vector3> cover = Cover();
	OnWorker([this] { Begin(); });
	HeldWorker held(tasks, rendering_worker);
	const RenderSystem *held_system = system.get();
	for (int i = 0; i < 100; ++i) {
		front->DrawTriangleAuto(1, &cover);
		front->SetShaderEngineValues();
	}
	future<RenderSystem::RenderTechnique> technique = front->GetRenderTechnique();
	future<void> freed = front->Free();
	front.reset();
	system.reset();
	EXPECT_EQ(GetRenderSystem(), held_system) << "kept by the queued calls";
	held.Release();
	EXPECT_EQ(technique.get(), RenderSystem::TechniqueForward);
	freed.wait();
	for (int i = 0; i < 1000 && GetRenderSystem(); ++i)
		OnWorker([] {});
	EXPECT_EQ(GetRenderSystem(), nullptr);
	Picture picture;
	OnWorker([&] { picture = target->End(); });
	EXPECT_EQ(PixelAt(picture, kSide / 2, kSide / 2), (Rgba{255, 255, 255, 255})) << "the draws ran";
}

// Workers deleted while calls wait: every future answers; with workers again the front draws on.
TEST_F(RenderFront, WorkersDeletedMidQueueAnswerEveryFuture) {
	const array<Vector3> cover = Cover();
	std::vector<future<iVector2>> answers;
	for (int i = 0; i < 300; ++i) {
		front->DrawTriangleAuto(1, &cover);
		answers.push_back(front->GetInternalResolution());
	}
	future<uint32_t> purged = front->PurgeCache();
	tasks.DeleteWorkers();
	for (const future<iVector2> &answer : answers)
		ASSERT_TRUE(answer.is_ready());
	EXPECT_TRUE(purged.is_ready());
	tasks.CreateWorkers(2);
	// The context follows the renderer's calls onto the new worker before the test's own do.
	renderer_front->GetViewport().get();
	const array<Color> green = Filled<Color>(3, Color(0, 1, 0, 1));
	const Picture picture = ThroughFront([&] { front->DrawTriangleAutoRGB(1, &cover, &green); });
	EXPECT_EQ(PixelAt(picture, kSide / 2, kSide / 2), (Rgba{0, 255, 0, 255}));
}

// Two threads, each with a front of its own over the one render system, queue at once.
TEST_F(RenderFront, TwoThreadsDriveOneRenderSystem) {
	OnWorker([this] { Begin(); });
	std::atomic<int> answered{0};
	auto drive = [&](float shade) {
		shared_ptr<RenderSystemAsync> own(new RenderSystemAsync(system.get()));
		const array<Vector3> cover = Cover();
		const array<Color> colours = Filled<Color>(3, Color(shade, shade, shade, 1));
		std::vector<future<RenderSystem::RenderTechnique>> techniques;
		for (int i = 0; i < 200; ++i) {
			own->DrawTriangleAutoRGB(1, &cover, &colours);
			techniques.push_back(own->GetRenderTechnique());
		}
		for (future<RenderSystem::RenderTechnique> &t : techniques)
			answered += t.get() == RenderSystem::TechniqueForward ? 1 : 0;
	};
	std::thread a(drive, 1.0f), b(drive, 0.0f);
	a.join();
	b.join();
	EXPECT_EQ(answered, 400);
	Picture picture;
	OnWorker([&] { picture = target->End(); });
	const Rgba centre = PixelAt(picture, kSide / 2, kSide / 2);
	EXPECT_TRUE(centre == (Rgba{255, 255, 255, 255}) || centre == (Rgba{0, 0, 0, 255})) << "one draw or the other";
}

// Without task workers every call has run when the method returns.
class RenderFrontWithoutWorkers : public test::RenderSystemFixture {};

TEST_F(RenderFrontWithoutWorkers, EveryFutureIsReadyWhenTheCallReturns) {
	shared_ptr<RenderSystemAsync> front(new RenderSystemAsync(system.get()));
	future<bool> initialized = front->Initialize(renderer.get(), false);
	ASSERT_TRUE(initialized.is_ready());
	EXPECT_TRUE(initialized.get());
	const array<Vector3> cover = Cover();
	front->DrawTriangleAuto(1, &cover);
	front->SetRenderTechnique(RenderSystem::TechniqueForward);
	const std::vector<bool> ready = {front->GetRenderTechnique().is_ready(),
	                                 front->GetInternalResolution().is_ready(),
	                                 front->GetViewportToInternalResolutionRatio().is_ready(),
	                                 front->PurgeCache().is_ready(),
	                                 front->GrabDisplay(nullptr).is_ready(),
	                                 front->DrawRenderablesPicking(IRenderableList(), nullptr).is_ready()};
	for (bool r : ready)
		EXPECT_TRUE(r);
	future<void> freed = front->Free();
	EXPECT_TRUE(freed.is_ready());
	EXPECT_EQ(system->GetRenderer(), nullptr);
	EXPECT_FALSE(front->Initialize(nullptr).get()) << "a null renderer is refused";
}

} // namespace
} // namespace vx::render

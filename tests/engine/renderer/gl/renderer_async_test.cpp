#include "engine/renderer/renderer_async.h"

#include "engine/foundation/log.h"
#include "engine/foundation/thread.h"
#include "engine/picture/picture.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/task_system/task_system.h"

#include "tests/engine/renderer/gl/async_front.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/gl/test_shader.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <thread>
#include <vector>

namespace {

using vx::future;
using vx::Picture;
using vx::shared_ptr;
using vx::gpu::Buffer;
using vx::gpu::Renderer;
using vx::gpu::RendererAsync;

using vx::test::AsyncFront;
using vx::test::rendering_worker;

// Records the thread of every clear, to show where the queued calls ran.
class ThreadRecordingRenderer : public vx::egl::Renderer {
public:
	void Clear(const vx::Color &color, float depth, ClearFunction function) override {
		clear_threads.push_back(vx::CurrentThreadId());
		vx::egl::Renderer::Clear(color, depth, function);
	}
	std::vector<uint32_t> clear_threads; // written on the rendering worker only
};

// The same small scene through either front: a clear and two triangles of a test shader made on
// the rendering worker.
struct Scene {
	static constexpr float vertices[] = {-1, -1, 0, 0, 0, 0.5f, -1,   0, 0, 0, -1,   0.5f, 0, 0, 0,
	                                     0,  0,  0, 0, 0, 1,    0.2f, 0, 0, 0, 0.3f, 1,    0, 0, 0};
	static constexpr uint16_t indices[] = {0, 1, 2, 3, 4, 5};
	static constexpr vx::Color background{0.2f, 0.4f, 0.6f, 1.0f};
};

Picture DrawSynchronously(vx::test::TestShader *shader, Renderer &r) {
	r.EnableCulling(false);
	r.EnableDepthTest(false);
	r.Clear(Scene::background, 1, Renderer::ClearAll);
	EXPECT_TRUE(r.SetShader(shader));
	shared_ptr<Buffer> vertex(r.NewBuffer(Scene::vertices, sizeof(Scene::vertices), Buffer::Vertex));
	shared_ptr<Buffer> index(r.NewBuffer(Scene::indices, sizeof(Scene::indices), Buffer::Index));
	vx::gpu::DrawBuffers(r, 6, index, vertex, vx::gpu::VertexLayoutPositionUV0);
	Picture picture;
	EXPECT_TRUE(r.CaptureFramebuffer(picture));
	r.SetShader(nullptr);
	return picture;
}

// The caller's references and data go before the queued calls run.
shared_ptr<Picture> DrawThroughFront(vx::test::TestShader *shader, RendererAsync &front) {
	front.EnableCulling(false);
	front.EnableDepthTest(false);
	front.Clear(Scene::background);
	const future<bool> shader_set = front.SetShader(shader);
	std::vector<char> data(reinterpret_cast<const char *>(Scene::vertices),
	                       reinterpret_cast<const char *>(Scene::vertices) + sizeof(Scene::vertices));
	shared_ptr<Buffer> vertex(front.NewBuffer());
	shared_ptr<Buffer> index(front.NewBuffer());
	const future<bool> made_vertex = front.CreateBuffer(vertex, data.data(), data.size(), Buffer::Vertex);
	const future<bool> made_index = front.CreateBuffer(index, Scene::indices, sizeof(Scene::indices), Buffer::Index);
	std::fill(data.begin(), data.end(), 0);
	vx::gpu::VertexLayout layout = vx::gpu::VertexLayoutPositionUV0;
	front.DrawBuffers(6, index, vertex, layout);
	layout = vx::gpu::VertexLayoutPosition;
	vertex.reset();
	index.reset();
	shared_ptr<Picture> picture(new Picture);
	const future<bool> captured = front.CaptureFramebuffer(picture);
	front.SetShader(nullptr);
	EXPECT_TRUE(captured.get());
	EXPECT_TRUE(shader_set.is_ready() && shader_set.get());
	EXPECT_TRUE(made_vertex.is_ready() && made_vertex.get());
	EXPECT_TRUE(made_index.is_ready() && made_index.get());
	return picture;
}

bool SamePixels(const Picture &a, const Picture &b) {
	if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetFormat() != b.GetFormat())
		return false;
	for (uint32_t y = 0; y < a.GetHeight(); ++y)
		if (std::memcmp(a.GetPixelAddress(0, y), b.GetPixelAddress(0, y), a.GetWidth() * 4) != 0)
			return false;
	return true;
}

TEST(AsyncFrontWithoutWorkers, EveryFutureIsReadyWhenItsMethodReturns) {
	vx::test::RegisterTypesOnce();
	shared_ptr<RendererAsync> front(new RendererAsync(new vx::egl::Renderer));
	const future<bool> opened = front->Open(64, 48, 32, vx::Window::Hidden);
	ASSERT_TRUE(opened.is_ready());
	ASSERT_TRUE(opened.get());
	front->SetViewport(vx::fRect(0, 0, 32, 0));
	const future<vx::fRect> viewport = front->GetViewport();
	const future<vx::Vector2> aspect = front->GetAspectRatio();
	ASSERT_TRUE(viewport.is_ready() && aspect.is_ready());
	EXPECT_EQ(viewport.get().ex, 32);
	EXPECT_FALSE(std::isfinite(aspect.get().x)) << "a viewport of zero height";
	EXPECT_EQ(aspect.get().y, 1);
	EXPECT_EQ(front->GetQueuedCallCount(), 0u);
	front->ShowFrame();
	front->Sync();
	EXPECT_NE(front->GetDefaultOutputWindow(), nullptr);
	const future<void> closed = front->Close();
	EXPECT_TRUE(closed.is_ready());
	EXPECT_FALSE(front->GetRenderer()->IsOpen());
	front.reset();
	EXPECT_EQ(vx::GetRenderer(), nullptr);
}

TEST_F(AsyncFront, CallsRunInOrderOnTheRenderingWorker) {
	auto *recording = new ThreadRecordingRenderer;
	shared_ptr<RendererAsync> front(new RendererAsync(recording, rendering_worker));
	ASSERT_TRUE(front->Open(64, 48, 32, vx::Window::Hidden).get());
	uint32_t worker_thread = 0;
	OnWorker([&] { worker_thread = vx::CurrentThreadId(); });
	std::vector<future<vx::fRect>> viewports;
	for (int i = 0; i < 500; ++i) {
		front->SetViewport(vx::fRect(0, 0, float(i + 1), 48));
		front->Clear(vx::Color(0, 0, 0, 1));
		viewports.push_back(front->GetViewport());
	}
	for (int i = 0; i < 500; ++i)
		ASSERT_EQ(viewports[i].get().ex, float(i + 1)) << "a getter sees every call queued before it";
	OnWorker([&] {
		ASSERT_EQ(recording->clear_threads.size(), 500u);
		for (uint32_t thread : recording->clear_threads)
			ASSERT_EQ(thread, worker_thread);
	});
	EXPECT_NE(worker_thread, vx::CurrentThreadId());
	front->Close().get();
}

TEST_F(AsyncFront, DrawsTheSamePixelsAsTheSynchronousRenderer) {
	Picture expected;
	OnWorker([&] {
		shared_ptr<vx::egl::Renderer> renderer(new vx::egl::Renderer);
		renderer->SetWorkerAffinity(rendering_worker);
		ASSERT_TRUE(renderer->Open(64, 48, 32, vx::Window::Hidden));
		shared_ptr<vx::test::TestShader> shader(new vx::test::TestShader);
		expected = DrawSynchronously(shader, *renderer);
	});
	tasks.WaitAllTasks();
	ASSERT_EQ(vx::GetRenderer(), nullptr);

	shared_ptr<RendererAsync> front(new RendererAsync(new vx::egl::Renderer, rendering_worker));
	ASSERT_TRUE(front->Open(64, 48, 32, vx::Window::Hidden).get());
	shared_ptr<vx::test::TestShader> shader;
	OnWorker([&] { shader = new vx::test::TestShader; });
	const shared_ptr<Picture> drawn = DrawThroughFront(shader, *front);
	EXPECT_TRUE(SamePixels(*drawn, expected));
	EXPECT_EQ(drawn->GetWidth(), 64u);
	OnWorker([&] { shader.reset(); });
	front->Close().get();
}

TEST_F(AsyncFront, AFreedRenderTargetsQueuedCallsStillRunSafely) {
	shared_ptr<RendererAsync> front(new RendererAsync(new vx::egl::Renderer, rendering_worker));
	ASSERT_TRUE(front->Open(64, 48, 32, vx::Window::Hidden).get());
	// The worker is held busy so that every call below waits in its queue.
	vx::test::HeldWorker held(tasks, rendering_worker);
	{
		shared_ptr<vx::gpu::RenderTarget> target(front->NewRenderTarget());
		shared_ptr<vx::gpu::Texture> texture(front->NewTexture("colour"));
		front->CreateTexture(
		    texture, 32, 32, vx::gpu::Texture::RGBA8, vx::gpu::Texture::NoAA,
		    vx::gpu::Texture::Usage(vx::gpu::Texture::IsRenderTarget | vx::gpu::Texture::IsShaderResource), false);
		front->SetRenderTargetColorTexture(target, texture);
		front->CreateRenderTarget(target);
		front->SetRenderTarget(target);
		front->Clear(vx::Color(1, 0, 0, 1));
		front->BlitRenderTarget(target, nullptr, vx::iRect(0, 0, 32, 32), vx::iRect(0, 0, 32, 32), true, false);
		front->SetRenderTarget(nullptr);
		front->FreeRenderTarget(target);
		front->FreeTexture(texture);
	}
	const future<bool> check = front->CheckRenderTarget();
	EXPECT_FALSE(check.is_ready());
	held.Release();
	check.get();
	front->Close().get();
}

TEST_F(AsyncFront, ShowFrameSynchronisesPastSixtyFourWaitingCalls) {
	shared_ptr<RendererAsync> front(new RendererAsync(new vx::egl::Renderer, rendering_worker));
	ASSERT_TRUE(front->Open(64, 48, 32, vx::Window::Hidden).get());
	vx::test::HeldWorker held(tasks, rendering_worker);
	for (int i = 0; i < 63; ++i)
		front->Clear(vx::Color(0, 0, 0, 1));
	front->ShowFrame();
	EXPECT_EQ(front->GetQueuedCallCount(), 64u);
	EXPECT_FALSE(Logged("forcing synchronization")) << "64 waiting calls are allowed";
	front->ShowFrame();
	EXPECT_TRUE(Logged("The rendering thread task queue is too large, forcing synchronization"));
	EXPECT_TRUE(Logged("Timeout while waiting for the rendering thread during synchronization"));
	held.Release();
	front->Sync();
	front->Close().get();
	EXPECT_EQ(front->GetQueuedCallCount(), 0u);
}

TEST_F(AsyncFront, SyncOnTheRenderingWorkerRunsInline) {
	shared_ptr<RendererAsync> front(new RendererAsync(new vx::egl::Renderer, rendering_worker));
	ASSERT_TRUE(front->Open(64, 48, 32, vx::Window::Hidden).get());
	OnWorker([&] {
		front->Sync();
		const future<vx::fRect> viewport = front->GetViewport();
		EXPECT_TRUE(viewport.is_ready());
		EXPECT_NE(front->GetCurrentOutputWindow(), nullptr);
	});
	EXPECT_FALSE(Logged("Timeout while waiting"));
	front->Close().get();
}

TEST_F(AsyncFront, ASecondFrontMovesBothToItsWorker) {
	auto *recording = new ThreadRecordingRenderer;
	shared_ptr<RendererAsync> first(new RendererAsync(recording, 0));
	shared_ptr<RendererAsync> second(new RendererAsync(recording, rendering_worker));
	EXPECT_EQ(recording->GetWorkerAffinity(), rendering_worker);
	ASSERT_TRUE(first->Open(64, 48, 32, vx::Window::Hidden).get());
	uint32_t worker_thread = 0;
	OnWorker([&] { worker_thread = vx::CurrentThreadId(); });
	first->Clear(vx::Color(0, 0, 0, 1));
	second->Clear(vx::Color(0, 0, 0, 1));
	second->Sync();
	first->Close().get();
	OnWorker([&] {
		ASSERT_EQ(recording->clear_threads.size(), 2u);
		EXPECT_EQ(recording->clear_threads[0], worker_thread);
		EXPECT_EQ(recording->clear_threads[1], worker_thread);
	});
}

// The context lives on the worker that opened the renderer: a later front cannot send its calls
// elsewhere, where GL would run without a context.
TEST_F(AsyncFront, AnOpenRendererKeepsItsWorker) {
	auto *recording = new ThreadRecordingRenderer;
	shared_ptr<RendererAsync> first(new RendererAsync(recording, rendering_worker));
	ASSERT_TRUE(first->Open(64, 48, 32, vx::Window::Hidden).get());
	shared_ptr<RendererAsync> second(new RendererAsync(recording, 0));
	EXPECT_EQ(recording->GetWorkerAffinity(), rendering_worker);
	EXPECT_TRUE(Logged("The renderer is open on worker 1: its front stays there"));
	uint32_t worker_thread = 0;
	OnWorker([&] { worker_thread = vx::CurrentThreadId(); });
	second->Clear(vx::Color(0, 0, 0, 1));
	second->Sync();
	first->Close().get();
	// Closed, it may move again.
	shared_ptr<RendererAsync> third(new RendererAsync(recording, 0));
	EXPECT_EQ(recording->GetWorkerAffinity(), 0);
	OnWorker([&] {
		ASSERT_EQ(recording->clear_threads.size(), 1u);
		EXPECT_EQ(recording->clear_threads[0], worker_thread);
	});
}

// The opening waits in the worker's queue: a later front already cannot move the renderer, whose
// opening would then run on one worker and its calls on another.
TEST_F(AsyncFront, AQueuedOpenAlreadyKeepsTheRenderersWorker) {
	auto *recording = new ThreadRecordingRenderer;
	shared_ptr<RendererAsync> first(new RendererAsync(recording, rendering_worker));
	vx::test::HeldWorker held(tasks, rendering_worker);
	const future<bool> opened = first->Open(64, 48, 32, vx::Window::Hidden);
	shared_ptr<RendererAsync> second(new RendererAsync(recording, 0));
	EXPECT_EQ(recording->GetWorkerAffinity(), rendering_worker);
	EXPECT_TRUE(Logged("The renderer is open on worker 1: its front stays there"));
	second->Clear(vx::Color(0, 0, 0, 1));
	held.Release();
	ASSERT_TRUE(opened.get());
	uint32_t worker_thread = 0;
	OnWorker([&] { worker_thread = vx::CurrentThreadId(); });
	second->Sync();
	first->Close().get();
	OnWorker([&] {
		ASSERT_EQ(recording->clear_threads.size(), 1u);
		EXPECT_EQ(recording->clear_threads[0], worker_thread);
	});
	// Closed, with no opening queued, it may move again.
	shared_ptr<RendererAsync> third(new RendererAsync(recording, 0));
	EXPECT_EQ(recording->GetWorkerAffinity(), 0);
}

TEST_F(AsyncFront, TwoThreadsDriveOneFront) {
	auto *recording = new ThreadRecordingRenderer;
	shared_ptr<RendererAsync> front(new RendererAsync(recording, rendering_worker));
	ASSERT_TRUE(front->Open(64, 48, 32, vx::Window::Hidden).get());
	auto produce = [&front] {
		std::vector<future<vx::Matrix4>> matrices;
		for (int i = 0; i < 200; ++i) {
			front->Clear(vx::Color(0, 0, 0, 1));
			front->ShowFrame();
			matrices.push_back(front->GetWorldMatrix());
		}
		for (const future<vx::Matrix4> &m : matrices)
			m.wait();
	};
	std::thread other(produce);
	produce();
	other.join();
	front->Sync();
	OnWorker([&] { EXPECT_EQ(recording->clear_threads.size(), 400u); });
	front->Close().get();
}

// Records, where each draw runs, the vertex buffer it reads and how many references hold it, and
// at every clear whether the watched buffers are still alive.
class SourceRecordingRenderer : public vx::egl::Renderer {
public:
	void SetVertexSource(Buffer *buffer, const vx::gpu::VertexLayout &layout) override {
		drawn.push_back(buffer);
		counts.push_back(buffer ? buffer->get_refcount() : 0);
		vx::egl::Renderer::SetVertexSource(buffer, layout);
	}
	void Clear(const vx::Color &color, float depth, ClearFunction function) override {
		std::vector<bool> alive;
		for (const vx::weak_ptr<Buffer> &w : watched)
			alive.push_back(bool(w.lock()));
		alive_at_clear.push_back(alive);
		vx::egl::Renderer::Clear(color, depth, function);
	}
	vx::fRect GetViewport() const override {
		std::vector<bool> alive;
		for (const vx::weak_ptr<Buffer> &w : watched)
			alive.push_back(bool(w.lock()));
		alive_at_result.push_back(alive);
		return vx::egl::Renderer::GetViewport();
	}
	// Read and written on the rendering worker, or while it is held.
	std::vector<vx::weak_ptr<Buffer>> watched;
	std::vector<Buffer *> drawn;
	std::vector<int32_t> counts;
	std::vector<std::vector<bool>> alive_at_clear;
	mutable std::vector<std::vector<bool>> alive_at_result;
};

// Draws queued with the buffers of the draw before take no references of their own: the front holds
// those buffers for them and hands them to the next call that is no such draw. Each case is a run
// of steps queued while the worker is held: a letter draws with that vertex buffer, after which the
// caller drops the buffer if no later step names it; 'c' clears (a posted call), 'v' asks the
// viewport (a result), 'x' drops the front itself. Every draw must find its buffer held and read
// it; a buffer the caller dropped must be gone before any later clear and before any later result
// is ready, as it was when each draw held its own; the front's last references go with it.
TEST_F(AsyncFront, ARunOfDrawsWithTheSameBuffersHoldsThemUntilItHasRunAndNoLonger) {
	const char *cases[] = {"aaaa",    "aaaac", "aabbaac", "abab",    "aaavbbbvc",
	                       "acacbcb", "aab",   "aaax",    "abbcbbx", "cvac"};
	for (const char *steps : cases) {
		auto *recording = new SourceRecordingRenderer;
		shared_ptr<Renderer> kept_renderer(recording); // read after the front has gone
		shared_ptr<RendererAsync> front(new RendererAsync(recording, rendering_worker));
		ASSERT_TRUE(front->Open(32, 32, 32, vx::Window::Hidden).get());
		shared_ptr<vx::test::TestShader> shader;
		OnWorker([&] { shader = new vx::test::TestShader; });
		front->SetShader(shader);
		const uint16_t triangle[] = {0, 1, 2};
		shared_ptr<Buffer> indices(front->NewBuffer());
		front->CreateBuffer(indices, triangle, sizeof(triangle), Buffer::Index);
		shared_ptr<Buffer> vertices[2];
		for (shared_ptr<Buffer> &v : vertices) {
			v = front->NewBuffer();
			front->CreateBuffer(v, Scene::vertices, sizeof(Scene::vertices), Buffer::Vertex);
		}
		front->GetViewport().get();
		OnWorker([&] {
			for (const shared_ptr<Buffer> &v : vertices)
				recording->watched.push_back(vx::weak_ptr<Buffer>(v.get()));
			recording->drawn.clear();
			recording->counts.clear();
			recording->alive_at_clear.clear();
			recording->alive_at_result.clear();
		});
		Buffer *const names[2] = {vertices[0].get(), vertices[1].get()};

		std::vector<Buffer *> expected_drawn;
		std::vector<std::vector<bool>> expected_alive;
		std::vector<std::pair<future<vx::fRect>, std::vector<bool>>> results;
		bool dropped[2] = {false, false};
		vx::test::HeldWorker held(tasks, rendering_worker);
		const std::string run(steps);
		for (size_t i = 0; i < run.size(); ++i) {
			const char step = run[i];
			if (step == 'c') {
				front->Clear(vx::Color(0, 0, 0, 1));
				expected_alive.push_back({!dropped[0], !dropped[1]});
			} else if (step == 'v') {
				results.emplace_back(front->GetViewport(), std::vector<bool>{!dropped[0], !dropped[1]});
			} else if (step == 'x') {
				front.reset();
			} else {
				const int b = step - 'a';
				front->DrawBuffers(3, indices, vertices[b], vx::gpu::VertexLayoutPositionUV0);
				expected_drawn.push_back(names[b]);
				if (run.find(step, i + 1) == std::string::npos) {
					vertices[b].reset();
					dropped[b] = true;
				}
			}
		}
		held.Release();
		// Once a result is ready, a buffer dropped before it was asked for is gone; whether the others
		// are still alive is read where the result is made, since the worker runs on meanwhile.
		std::vector<std::vector<bool>> expected_alive_at_result;
		for (auto &[result, alive] : results) {
			result.wait();
			if (!alive[0])
				EXPECT_FALSE(recording->watched[0].lock()) << steps << ": a, when a result is ready";
			if (!alive[1])
				EXPECT_FALSE(recording->watched[1].lock()) << steps << ": b, when a result is ready";
			expected_alive_at_result.push_back(alive);
		}
		if (front)
			front->GetViewport().get();
		else
			tasks.WaitAllTasks();
		OnWorker([&] {
			EXPECT_EQ(recording->drawn, expected_drawn) << steps;
			for (int32_t count : recording->counts)
				EXPECT_GE(count, 1) << steps << ": a draw found its buffer held";
			EXPECT_EQ(recording->alive_at_clear, expected_alive) << steps;
			ASSERT_GE(recording->alive_at_result.size(), expected_alive_at_result.size()) << steps;
			recording->alive_at_result.resize(expected_alive_at_result.size());
			EXPECT_EQ(recording->alive_at_result, expected_alive_at_result) << steps;
		});
		EXPECT_EQ(bool(recording->watched[0].lock()), !dropped[0]) << steps;
		EXPECT_EQ(bool(recording->watched[1].lock()), !dropped[1]) << steps;
		for (const shared_ptr<Buffer> &v : vertices)
			if (v)
				EXPECT_EQ(v->get_refcount(), 1) << steps << ": only the caller holds it";
		EXPECT_EQ(indices->get_refcount(), 1) << steps;
		OnWorker([&] {
			shader.reset();
			recording->Close();
		});
		front.reset();
		indices.reset();
		vertices[0].reset();
		vertices[1].reset();
		kept_renderer.reset();
		WaitForRendererDeletion();
		ASSERT_EQ(vx::GetRenderer(), nullptr) << steps << ": the front's last references went with it";
	}
}

// Two threads draw through one front, each with buffers of its own that it drops while its draws
// may still wait, between frames: every draw finds its buffer held, and none is held after.
TEST_F(AsyncFront, TwoThreadsDrawingWithTheirOwnBuffersThroughOneFront) {
	auto *recording = new SourceRecordingRenderer;
	shared_ptr<Renderer> kept_renderer(recording);
	shared_ptr<RendererAsync> front(new RendererAsync(recording, rendering_worker));
	ASSERT_TRUE(front->Open(32, 32, 32, vx::Window::Hidden).get());
	shared_ptr<vx::test::TestShader> shader;
	OnWorker([&] { shader = new vx::test::TestShader; });
	front->SetShader(shader);
	constexpr int rounds = 100, draws = 5;
	auto produce = [&front] {
		const uint16_t triangle[] = {0, 1, 2};
		shared_ptr<Buffer> indices(front->NewBuffer());
		front->CreateBuffer(indices, triangle, sizeof(triangle), Buffer::Index);
		for (int round = 0; round < rounds; ++round) {
			shared_ptr<Buffer> vertices(front->NewBuffer());
			front->CreateBuffer(vertices, Scene::vertices, sizeof(Scene::vertices), Buffer::Vertex);
			for (int d = 0; d < draws; ++d)
				front->DrawBuffers(3, indices, vertices, vx::gpu::VertexLayoutPositionUV0);
			if (round % 10 == 9)
				front->ShowFrame();
		}
		front->GetViewport().get();
		EXPECT_EQ(indices->get_refcount(), 1) << "held by this thread alone";
	};
	std::thread other(produce);
	produce();
	other.join();
	front->GetViewport().get();
	OnWorker([&] {
		EXPECT_EQ(recording->counts.size(), size_t(2 * rounds * draws));
		for (int32_t count : recording->counts)
			ASSERT_GE(count, 1) << "a draw found its buffer held";
		shader.reset();
		recording->Close();
	});
	front.reset();
	kept_renderer.reset();
}

TEST_F(AsyncFront, ShutDownMidQueueCompletesEveryFuture) {
	std::vector<future<vx::fRect>> viewports;
	{
		shared_ptr<RendererAsync> front(new RendererAsync(new vx::egl::Renderer, rendering_worker));
		front->Open(64, 48, 32, vx::Window::Hidden);
		for (int i = 0; i < 300; ++i) {
			front->Clear(vx::Color(0, 0, 0, 1));
			viewports.push_back(front->GetViewport());
		}
		front->Close();
		// The front and the renderer go while their calls wait.
	}
	tasks.DeleteWorkers();
	for (const future<vx::fRect> &viewport : viewports)
		EXPECT_TRUE(viewport.is_ready());
	EXPECT_EQ(vx::GetRenderer(), nullptr);
}

// The inert base renderer needs no graphics context, so its calls may run on any worker.
class InertRecordingRenderer : public vx::gpu::Renderer {
public:
	void Clear(const vx::Color &, float, ClearFunction) override { clear_thread = vx::CurrentThreadId(); }
	std::atomic<uint32_t> clear_thread{0};
};

TEST_F(AsyncFront, AffinitiesThatNameNoWorkerNeverSynchronise) {
	uint32_t last_worker = 0;
	OnWorker([&] { last_worker = vx::CurrentThreadId(); });
	const struct {
		uint8_t affinity;
		bool on_last_worker;
	} cases[] = {{RendererAsync::any_worker, false}, {5, true}, {200, true}};
	for (const auto &c : cases) {
		auto *inert = new InertRecordingRenderer;
		shared_ptr<RendererAsync> front(new RendererAsync(inert, c.affinity));
		EXPECT_EQ(front->GetQueuedCallCount(), 0u) << int(c.affinity);
		for (int i = 0; i < 200; ++i)
			front->ShowFrame();
		front->Clear(vx::Color(0, 0, 0, 1));
		// Calls for any worker may run side by side and out of order: only a named worker's are
		// read back in order.
		if (c.on_last_worker) {
			front->SetViewport(vx::fRect(1, 2, 3, 4));
			const future<vx::fRect> viewport = front->GetViewport();
			EXPECT_EQ(viewport.get().ey, 4) << int(c.affinity);
			EXPECT_EQ(inert->clear_thread.load(), last_worker) << int(c.affinity);
		}
		front.reset();
		WaitForRendererDeletion();
	}
	EXPECT_FALSE(Logged("forcing synchronization"));
}

// Records, where each buffer call runs, the bytes it hands the renderer.
class BytesRecordingRenderer : public vx::egl::Renderer {
public:
	using vx::egl::Renderer::CreateBuffer;
	bool CreateBuffer(Buffer *buffer, const void *data, size_t size, Buffer::Type type, Buffer::Usage usage) override {
		Record(buffer, data, size);
		return vx::egl::Renderer::CreateBuffer(buffer, data, size, type, usage);
	}
	bool UpdateBuffer(Buffer *buffer, const void *data, size_t offset, size_t size) override {
		Record(buffer, data, size);
		return vx::egl::Renderer::UpdateBuffer(buffer, data, offset, size);
	}
	void Record(Buffer *buffer, const void *data, size_t size) {
		if (!data)
			return;
		received.emplace_back(static_cast<const char *>(data), static_cast<const char *>(data) + size);
		by_buffer[buffer].push_back(received.back());
	}
	// On the rendering worker only.
	std::vector<std::vector<char>> received;
	std::map<Buffer *, std::vector<std::vector<char>>> by_buffer;
};

// The front copies a caller's bytes into storage that earlier calls handed back once they had run.
// Rounds of calls of many sizes (from a blob, from raw bytes, as updates) are queued while the
// worker is held, the caller overwriting its source after each; between rounds the worker runs them
// all, so each round starts on storage of the round before, larger or smaller than it needs. Every
// call must hand the renderer exactly its own bytes: no two calls in flight may share storage, and
// storage used before must not lend a call its old tail.
TEST_F(AsyncFront, BufferCallsHandTheRendererTheirOwnBytesWhateverStorageTheyReuse) {
	const std::vector<std::vector<size_t>> rounds = {{70000, 8193, 3, 8192, 300000, 16},
	                                                 {5, 8191, 300000, 1, 70000},
	                                                 {300000, 299999, 64},
	                                                 {1, 2, 3},
	                                                 {8192, 300001, 40000, 40000}};
	auto *recording = new BytesRecordingRenderer;
	shared_ptr<Renderer> kept_renderer(recording);
	shared_ptr<RendererAsync> front(new RendererAsync(recording, rendering_worker));
	ASSERT_TRUE(front->Open(32, 32, 32, vx::Window::Hidden).get());
	// Made again by every creation; the updates go to the other, which keeps its size.
	shared_ptr<Buffer> buffer(front->NewBuffer()), updated(front->NewBuffer());
	ASSERT_TRUE(front->CreateBuffer(updated, nullptr, 400000, Buffer::Vertex, Buffer::Dynamic).get());
	OnWorker([&] { recording->received.clear(); }); // the renderer's own buffers, made when it opened
	auto pattern = [](int call, size_t size) {
		std::vector<char> bytes(size);
		for (size_t i = 0; i < size; ++i)
			bytes[i] = char((call * 31 + int(i) * 7 + int(i >> 8)) & 0xFF);
		return bytes;
	};
	std::vector<std::vector<char>> expected;
	int call = 0;
	vx::BinaryBlob blob;
	std::vector<char> raw;
	for (const std::vector<size_t> &sizes : rounds) {
		std::vector<future<bool>> answers;
		{
			vx::test::HeldWorker held(tasks, rendering_worker);
			for (size_t size : sizes) {
				expected.push_back(pattern(++call, size));
				switch (call % 3) {
				case 0:
					blob.Reset();
					blob.Write(expected.back().data(), size);
					answers.push_back(front->CreateBuffer(buffer, blob, Buffer::Vertex, Buffer::Dynamic));
					blob.Reset();
					blob.Write(pattern(-call, size + 9).data(), size + 9);
					break;
				case 1:
					raw = expected.back();
					answers.push_back(front->CreateBuffer(buffer, raw.data(), size, Buffer::Vertex, Buffer::Dynamic));
					raw.assign(size, '\x5a');
					break;
				default:
					raw = expected.back();
					answers.push_back(front->UpdateBuffer(updated, raw.data(), 0, size));
					raw.assign(size, '\x5a');
					break;
				}
			}
		}
		for (future<bool> &answer : answers)
			EXPECT_TRUE(answer.get());
		// The next round finds the storage the calls of this one handed back.
	}
	OnWorker([&] {
		ASSERT_EQ(recording->received.size(), expected.size());
		for (size_t k = 0; k < expected.size(); ++k)
			EXPECT_TRUE(recording->received[k] == expected[k]) << "call " << k + 1 << " of " << expected[k].size()
			                                                   << " bytes handed " << recording->received[k].size();
	});
	front->Close().get();
}

// Two threads copying through one front take and hand back the same kept storage while the worker
// runs: each buffer must still receive exactly the bytes its thread gave, in its order.
TEST_F(AsyncFront, TwoThreadsCopyingThroughOneFrontEachHandTheirBuffersTheirOwnBytes) {
	auto *recording = new BytesRecordingRenderer;
	shared_ptr<Renderer> kept_renderer(recording);
	shared_ptr<RendererAsync> front(new RendererAsync(recording, rendering_worker));
	ASSERT_TRUE(front->Open(32, 32, 32, vx::Window::Hidden).get());
	constexpr int calls = 150;
	auto bytes_of = [](int thread, int call) {
		std::vector<char> bytes(size_t(1 + (call * 997 + thread * 4099) % 20000));
		for (size_t i = 0; i < bytes.size(); ++i)
			bytes[i] = char((thread * 101 + call * 13 + int(i)) & 0xFF);
		return bytes;
	};
	shared_ptr<Buffer> buffers[2] = {front->NewBuffer(), front->NewBuffer()};
	for (const shared_ptr<Buffer> &b : buffers)
		ASSERT_TRUE(front->CreateBuffer(b, nullptr, 20000, Buffer::Vertex, Buffer::Dynamic).get());
	auto produce = [&](int thread) {
		std::vector<future<bool>> answers;
		for (int call = 0; call < calls; ++call) {
			std::vector<char> bytes = bytes_of(thread, call);
			answers.push_back(front->UpdateBuffer(buffers[thread], bytes.data(), 0, bytes.size()));
			std::fill(bytes.begin(), bytes.end(), char(0x5a));
		}
		for (future<bool> &answer : answers)
			EXPECT_TRUE(answer.get());
	};
	std::thread other(produce, 1);
	produce(0);
	other.join();
	OnWorker([&] {
		for (int thread = 0; thread < 2; ++thread) {
			const std::vector<std::vector<char>> &got = recording->by_buffer[buffers[thread].get()];
			ASSERT_EQ(got.size(), size_t(calls));
			for (int call = 0; call < calls; ++call)
				EXPECT_TRUE(got[size_t(call)] == bytes_of(thread, call)) << "thread " << thread << " call " << call;
		}
	});
	front->Close().get();
}

TEST_F(AsyncFront, BufferDataMayGoAtOnceAndAFailedCopyIsNoSuccess) {
	shared_ptr<RendererAsync> front(new RendererAsync(new vx::egl::Renderer, rendering_worker));
	ASSERT_TRUE(front->Open(64, 48, 32, vx::Window::Hidden).get());
	shared_ptr<Buffer> buffer(front->NewBuffer());
	std::vector<uint8_t> data(256, 7);
	EXPECT_TRUE(front->CreateBuffer(buffer, nullptr, 1024, Buffer::Vertex, Buffer::Dynamic).get());
	EXPECT_EQ(front->GetBufferSize(buffer).get(), 1024u);
	const future<bool> updated = front->UpdateBuffer(buffer, data.data(), 16, data.size());
	data.clear();
	data.shrink_to_fit();
	EXPECT_TRUE(updated.get());
	EXPECT_TRUE(front->UpdateBuffer(buffer, nullptr).get()) << "the default update is of 0 bytes";
	EXPECT_FALSE(front->UpdateBuffer(buffer, nullptr, 0, 8).get()) << "no data for 8 bytes";
	front->FreeBuffer(buffer);
	buffer.reset();
	front->Close().get();
}

} // namespace

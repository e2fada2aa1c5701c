// The front under misuse: workers that go and come back mid-queue, futures that outlive their
// front, sizes no GPU object can have, and the waiting methods from several threads at once.

#include "engine/renderer/renderer_async.h"

#include "engine/picture/picture.h"
#include "engine/renderer/gl/gl_renderer.h"

#include "tests/engine/renderer/gl/async_front.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace {

using vx::future;
using vx::Picture;
using vx::shared_ptr;
using vx::gpu::Buffer;
using vx::gpu::RendererAsync;
using vx::gpu::Texture;
using vx::test::AsyncFront;
using vx::test::rendering_worker;

// The colour of the frame's bottom left pixel as the front captures it.
uint32_t CornerPixel(RendererAsync &front) {
	// Waiting on the capture's future means the calls this thread queued on the front beforehand
	// have run, so the pixel shows their result.
	shared_ptr<Picture> picture(new Picture);
	// A failed capture and an empty picture both give 0. The colours compared with this result are
	// opaque, with an alpha of 255, so 0 can't pass for one of them.
	if (!front.CaptureFramebuffer(picture).get() || picture->GetWidth() == 0)
		return 0;
	uint32_t pixel = 0;
	std::memcpy(&pixel, picture->GetPixelAddress(0, 0), 4);
	return pixel;
}

// Packs the bytes in memory order, just as CornerPixel copies them out of the picture, so the two
// compare equal on either byte order. On a little-endian machine Rgba(255, 0, 0, 255) is
// 0xFF0000FF.
uint32_t Rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
	const uint8_t bytes[4] = {r, g, b, a};
	uint32_t pixel = 0;
	std::memcpy(&pixel, bytes, 4);
	return pixel;
}

// Each case opens a renderer of its own, leaves calls in the queue, replaces the workers under it,
// then checks that the front still draws or at least lets go of its renderer.
TEST_F(AsyncFront, WorkersDeletedAndCreatedAgainMidQueueKeepTheFrontDrawing) {
	const struct {
		int workers_after;
		bool draw_after;
		const char *why;
	} cases[] = {{2, true, "the same worker index on a new thread"},
	             {1, true, "an affinity past the new worker count, clamped to the last worker"},
	             {2, false, "a texture and the renderer released first on the new thread"}};
	for (const auto &c : cases) {
		shared_ptr<RendererAsync> front(new RendererAsync(new vx::egl::Renderer, rendering_worker));
		ASSERT_TRUE(front->Open(16, 16, 32, vx::Window::Hidden).get()) << c.why;
		shared_ptr<Texture> texture(front->NewTexture("kept"));
		ASSERT_TRUE(front->CreateTexture(texture, 4, 4).get()) << c.why;
		std::vector<future<vx::fRect>> viewports;
		// The opening and the texture are already waited for, so only these 400 calls, a clear and
		// a getter per turn, can still be queued when the workers go.
		for (int i = 0; i < 200; ++i) {
			front->Clear(vx::Color(0, 0, 1, 1));
			viewports.push_back(front->GetViewport());
		}
		tasks.DeleteWorkers();
		// Readiness is tested without waiting: deleting the workers must itself have completed
		// every queued getter.
		for (const future<vx::fRect> &viewport : viewports)
			ASSERT_TRUE(viewport.is_ready()) << c.why;
		// The rendering worker has index 1. With one worker only index 0 exists, and the second
		// case needs the front's calls to run there.
		tasks.CreateWorkers(c.workers_after);
		// In the case that draws nothing, this release is the first thing the front's objects ask
		// of the new thread.
		texture.reset();
		if (c.draw_after) {
			front->Clear(vx::Color(1, 0, 0, 1));
			// The queued clears were blue, so a frame left over from before the workers changed
			// would not match red.
			EXPECT_EQ(CornerPixel(*front), Rgba(255, 0, 0, 255)) << c.why;
			front->Close().get();
		}
		front.reset();
		// The renderer may be deleted after the front's last reference has gone, so the global
		// renderer is read only after this wait.
		WaitForRendererDeletion();
		EXPECT_EQ(vx::GetRenderer(), nullptr) << c.why;
		tasks.DeleteWorkers();
		// Puts back two workers, as the next case opens its renderer on index 1 again.
		tasks.CreateWorkers(2);
	}
}

TEST_F(AsyncFront, WaitsBeforeAnyWorkOrOnAClosedRendererReturn) {
	shared_ptr<RendererAsync> front(new RendererAsync(new vx::egl::Renderer, rendering_worker));
	front->Sync();
	EXPECT_EQ(front->GetOutputWindow(nullptr), nullptr);
	EXPECT_EQ(front->GetDefaultOutputWindow(), nullptr);
	EXPECT_EQ(front->MapBuffer(nullptr).get(), nullptr);
	ASSERT_TRUE(front->Open(16, 16, 32, vx::Window::Hidden).get());
	// The close is not waited for. The look-ups below must still answer null, which they do by
	// coming after it in the queue.
	front->Close();
	int unknown = 0;
	EXPECT_EQ(front->GetOutputWindow(&unknown), nullptr);
	EXPECT_EQ(front->GetCurrentOutputWindow(), nullptr);
	front->Sync();
}

// The futures are declared outside the block and nothing inside it waits, so the front and the
// buffer may be released while their calls are still queued.
TEST_F(AsyncFront, AFutureOutlivesItsFront) {
	future<vx::fRect> viewport;
	future<void *> mapped;
	future<void> closed;
	{
		shared_ptr<RendererAsync> front(new RendererAsync(new vx::egl::Renderer, rendering_worker));
		front->Open(16, 16, 32, vx::Window::Hidden);
		front->SetViewport(vx::fRect(1, 2, 3, 4));
		viewport = front->GetViewport();
		shared_ptr<Buffer> buffer(front->NewBuffer());
		front->CreateBuffer(buffer, nullptr, 8, Buffer::Vertex, Buffer::Dynamic);
		mapped = front->MapBuffer(buffer);
		front->UnmapBuffer(buffer);
		closed = front->Close();
	}
	// The third value given to the viewport is its right edge, so ex is 3.
	EXPECT_EQ(viewport.get().ex, 3);
	// The pointer is only compared with null. The buffer has been unmapped by now, so the storage
	// must not be touched.
	EXPECT_NE(mapped.get(), nullptr);
	closed.wait();
}

TEST_F(AsyncFront, SizesNoGpuObjectCanHaveAreRefused) {
	shared_ptr<RendererAsync> front(new RendererAsync(new vx::egl::Renderer, rendering_worker));
	ASSERT_TRUE(front->Open(16, 16, 32, vx::Window::Hidden).get());
	const struct {
		int32_t width, height;
	} textures[] = {{-1, 4},
	                {4, -1},
	                {0, 4},
	                {65536, 1},
	                {std::numeric_limits<int32_t>::max(), 1},
	                {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()}};
	// Resizing and freeing follow each refused creation, so both also meet a texture that never
	// came to exist.
	for (const auto &t : textures) {
		shared_ptr<Texture> texture(front->NewTexture("huge"));
		EXPECT_FALSE(front->CreateTexture(texture, t.width, t.height).get()) << t.width << " x " << t.height;
		// At four bytes a pixel this size needs almost 2^66 bytes, which overflows even 64-bit
		// arithmetic.
		front->ResizeTexture(texture, 0xFFFFFFFFu, 0xFFFFFFFFu);
		front->FreeTexture(texture);
	}
	shared_ptr<Buffer> buffer(front->NewBuffer());
	EXPECT_FALSE(front->CreateBuffer(buffer, nullptr, std::numeric_limits<size_t>::max(), Buffer::Vertex).get());
	// 2^63 is the smallest size that turns negative when held in a signed 64-bit integer.
	EXPECT_FALSE(front->CreateBuffer(buffer, nullptr, size_t(1) << 63, Buffer::Vertex).get());
	ASSERT_TRUE(front->CreateBuffer(buffer, nullptr, 16, Buffer::Vertex).get());
	const uint8_t bytes[4] = {1, 2, 3, 4};
	// The offset is 2^64 - 2, so adding 4 wraps round to 2. A check of offset plus size against 16
	// would let it through.
	EXPECT_FALSE(front->UpdateBuffer(buffer, bytes, std::numeric_limits<size_t>::max() - 1, 4).get());
	// Starts inside the buffer but ends at 14 + 4 = 18, past its 16 bytes.
	EXPECT_FALSE(front->UpdateBuffer(buffer, bytes, 14, 4).get());
	EXPECT_EQ(front->GetBufferSize(buffer).get(), 16u);
	front->FreeBuffer(buffer);
	// Rectangles spanning the whole int range, both ways round.
	shared_ptr<vx::gpu::RenderTarget> target(front->NewRenderTarget());
	shared_ptr<Texture> colour(front->NewTexture("colour"));
	front->CreateTexture(colour, 8, 8, Texture::RGBA8, Texture::NoAA,
	                     Texture::Usage(Texture::IsRenderTarget | Texture::IsShaderResource), false);
	front->SetRenderTargetColorTexture(target, colour);
	front->CreateRenderTarget(target);
	const int32_t low = std::numeric_limits<int32_t>::min(), high = std::numeric_limits<int32_t>::max();
	// From low to high is 2^32 - 1, which wraps to -1 in 32 bits. Each rectangle serves once as
	// source and once as destination.
	for (const vx::iRect &rect : {vx::iRect(low, low, high, high), vx::iRect(high, high, low, low)}) {
		front->BlitRenderTarget(target, target, rect, vx::iRect(0, 0, 8, 8), true, false);
		front->BlitRenderTarget(target, target, vx::iRect(0, 0, 8, 8), rect, true, false);
	}
	front->FreeRenderTarget(target);
	front->FreeTexture(colour);
	// A viewport and clipping far past 32 bits and upside down draw nothing and break nothing.
	const float huge = std::numeric_limits<float>::max();
	front->SetViewport(vx::fRect(-huge, -huge, huge, huge));
	front->SetClippingRect(vx::fRect(huge, huge, -huge, -huge));
	front->Clear(vx::Color(0, 1, 0, 1));
	front->ClearClippingRect();
	front->SetViewport(vx::fRect(0, 0, 16, 16));
	front->Clear(vx::Color(0, 1, 0, 1));
	// Shows that the renderer still clears and captures the window after all the calls above.
	EXPECT_EQ(CornerPixel(*front), Rgba(0, 255, 0, 255));
	front->Close().get();
}

TEST_F(AsyncFront, WaitingMethodsFromSeveralThreadsAtOnce) {
	shared_ptr<RendererAsync> front(new RendererAsync(new vx::egl::Renderer, rendering_worker));
	ASSERT_TRUE(front->Open(16, 16, 32, vx::Window::Hidden).get());
	// Looked up once before the threads start, as the answer each of them must get.
	vx::gpu::Window *window = front->GetDefaultOutputWindow();
	ASSERT_NE(window, nullptr);
	const void *handle = window->GetHandle();
	std::vector<std::thread> threads;
	// One counter per thread: each thread writes only its own element, so no lock is needed, and
	// the counts are read after the joins.
	std::vector<int> misses(4, 0);
	for (int t = 0; t < 4; ++t)
		threads.emplace_back([&, t] {
			shared_ptr<Buffer> buffer(front->NewBuffer());
			front->CreateBuffer(buffer, nullptr, 64, Buffer::Vertex, Buffer::Dynamic);
			for (int i = 0; i < 50; ++i) {
				misses[size_t(t)] += front->GetOutputWindow(handle) != window;
				misses[size_t(t)] += front->GetCurrentOutputWindow() != window;
				// Each thread maps a buffer of its own and waits for it, while the other threads'
				// calls fall in between on the same queue.
				void *storage = front->MapBuffer(buffer).get();
				misses[size_t(t)] += storage == nullptr;
				if (storage)
					std::memset(storage, t, 64);
				// Queued without waiting. The next turn's map comes after it, so a buffer is never
				// mapped twice at once.
				front->UnmapBuffer(buffer);
				front->ShowFrame();
			}
			front->FreeBuffer(buffer);
		});
	for (std::thread &thread : threads)
		thread.join();
	for (int t = 0; t < 4; ++t)
		EXPECT_EQ(misses[size_t(t)], 0) << "thread " << t;
	front->Close().get();
}

} // namespace

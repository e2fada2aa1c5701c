// The front's buffer mapping, pixel reads, background uploads and window look-up.

#include "engine/renderer/renderer_async.h"

#include "engine/foundation/binary_blob.h"
#include "engine/picture/picture.h"
#include "engine/renderer/gl/gl_buffer.h"
#include "engine/renderer/gl/gl_renderer.h"

#include "tests/engine/renderer/gl/async_front.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using vx::BinaryBlob;
using vx::future;
using vx::iRect;
using vx::Picture;
using vx::shared_ptr;
using vx::gpu::Buffer;
using vx::gpu::RendererAsync;
using vx::gpu::RenderTarget;
using vx::gpu::Texture;
using vx::test::AsyncFront;
using vx::test::HeldWorker;
using vx::test::rendering_worker;
using Bytes = std::vector<uint8_t>;

class AsyncFrontResources : public AsyncFront {
protected:
	// The opening is waited for, so each test starts on an open renderer with an empty backlog of
	// its own.
	void SetUp() override {
		AsyncFront::SetUp();
		front = new RendererAsync(new vx::egl::Renderer, rendering_worker);
		ASSERT_TRUE(front->Open(64, 48, 32, vx::Window::Hidden).get());
	}
	// The renderer is closed and the front released while the base fixture's workers still exist
	// to run those calls.
	void TearDown() override {
		if (front) {
			front->Close().get();
			front.reset();
		}
		AsyncFront::TearDown();
	}

	// Every call queued before this one has run once it returns.
	void Drain() { front->GetViewport().get(); }

	// Reads the buffer back from GL on the rendering worker, where the context is current. The
	// cast holds because SetUp always makes a vx::egl::Renderer. The length comes from GL too, so
	// comparing the result also checks the buffer's size.
	Bytes BufferBytes(Buffer *buffer) {
		Bytes bytes;
		OnWorker([&] {
			GLint size = 0;
			glBindBuffer(GL_COPY_READ_BUFFER, static_cast<vx::egl::Buffer *>(buffer)->gl_name);
			glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
			bytes.resize(size_t(size));
			glGetBufferSubData(GL_COPY_READ_BUFFER, 0, size, bytes.data());
			glBindBuffer(GL_COPY_READ_BUFFER, 0);
		});
		return bytes;
	}

	// A target drawing into one colour texture of that size, cleared to red.
	shared_ptr<RenderTarget> RedTarget(int32_t width, int32_t height) {
		// Nothing here waits, so this can be called while the worker is held. The caller's
		// reference to the colour texture ends on return, which leaves the target to keep it.
		shared_ptr<RenderTarget> target(front->NewRenderTarget());
		shared_ptr<Texture> colour(front->NewTexture("colour"));
		front->CreateTexture(colour, width, height, Texture::RGBA8, Texture::NoAA,
		                     Texture::Usage(Texture::IsRenderTarget | Texture::IsShaderResource), false);
		front->SetRenderTargetColorTexture(target, colour);
		front->CreateRenderTarget(target);
		front->SetRenderTarget(target);
		front->Clear(vx::Color(1, 0, 0, 1));
		// Back to the window, so that later calls don't draw into the target.
		front->SetRenderTarget(nullptr);
		return target;
	}

	// The pixels the texture holds once its background upload is in.
	Bytes UploadedPixels(Texture *texture) {
		// Draining runs the queued blit, but the upload may finish later, so the texture is then
		// polled. The number of turns is bounded so that a lost upload fails the test instead of
		// hanging it.
		Drain();
		for (int i = 0; i < 10000 && !texture->IsReady(); ++i)
			future<void>().wait_for(1);
		EXPECT_TRUE(texture->IsReady());
		shared_ptr<Picture> picture(new Picture);
		EXPECT_TRUE(front->CaptureTexture(texture, picture).get());
		return Bytes(picture->GetData(), picture->GetData() + picture->GetBufferSize());
	}

	shared_ptr<RendererAsync> front;
};

// Gives 1, 8, 15 and so on, modulo 256. As 7 is odd, no value repeats within 256 bytes, so shifted
// or swapped data shows. The first zero is at index 73, so in the 64-byte patterns every byte
// differs from a cleared blob.
Bytes Pattern(size_t size) {
	Bytes bytes(size);
	for (size_t i = 0; i < size; ++i)
		bytes[i] = uint8_t(i * 7 + 1);
	return bytes;
}

// The blob is owned by pointer so that a test can destroy it right after the call that reads it.
std::unique_ptr<BinaryBlob> BlobOf(const Bytes &bytes) {
	auto blob = std::make_unique<BinaryBlob>();
	EXPECT_TRUE(blob->Write(bytes.data(), bytes.size()));
	return blob;
}

TEST_F(AsyncFrontResources, MappedStorageIsWrittenFromTheCallingThreadAndUnmapped) {
	shared_ptr<Buffer> buffer(front->NewBuffer());
	ASSERT_TRUE(front->CreateBuffer(buffer, nullptr, 16, Buffer::Vertex, Buffer::Dynamic).get());
	void *storage = front->MapBuffer(buffer).get();
	ASSERT_NE(storage, nullptr);
	const Bytes sent = Pattern(16);
	// Written on the test's own thread, which has no GL context: the mapped pointer must be plain
	// memory that the unmap then uploads.
	std::memcpy(storage, sent.data(), sent.size());
	front->UnmapBuffer(buffer);
	EXPECT_EQ(BufferBytes(buffer), sent);

	// Mapping again gives fresh storage of the same size, which a second unmap hands back.
	storage = front->MapBuffer(buffer).get();
	ASSERT_NE(storage, nullptr);
	// The value 9 does not occur in the 16 bytes sent before, so any byte left from the first
	// mapping would show.
	std::memset(storage, 9, 16);
	front->UnmapBuffer(buffer);
	EXPECT_EQ(BufferBytes(buffer), Bytes(16, 9));
	front->FreeBuffer(buffer);
}

TEST_F(AsyncFrontResources, MappingNoBufferOrAFreedOneGivesNull) {
	shared_ptr<Buffer> never_created(front->NewBuffer());
	shared_ptr<Buffer> freed(front->NewBuffer());
	// Neither call is waited for. The queue's order alone makes the buffer a freed one by the time
	// the map runs.
	front->CreateBuffer(freed, nullptr, 16, Buffer::Vertex);
	front->FreeBuffer(freed);
	// The cast gives the list one element type, which a bare nullptr would not.
	for (Buffer *buffer : {static_cast<Buffer *>(nullptr), never_created.get(), freed.get()}) {
		EXPECT_EQ(front->MapBuffer(buffer).get(), nullptr);
		front->UnmapBuffer(buffer);
	}
	// The unmaps return nothing to wait on, so the queue is drained before the log is searched for
	// their errors.
	Drain();
	EXPECT_FALSE(Logged("OpenGL error")) << LoggedText();
}

TEST_F(AsyncFrontResources, ABufferDroppedWhileItsMapWaitsIsHeldUntilTheMapHasRun) {
	future<void *> mapped;
	{
		// Declared before the buffer, so it is destroyed after it: the caller's last reference
		// goes while the worker is still held, and only then do the queued calls start.
		HeldWorker held(tasks, rendering_worker);
		shared_ptr<Buffer> buffer(front->NewBuffer());
		front->CreateBuffer(buffer, nullptr, 16, Buffer::Vertex, Buffer::Dynamic);
		mapped = front->MapBuffer(buffer);
		front->UnmapBuffer(buffer);
		front->FreeBuffer(buffer);
		EXPECT_FALSE(mapped.is_ready());
	}
	EXPECT_NE(mapped.get(), nullptr);
	// Lets the unmap and the free run as well, both on a buffer that only the queue still holds.
	Drain();
}

TEST_F(AsyncFrontResources, GetOutputWindowFindsTheWindowOfANativeHandle) {
	vx::gpu::Window *default_window = front->GetDefaultOutputWindow();
	ASSERT_NE(default_window, nullptr);
	// A second window makes the look-up choose by handle; with one window, always answering the
	// default would pass.
	vx::gpu::Window *second = front->NewOutputWindow(32, 32, 32, vx::Window::Hidden);
	ASSERT_NE(second, nullptr);
	int unknown = 0;
	const struct {
		const void *handle;
		vx::gpu::Window *window;
	} cases[] = {{default_window->GetHandle(), default_window},
	             {second->GetHandle(), second},
	             {nullptr, nullptr},
	             {&unknown, nullptr}};
	for (const auto &c : cases)
		EXPECT_EQ(front->GetOutputWindow(c.handle), c.window) << c.handle;
	// On the rendering worker itself the call runs inline instead of waiting for itself.
	OnWorker([&] { EXPECT_EQ(front->GetOutputWindow(second->GetHandle()), second); });
	front->FreeOutputWindow(second);
	EXPECT_EQ(front->GetOutputWindow(&unknown), nullptr);
}

TEST_F(AsyncFrontResources, ReadRenderTargetColorPixelsMakesABgraPictureOfTheRectangle) {
	shared_ptr<RenderTarget> target = RedTarget(32, 16);
	shared_ptr<Picture> picture(new Picture);
	// The rectangle is given by its edges, so it is 10 - 2 = 8 wide and 7 - 3 = 4 high.
	front->ReadRenderTargetColorPixels(target, picture, iRect(2, 3, 10, 7));
	Drain();
	ASSERT_EQ(picture->GetFormat(), Picture::BGRA8);
	ASSERT_EQ(picture->GetWidth(), 8u);
	ASSERT_EQ(picture->GetHeight(), 4u);
	// Opaque red stored blue first is 0, 0, 255, 255. The length is passed to memcmp because the
	// literal contains zeros.
	for (uint32_t y = 0; y < 4; ++y)
		for (uint32_t x = 0; x < 8; ++x)
			ASSERT_EQ(std::memcmp(picture->GetPixelAddress(int(x), int(y)), "\0\0\xff\xff", 4), 0) << x << "," << y;
	front->FreeRenderTarget(target);
}

TEST_F(AsyncFrontResources, ARectangleOutsideTheColourTextureLeavesThePictureAlone) {
	shared_ptr<RenderTarget> target = RedTarget(32, 16);
	shared_ptr<RenderTarget> without_colour(front->NewRenderTarget());
	front->CreateRenderTarget(without_colour);
	// In 32 bits the width from INT_MIN to INT_MAX wraps to -1, and the one from INT_MAX to
	// INT_MIN wraps to 1, which looks valid. The edges themselves have to be checked, not just
	// their difference.
	const struct {
		RenderTarget *target;
		iRect rect;
		const char *why;
	} cases[] = {
	    {target, iRect(0, 0, 33, 16), "past the right edge"},
	    {target, iRect(0, 0, 32, 17), "past the top"},
	    {target, iRect(-1, 0, 4, 4), "left of the texture"},
	    {target, iRect(0, -4, 4, 4), "below the texture"},
	    {target, iRect(4, 4, 4, 8), "no width"},
	    {target, iRect(4, 8, 8, 4), "upside down"},
	    {target, iRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX), "wider than 32 bits"},
	    {target, iRect(INT_MAX, 0, INT_MIN, 4), "a width that wraps"},
	    {without_colour, iRect(0, 0, 4, 4), "no colour texture"},
	    {nullptr, iRect(0, 0, 4, 4), "no target"},
	};
	for (const auto &c : cases) {
		shared_ptr<Picture> picture(new Picture);
		// A one-pixel picture with a known format, size and content, so that a refused read which
		// still reallocated or wrote the picture would show.
		ASSERT_TRUE(picture->AllocAs(1, 1, Picture::RGBA8));
		std::memset(picture->GetData(), 0x5A, 4);
		front->ReadRenderTargetColorPixels(c.target, picture, c.rect);
		Drain();
		EXPECT_EQ(picture->GetFormat(), Picture::RGBA8) << c.why;
		EXPECT_EQ(picture->GetWidth(), 1u) << c.why;
		EXPECT_EQ(picture->GetData()[0], 0x5A) << c.why;
	}
	// With a good target and rectangle, the missing picture alone must make the read do nothing.
	front->ReadRenderTargetColorPixels(target, nullptr, iRect(0, 0, 4, 4));
	Drain();
	front->FreeRenderTarget(target);
	front->FreeRenderTarget(without_colour);
}

TEST_F(AsyncFrontResources, AFreedTargetReadsAsZerosAndNotAsTheWindow) {
	// The window is made green and the target red, so zeros can have come from neither.
	front->Clear(vx::Color(0, 1, 0, 1));
	shared_ptr<RenderTarget> target = RedTarget(8, 8);
	front->FreeRenderTarget(target);
	shared_ptr<Picture> picture(new Picture);
	front->ReadRenderTargetColorPixels(target, picture, iRect(0, 0, 8, 8));
	Drain();
	ASSERT_EQ(picture->GetWidth(), 8u);
	EXPECT_EQ(Bytes(picture->GetData(), picture->GetData() + picture->GetBufferSize()), Bytes(8 * 8 * 4, 0));
}

TEST_F(AsyncFrontResources, TheTargetAndPictureOfAWaitingReadStayAlive) {
	shared_ptr<Picture> kept(new Picture);
	{
		HeldWorker held(tasks, rendering_worker);
		// Declared after the held worker, so the target is released before the worker runs: the
		// waiting reads hold the only references left.
		shared_ptr<RenderTarget> target = RedTarget(8, 8);
		front->ReadRenderTargetColorPixels(target, kept, iRect(0, 0, 8, 8));
		// This picture's only reference is the call's.
		front->ReadRenderTargetColorPixels(target, new Picture, iRect(0, 0, 8, 8));
		EXPECT_EQ(kept->GetWidth(), 0u) << "the read waits behind the held worker";
	}
	Drain();
	ASSERT_EQ(kept->GetWidth(), 8u);
	// The last pixel of the 8 by 8 picture, so the read has to have covered the whole rectangle.
	EXPECT_EQ(std::memcmp(kept->GetPixelAddress(7, 7), "\0\0\xff\xff", 4), 0);
}

TEST_F(AsyncFrontResources, ABackgroundBlitFollowsTheTexturesCreationAndCopiesItsData) {
	const Bytes sent = Pattern(4 * 4 * 4);
	shared_ptr<Texture> texture(front->NewTexture("blit"));
	{
		HeldWorker held(tasks, rendering_worker);
		front->CreateTexture(texture, 4, 4, Texture::RGBA8, Texture::NoAA, Texture::UsageDefault, false);
		// The flag asking not to copy is ignored: the blob goes at once.
		std::unique_ptr<BinaryBlob> blob = BlobOf(sent);
		front->BlitTextureBackground(texture, blob.get(), 4, 4, 0, 0,
		                             vx::gpu::Renderer::BlitTextureBackgroundNoDataCopy);
		// The blob is cleared and destroyed while the worker is held, so the pixels can only come
		// from a copy taken during the call.
		std::memset(blob->GetData(), 0, blob->GetDataSize());
		blob.reset();
	}
	EXPECT_EQ(UploadedPixels(texture), sent);

	// A region of the texture, with the caller's blob changed at once.
	const Bytes corner = Pattern(2 * 2 * 4);
	std::unique_ptr<BinaryBlob> blob = BlobOf(corner);
	front->BlitTextureBackground(texture, blob.get(), 2, 2, 2, 2);
	std::memset(blob->GetData(), 0, blob->GetDataSize());
	Bytes expected = sent;
	// A texture row is 4 * 4 = 16 bytes and the region starts 2 pixels, or 8 bytes, into it. Its
	// rows land at offsets 40 and 56, from source offsets 0 and 8.
	for (int y = 0; y < 2; ++y)
		std::memcpy(&expected[size_t((2 + y) * 16 + 8)], &corner[size_t(y * 8)], 8);
	EXPECT_EQ(UploadedPixels(texture), expected);
	front->FreeTexture(texture);
}

TEST_F(AsyncFrontResources, ABackgroundBlitWithoutTextureOrEnoughDataChangesNothing) {
	const Bytes sent = Pattern(4 * 4 * 4);
	shared_ptr<Texture> texture(front->NewTexture("blit"));
	ASSERT_TRUE(front->CreateTexture(texture, 4, 4, Texture::RGBA8, Texture::NoAA, Texture::UsageDefault, false).get());
	std::unique_ptr<BinaryBlob> blob = BlobOf(sent);
	front->BlitTextureBackground(texture, blob.get(), 4, 4);
	// The state every refused blit below must leave unchanged.
	const Bytes before = UploadedPixels(texture);

	front->BlitTextureBackground(nullptr, blob.get(), 4, 4);
	// Read without draining, so the refusal has to be logged before the call returns.
	EXPECT_TRUE(Logged("BlitTextureBackground needs a texture and data"));
	front->BlitTextureBackground(texture, nullptr, 4, 4);
	// One byte short of the 64 needed, and all zeros, so that even a partial upload would change
	// the pattern.
	const std::unique_ptr<BinaryBlob> short_blob = BlobOf(Bytes(4 * 4 * 4 - 1, 0));
	front->BlitTextureBackground(texture, short_blob.get(), 4, 4);
	// Four pixels from column 1 end at 5, past the texture's width of 4. Its data is the pattern
	// already there, but moved by a column it would still show.
	front->BlitTextureBackground(texture, blob.get(), 4, 4, 1, 0);
	front->BlitTextureBackground(texture, blob.get(), 0, 4);
	front->BlitTextureBackground(texture, blob.get(), 0xFFFFFFFFu, 0xFFFFFFFFu);
	EXPECT_EQ(UploadedPixels(texture), before);
	front->FreeTexture(texture);
}

TEST_F(AsyncFrontResources, NativeTextureExtensionsAreAnsweredOnTheCallingThread) {
	EXPECT_STREQ(front->GetNativeTextureExt(), "dds,pvr");
	{
		// The worker stays held until the block ends, so an answer that had to pass through its
		// queue could not arrive here.
		HeldWorker held(tasks, rendering_worker);
		EXPECT_STREQ(front->GetNativeTextureExt(), "dds,pvr") << "no queued call is waited for";
	}
}

// Uses the plain fixture because the front has to be released with its calls still queued, where
// AsyncFrontResources would close it and wait.
TEST_F(AsyncFront, ShutDownMidQueueCompletesTheNewCalls) {
	future<void *> mapped;
	shared_ptr<Picture> picture(new Picture);
	{
		shared_ptr<RendererAsync> front(new RendererAsync(new vx::egl::Renderer, rendering_worker));
		front->Open(64, 48, 32, vx::Window::Hidden);
		shared_ptr<Buffer> buffer(front->NewBuffer());
		front->CreateBuffer(buffer, nullptr, 64, Buffer::Vertex, Buffer::Dynamic);
		mapped = front->MapBuffer(buffer);
		front->UnmapBuffer(buffer);
		shared_ptr<RenderTarget> target(front->NewRenderTarget());
		// The target is never created, so the read also has to complete when there is nothing to
		// read.
		front->ReadRenderTargetColorPixels(target, picture, iRect(0, 0, 4, 4));
		shared_ptr<Texture> texture(front->NewTexture("blit"));
		front->CreateTexture(texture, 4, 4);
		const std::unique_ptr<BinaryBlob> blob = BlobOf(Pattern(64));
		front->BlitTextureBackground(texture, blob.get(), 4, 4);
		front->Close();
	}
	// By now the front, buffer, target, texture and blob have all left scope; the calls finished
	// here live on what the queue holds.
	tasks.DeleteWorkers();
	// Asked without waiting, since no worker is left to complete the map later.
	EXPECT_TRUE(mapped.is_ready());
	EXPECT_EQ(vx::GetRenderer(), nullptr);
}

} // namespace

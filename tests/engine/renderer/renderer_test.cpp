/*
 * Checks the renderer base apart from drawing: its signals, its place as the process-wide
 * renderer, opening and closing, the resource caches, and how resources are freed after their last
 * release. FakeRenderer stands in for the back end, recording calls and, for buffers and textures,
 * the thread that frees them. With a renderer and a task system, a last release takes a first step
 * on the calling thread and then frees the resource on the rendering worker; without a renderer
 * the record is deleted at once. Tests that use raw pointers count references by hand, so the
 * order of their releases matters.
 */
#include "engine/foundation/format.h"
#include "engine/foundation/thread.h"
#include "engine/reflection/basic_types.h"
#include "engine/reflection/type_registry.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/value_type.h"
#include "engine/task_system/task_system.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <string>
#include <vector>

namespace {

using vx::gpu::Buffer;
using vx::gpu::Renderer;

// Formats a pointer through the engine's own conversion, so that the text matches the addresses
// printed in log lines.
std::string Address(const void *p) { return vx::test::Text(vx::to_string(p)); }

// A back end that records what the base asks of it, and on which thread.
class FakeRenderer : public Renderer {
public:
	using Renderer::CreateBuffer;
	using Renderer::NewBuffer;

	bool OpenBackend(uint32_t, uint32_t, int8_t, vx::Window::Visibility, vx::Window::Handle, bool) override {
		calls.push_back("OpenBackend");
		// The hardware names are filled in here because the base puts them into its ready message
		// once opening has succeeded.
		hardware_info.name = "fake device";
		hardware_info.vendor = "fake vendor";
		return backend_opens;
	}
	void CloseBackend() override { calls.push_back("CloseBackend"); }
	const char *GetName() const override { return "Fake"; }
	bool CreateBuffer(Buffer *, const void *, size_t size, Buffer::Type type, Buffer::Usage usage) override {
		calls.push_back("CreateBuffer " + std::to_string(size) + " " + std::to_string(type) + " " +
		                std::to_string(usage));
		return creates_buffers;
	}
	void FreeBuffer(Buffer *) override {
		calls.push_back("FreeBuffer");
		// Threads are recorded for buffers and textures only, so the thread check in the routing
		// test covers these two kinds.
		freed_on.push_back(vx::CurrentThreadId());
	}
	void FreeTexture(vx::gpu::Texture *texture) override {
		calls.push_back("FreeTexture " + vx::test::Text(texture->GetName()));
		freed_on.push_back(vx::CurrentThreadId());
	}
	void FreeShader(vx::gpu::Shader *) override { calls.push_back("FreeShader"); }
	void FreeRenderTarget(vx::gpu::RenderTarget *) override { calls.push_back("FreeRenderTarget"); }
	vx::TypeValue GetCapability(uint32_t id) override {
		vx::TypeRegistry &types = vx::GetTypeRegistry();
		// Only ids 2 and 4 are answered. The empty value returned for other ids makes the base
		// keep its default for that capability.
		if (id == 2) {
			bool value = false;
			return vx::TypeValue(types.GetType("bool"), &value);
		}
		if (id == 4) {
			int value = 16;
			return vx::TypeValue(types.GetType("int"), &value);
		}
		return {};
	}

	std::vector<std::string> calls;
	std::vector<uint32_t> freed_on;
	bool backend_opens = true;
	bool creates_buffers = true;
};

class RendererTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() { vx::RegisterBasicTypes(vx::GetTypeRegistry()); }
	// The signals are installed before a test creates its renderer, since construction already
	// emits created_signal.
	void SetUp() override { vx::gpu::SetRendererSignals(&signals); }
	void TearDown() override { vx::gpu::SetRendererSignals(nullptr); }

	vx::gpu::RendererSignals signals;
	vx::test::RecordedLog log;
};

TEST_F(RendererTest, AFreshRendererIsClosedWithNeutralState) {
	vx::shared_ptr<FakeRenderer> renderer(new FakeRenderer);
	EXPECT_EQ(vx::GetRenderer(), renderer.get());
	EXPECT_FALSE(renderer->IsOpen());
	EXPECT_EQ(renderer->GetWorkerAffinity(), 0);
	// Both low flag bits are set until opening asks the back end for its capabilities.
	EXPECT_EQ(renderer->GetCapabilityFlags(), 3);
	EXPECT_EQ(renderer->GetMaxAnisotropy(), 4);
	EXPECT_EQ(renderer->GetNonPowerOfTwoLevel(), 2u);
	EXPECT_TRUE(renderer->GetHardwareInfo().name.empty());
	EXPECT_TRUE(renderer->GetWorldMatrix() == vx::Matrix4());
	EXPECT_TRUE(renderer->GetViewMatrix() == vx::Matrix4());
	EXPECT_EQ(std::memcmp(&renderer->GetProjectionMatrix(), &vx::Matrix44::Identity, sizeof(vx::Matrix44)), 0);
	// Both rectangles have -1 for all edges before opening; Open then sets the viewport to the
	// window size.
	for (const vx::fRect &r : {renderer->GetClippingRectangle(), renderer->GetViewportRectangle()}) {
		EXPECT_EQ(r.sx, -1.f);
		EXPECT_EQ(r.sy, -1.f);
		EXPECT_EQ(r.ex, -1.f);
		EXPECT_EQ(r.ey, -1.f);
	}
	EXPECT_EQ(renderer->GetDefaultOutputWindow(), nullptr);
	EXPECT_EQ(renderer->GetRenderTarget(), nullptr);
}

TEST_F(RendererTest, CreationAndDeletionAreSignalledWithTheRenderer) {
	std::vector<std::string> seen;
	struct Listener {
		std::vector<std::string> *seen;
		void Created(Renderer &r) {
			// Tells whether the new renderer is already the process-wide one when the signal
			// arrives, so listeners can rely on GetRenderer.
			seen->push_back(std::string("created ") + (vx::GetRenderer() == &r ? "current" : "other"));
		}
		void Deleted(Renderer &) { seen->push_back("deleted"); }
	} listener{&seen};
	signals.created_signal.Connect(&listener, &Listener::Created);
	signals.deleted_signal.Connect(&listener, &Listener::Deleted);
	vx::shared_ptr<FakeRenderer> renderer(new FakeRenderer);
	renderer.reset();
	EXPECT_EQ(seen, (std::vector<std::string>{"created current", "deleted"}));
	EXPECT_EQ(vx::GetRenderer(), nullptr);
	EXPECT_EQ(log.Take(), std::vector<std::string>{"debug|Deleting renderer"});
}

TEST_F(RendererTest, ASecondRendererStaysTheProcessRendererWhenTheFirstGoes) {
	auto *first = new FakeRenderer;
	first->add_ref();
	auto *second = new FakeRenderer; // reports the broken single-instance rule and replaces the first
	second->add_ref();
	EXPECT_EQ(vx::GetRenderer(), second);
	// Releasing the first renderer must not clear the process-wide pointer, which by now refers to
	// the second. Only the release of the current renderer resets it to null.
	first->remove_ref();
	EXPECT_EQ(vx::GetRenderer(), second);
	second->remove_ref();
	EXPECT_EQ(vx::GetRenderer(), nullptr);
}

TEST_F(RendererTest, OpenRunsTheBackEndOnceAndMakesTheQuadBuffers) {
	vx::shared_ptr<FakeRenderer> renderer(new FakeRenderer);
	int opened = 0;
	struct Counter {
		int *count;
		void On(Renderer &) { ++*count; }
	} counter{&opened};
	renderer->open_signal.Connect(&counter, &Counter::On);
	ASSERT_TRUE(renderer->Open(640, 480));
	// Opening an open renderer succeeds without doing anything: the signal count stays at 1 and no
	// further back-end call is recorded.
	EXPECT_TRUE(renderer->Open(640, 480));
	EXPECT_EQ(opened, 1);
	// The index buffer holds six 2-byte indices, 12 bytes; the vertex buffer holds four corners of
	// five floats, 80 bytes. Index is type 0 and Vertex type 1, and the final 1 marks the vertex
	// buffer as dynamic, since each quad rewrites it.
	EXPECT_EQ(renderer->calls, (std::vector<std::string>{"OpenBackend", "CreateBuffer 12 0 0", "CreateBuffer 80 1 1"}));
	EXPECT_TRUE(renderer->IsOpen());
	const vx::fRect viewport = renderer->GetViewportRectangle();
	EXPECT_EQ(viewport.sx, 0.f);
	EXPECT_EQ(viewport.ex, 640.f);
	EXPECT_EQ(viewport.ey, 480.f);
	EXPECT_EQ(renderer->GetCapabilityFlags(), 2) << "bit 0 from capability 2; bit 1 kept: 3 is not answered";
	// Capability 4 answers 16, which replaces the default of 4.
	EXPECT_EQ(renderer->GetMaxAnisotropy(), 16);
	EXPECT_EQ(log.Take(), std::vector<std::string>{"debug|GPU renderer Fake ready on fake device by fake vendor"});

	renderer->calls.clear();
	int closed = 0;
	Counter close_counter{&closed};
	renderer->close_signal.Connect(&close_counter, &Counter::On);
	renderer->Close();
	// A second Close does nothing, so the signal is counted once. The quad buffers are freed
	// before the back end closes, while it can still release them.
	renderer->Close();
	EXPECT_EQ(closed, 1);
	EXPECT_FALSE(renderer->IsOpen());
	EXPECT_EQ(renderer->calls, (std::vector<std::string>{"FreeBuffer", "FreeBuffer", "CloseBackend"}));
}

TEST_F(RendererTest, AFailedBackEndLeavesTheRendererClosed) {
	vx::shared_ptr<FakeRenderer> renderer(new FakeRenderer);
	renderer->backend_opens = false;
	EXPECT_FALSE(renderer->Open(64, 64));
	EXPECT_FALSE(renderer->IsOpen());
	EXPECT_EQ(renderer->calls, std::vector<std::string>{"OpenBackend"});
	// After a failed opening there is nothing to undo: no quad buffers were created and Close does
	// not reach the back end, so the single OpenBackend call stays the only one.
	renderer->Close();
	EXPECT_EQ(renderer->calls.size(), 1u);
}

TEST_F(RendererTest, BufferShortcutsReturnTheBufferWhateverCreationAnswered) {
	vx::shared_ptr<FakeRenderer> renderer(new FakeRenderer);
	renderer->creates_buffers = false;
	vx::shared_ptr<Buffer> a(renderer->NewBuffer(Buffer::Vertex));
	vx::shared_ptr<Buffer> b(renderer->NewBuffer("abcd", 4, Buffer::Index, Buffer::Dynamic));
	vx::BinaryBlob blob;
	blob.Write("xyz", 3);
	vx::shared_ptr<Buffer> c(renderer->NewBuffer(blob, Buffer::Vertex));
	EXPECT_TRUE(a && b && c);
	// CreateBuffer passes the back end's refusal on to its caller, whereas the NewBuffer shortcuts
	// above drop it and still return a buffer object.
	EXPECT_FALSE(renderer->CreateBuffer(c, blob, Buffer::Index));
	EXPECT_EQ(renderer->calls, (std::vector<std::string>{"CreateBuffer 0 1 0", "CreateBuffer 4 0 1",
	                                                     "CreateBuffer 3 1 0", "CreateBuffer 3 0 0"}));
}

TEST_F(RendererTest, ClosingEmptiesBothCaches) {
	vx::shared_ptr<FakeRenderer> renderer(new FakeRenderer);
	ASSERT_TRUE(renderer->Open(8, 8));
	bool existed;
	// The outside reference makes this texture outlive the cache. A count of 1 after Close shows
	// that the cache has dropped its own reference.
	vx::shared_ptr<vx::gpu::Resource> held(renderer->GetTextureCache().GetOrCreate(
	    "held", existed, [](const vx::string &n) { return new vx::gpu::Texture(n); }));
	// Nobody else holds this shader, so emptying the cache is its last release.
	renderer->GetShaderCache().GetOrCreate("s", existed, [](const vx::string &n) { return new vx::gpu::Shader(n); });
	renderer->calls.clear();
	renderer->Close();
	EXPECT_EQ(renderer->GetTextureCache().GetCount(), 0u);
	EXPECT_EQ(renderer->GetShaderCache().GetCount(), 0u);
	EXPECT_EQ(held->get_refcount(), 1);
	// The shader is freed between the quad buffers and the closing of the back end; the held
	// texture is absent because it is still alive.
	EXPECT_EQ(renderer->calls, (std::vector<std::string>{"FreeBuffer", "FreeBuffer", "FreeShader", "CloseBackend"}));
}

TEST_F(RendererTest, LastReleasesAreRoutedToTheRenderingWorker) {
	vx::task_system tasks;
	// The task system has to be in place before the releases below, which queue their work on it.
	vx::SetTaskSystem(&tasks);
	tasks.CreateWorkers(3);
	auto *renderer = new FakeRenderer;
	renderer->add_ref();
	renderer->SetWorkerAffinity(2);
	uint32_t rendering_thread = 0;
	// Notes the thread id of worker 2, the one set as the renderer's affinity, to compare with the
	// recorded freeing threads.
	vx::test::RunOnTaskWorker(tasks, 2, [&] { rendering_thread = vx::CurrentThreadId(); });

	auto *texture = new vx::gpu::Texture("wall.png");
	texture->add_ref();
	texture->SetReady();
	auto *shader = new vx::gpu::Shader("lit.isl");
	shader->add_ref();
	auto *target = new vx::gpu::RenderTarget;
	target->add_ref();
	vx::shared_ptr<Buffer> buffer(renderer->NewBuffer());
	// Drops the lines logged during setup, because the number of lines is checked exactly below.
	log.Take();

	// The rendering worker is held busy so that the texture outlives its first step here.
	std::promise<void> release_worker;
	std::shared_future<void> worker_released = release_worker.get_future().share();
	struct Hold : vx::stored_call_rval<void> {
		std::shared_future<void> until;
		// Blocks the worker until the test sets the promise, then completes the call's own future
		// as the task system expects of a finished call.
		void Run() override {
			until.wait();
			vx::detail::complete_with(future, [] {});
		}
	};
	auto *hold = new Hold;
	hold->until = worker_released;
	// Queued before the texture is released, so the freeing step for worker 2 has to wait behind
	// it.
	tasks.queue_call(hold, 2, 0);
	// The address is taken while the test still owns the texture, as the pointer is not usable
	// once the worker has freed it.
	const std::string texture_address = Address(texture);
	texture->remove_ref();
	// Reading the texture after its last release works only because the worker is still blocked.
	// Once the promise is set it may be deleted at any moment, so nothing below touches it.
	EXPECT_FALSE(texture->IsReady()) << "not ready from the first step on";
	release_worker.set_value();
	shader->remove_ref();
	target->remove_ref();
	buffer.reset();
	// Waiting here ends the worker's use of the log and the call lists before this thread reads
	// them.
	tasks.WaitAllTasks();

	const std::vector<std::string> lines = log.Take();
	const std::vector<std::string> expected_first = {
	    "debug|Texture::delete_shared(wall.png) (" + texture_address + ")",
	};
	ASSERT_FALSE(lines.empty());
	// With the worker blocked, the texture's first step is the only one that can have logged, so
	// its line is certain to come first. Later lines depend on thread timing and are searched for
	// by content.
	EXPECT_EQ(lines[0], expected_first[0]);
	auto has = [&lines](const std::string &text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
	EXPECT_TRUE(has("debug|FreeAndDeleteTexture(wall.png) (" + texture_address + ")"));
	EXPECT_EQ(std::count_if(
	              lines.begin(), lines.end(),
	              [](const std::string &l) { return l.find("Shader::delete_shared(lit.isl)") != std::string::npos; }),
	          1);
	EXPECT_EQ(
	    std::count_if(lines.begin(), lines.end(),
	                  [](const std::string &l) { return l.find("FreeAndDeleteShader(lit.isl)") != std::string::npos; }),
	    1);
	EXPECT_EQ(std::count_if(
	              lines.begin(), lines.end(),
	              [](const std::string &l) { return l.find("RenderTarget::delete_shared(#") != std::string::npos; }),
	          1);
	EXPECT_EQ(
	    std::count_if(lines.begin(), lines.end(),
	                  [](const std::string &l) { return l.find("FreeAndDeleteRenderTarget(#") != std::string::npos; }),
	    1);
	// Texture, shader and render target each log two lines, one for the first step and one for the
	// freeing, which makes six.
	EXPECT_EQ(lines.size(), 6u) << "a buffer's release logs nothing";

	// Sorting makes the comparison independent of the order in which the resources were freed.
	std::sort(renderer->calls.begin(), renderer->calls.end());
	EXPECT_EQ(renderer->calls,
	          (std::vector<std::string>{"FreeBuffer", "FreeRenderTarget", "FreeShader", "FreeTexture wall.png"}));
	for (uint32_t thread : renderer->freed_on)
		EXPECT_EQ(thread, rendering_thread);

	// The renderer's own last release closes and deletes it there too.
	renderer->remove_ref();
	// The renderer is closed and deleted on its worker, so the workers and the task system must
	// stay until that has run.
	tasks.WaitAllTasks();
	EXPECT_EQ(vx::GetRenderer(), nullptr);
	tasks.DeleteWorkers();
	vx::SetTaskSystem(nullptr);
}

TEST_F(RendererTest, WithoutARendererLastReleasesDeleteAtOnce) {
	// LeakSanitizer checks that each record is freed.
	auto *texture = new vx::gpu::Texture("orphan");
	texture->add_ref();
	// With no renderer there is no back-end object to free and no worker to use, so the release
	// deletes the record right here.
	texture->remove_ref();
	vx::shared_ptr<vx::gpu::Shader> shader(new vx::gpu::Shader("orphan"));
	shader.reset();
	vx::shared_ptr<vx::gpu::RenderTarget> target(new vx::gpu::RenderTarget);
	target.reset();
	vx::shared_ptr<Buffer> buffer(new Buffer);
	buffer.reset();
	// Only the first steps log: nothing is queued.
	const std::vector<std::string> lines = log.Take();
	// Texture, shader and render target log one line each and the buffer none, in the order of
	// their release.
	ASSERT_EQ(lines.size(), 3u);
	// Finding the text at position 0 makes this a prefix test, which leaves out the address that
	// changes from run to run.
	EXPECT_EQ(lines[0].rfind("debug|Texture::delete_shared(orphan) (#", 0), 0u);
	EXPECT_EQ(lines[1].rfind("debug|Shader::delete_shared(orphan) (#", 0), 0u);
	EXPECT_EQ(lines[2].rfind("debug|RenderTarget::delete_shared(#", 0), 0u);
}

// Sizes are bytes, indexed by the enumerator's number: format 3 takes 16 bytes per texel and
// format 6, R8, takes 1. The final zeros show that a number without a real format or value type
// gives 0.
TEST(TexelSizes, FollowTheFormatTable) {
	const uint32_t expected[] = {4, 4, 8, 16, 4, 4, 1, 2, 0, 0};
	for (uint32_t format = 0; format < 10; ++format)
		EXPECT_EQ(vx::gpu::GetTexelSize(format), expected[format]) << format;
	const uint32_t value_sizes[] = {1, 1, 2, 2, 4, 4, 4, 4, 0};
	for (uint32_t type = 0; type < 9; ++type)
		EXPECT_EQ(vx::gpu::GetValueTypeSize(type), value_sizes[type]) << type;
}

} // namespace

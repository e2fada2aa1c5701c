/*
 * Drives the renderer's buffer calls and then asks GL itself what came of them. All tests but the
 * last two run on a fixture with an open renderer: they create, refill, map, update or free
 * buffers, then compare the renderer's record (name, target, usage, size) with the size, usage and
 * bytes read back from GL. A refused creation must leave the record without a GL name. The last
 * two tests look at the release of the last reference: with a renderer the GL buffer is freed on
 * the rendering worker, without one the record simply goes.
 */
#include "engine/foundation/binary_blob.h"
#include "engine/renderer/gl/gl_buffer.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/task_system/task_system.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using vx::gpu::Buffer;
using vx::test::OpenRenderer;
using Bytes = std::vector<unsigned char>;

// The cast is unchecked, so it holds only for records that really are of the GL type, as those
// made by the renderer under test are.
vx::egl::Buffer *Gl(Buffer *buffer) { return static_cast<vx::egl::Buffer *>(buffer); }

// What GL holds for the buffer, read through its own binding.
struct GlState {
	// A query that GL refuses leaves its output alone, so -1 remains and no expected size or usage
	// can match it by accident.
	GLint size = -1, usage = -1;
	Bytes bytes;
};

// Reads through the copy-read target, so the array and index bindings that the renderer's own
// calls work with stay as they were. The buffer needs a GL name and must not be mapped, or GL
// refuses the queries. An empty buffer skips the read and gives empty bytes.
GlState Read(Buffer *buffer) {
	vx::egl::Buffer *b = Gl(buffer);
	GlState state;
	glBindBuffer(GL_COPY_READ_BUFFER, b->gl_name);
	glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &state.size);
	glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_USAGE, &state.usage);
	if (state.size > 0) {
		state.bytes.resize(size_t(state.size));
		glGetBufferSubData(GL_COPY_READ_BUFFER, 0, state.size, state.bytes.data());
	}
	glBindBuffer(GL_COPY_READ_BUFFER, 0);
	return state;
}

TEST_F(OpenRenderer, CreateBufferMapsTypeAndUsageAndHoldsTheBytes) {
	const Bytes data = {9, 8, 7, 6, 5, 4, 3, 2};
	struct Case {
		Buffer::Type type;
		Buffer::Usage usage;
		GLenum target, gl_usage;
	};
	// All four pairs of kind and usage. The kind alone picks the target and the usage alone picks
	// the hint, with Dynamic mapping to the stream hint rather than to GL_DYNAMIC_DRAW.
	for (const Case &c : {Case{Buffer::Index, Buffer::Static, GL_ELEMENT_ARRAY_BUFFER, GL_STATIC_DRAW},
	                      Case{Buffer::Index, Buffer::Dynamic, GL_ELEMENT_ARRAY_BUFFER, GL_STREAM_DRAW},
	                      Case{Buffer::Vertex, Buffer::Static, GL_ARRAY_BUFFER, GL_STATIC_DRAW},
	                      Case{Buffer::Vertex, Buffer::Dynamic, GL_ARRAY_BUFFER, GL_STREAM_DRAW}}) {
		vx::shared_ptr<Buffer> buffer(renderer->NewBuffer());
		// NewBuffer without arguments makes only the record; the GL name comes with CreateBuffer.
		EXPECT_EQ(Gl(buffer)->gl_name, 0u);
		ASSERT_TRUE(renderer->CreateBuffer(buffer, data.data(), data.size(), c.type, c.usage));
		EXPECT_EQ(Gl(buffer)->gl_target, c.target);
		EXPECT_EQ(Gl(buffer)->gl_usage, c.gl_usage);
		EXPECT_EQ(renderer->GetBufferSize(buffer), data.size());
		const GlState state = Read(buffer);
		EXPECT_EQ(state.size, GLint(data.size()));
		EXPECT_EQ(GLenum(state.usage), c.gl_usage);
		EXPECT_EQ(state.bytes, data);
	}
}

TEST_F(OpenRenderer, BuffersWithoutDataHaveTheirSizeOrNone) {
	vx::shared_ptr<Buffer> sized(renderer->NewBuffer(nullptr, 1024, Buffer::Vertex, Buffer::Dynamic));
	EXPECT_EQ(renderer->GetBufferSize(sized), 1024u);
	EXPECT_EQ(Read(sized).size, 1024);

	// Given only a kind, NewBuffer does make a GL buffer: it has a name and a target, zero bytes
	// and the static hint.
	vx::shared_ptr<Buffer> empty(renderer->NewBuffer(Buffer::Vertex));
	EXPECT_NE(Gl(empty)->gl_name, 0u);
	EXPECT_EQ(renderer->GetBufferSize(empty), 0u);
	EXPECT_EQ(Gl(empty)->gl_target, GLenum(GL_ARRAY_BUFFER));
	EXPECT_EQ(Gl(empty)->gl_usage, GLenum(GL_STATIC_DRAW));

	vx::BinaryBlob blob;
	const uint16_t indices[3] = {0, 1, 2};
	ASSERT_TRUE(blob.Write(indices, sizeof(indices)));
	vx::shared_ptr<Buffer> from_blob(renderer->NewBuffer(blob, Buffer::Index));
	EXPECT_EQ(renderer->GetBufferSize(from_blob), sizeof(indices)) << "the bytes written, not the capacity";
	// The 16-bit values 0, 1, 2 as little-endian bytes, low byte first.
	EXPECT_EQ(Read(from_blob).bytes, (Bytes{0, 0, 1, 0, 2, 0}));
	// The same record filled again with another kind moves from the index target to the vertex
	// target.
	ASSERT_TRUE(renderer->CreateBuffer(from_blob, blob, Buffer::Vertex));
	EXPECT_EQ(Gl(from_blob)->gl_target, GLenum(GL_ARRAY_BUFFER));
}

TEST_F(OpenRenderer, CreatingAgainReplacesTheStorage) {
	const Bytes first = {1, 2, 3, 4}, second = {5, 6};
	vx::shared_ptr<Buffer> buffer(renderer->NewBuffer(first.data(), first.size(), Buffer::Vertex));
	const GLuint old_name = Gl(buffer)->gl_name;
	ASSERT_TRUE(renderer->CreateBuffer(buffer, second.data(), second.size(), Buffer::Vertex, Buffer::Static));
	// GL may hand the old name out again at once, so a living old name counts as a leak only if
	// the record now holds a different one.
	EXPECT_FALSE(glIsBuffer(old_name) && old_name != Gl(buffer)->gl_name) << "the first GL buffer is deleted";
	EXPECT_EQ(Read(buffer).bytes, second);
}

TEST_F(OpenRenderer, CreatingAgainAndAgainHoldsOnlyTheLastBytes) {
	// One buffer made again as a stream is, with sizes up and down, the usage and the kind
	// changing, a map in between and the buffer bound as the index source: each time GL holds
	// exactly the last bytes, and one GL buffer at most stays alive.
	struct Step {
		size_t size;
		Buffer::Type type;
		Buffer::Usage usage;
		// The first flag leaves the buffer mapped when it is made again; the second binds it as
		// the index source afterwards, so the next step makes a buffer again that is still bound.
		bool map_first, bind_as_indices;
	};
	const Step steps[] = {
	    {64, Buffer::Vertex, Buffer::Dynamic, false, false},   {64, Buffer::Vertex, Buffer::Dynamic, false, false},
	    {4096, Buffer::Vertex, Buffer::Dynamic, false, false}, {8, Buffer::Vertex, Buffer::Static, true, false},
	    {0, Buffer::Vertex, Buffer::Dynamic, false, false},    {12, Buffer::Index, Buffer::Dynamic, false, true},
	    {6, Buffer::Index, Buffer::Dynamic, false, true},      {6, Buffer::Index, Buffer::Static, true, false},
	    {30, Buffer::Vertex, Buffer::Dynamic, false, false},
	};
	vx::shared_ptr<Buffer> buffer(renderer->NewBuffer());
	std::vector<GLuint> names;
	for (size_t i = 0; i < std::size(steps); ++i) {
		const Step &s = steps[i];
		Bytes data(s.size);
		// The pattern depends on the step as well as the byte, so leftovers show: byte 0 is 0 in
		// step 0 and 13 in step 1, although both steps have 64 bytes. The cast wraps values above
		// 255.
		for (size_t k = 0; k < data.size(); ++k)
			data[k] = static_cast<unsigned char>(k * 7 + i * 13);
		// No unmap follows: CreateBuffer meets a mapped buffer, and the query further down must
		// still find the new storage unmapped.
		if (s.map_first)
			ASSERT_NE(renderer->MapBuffer(buffer), nullptr) << "step " << i;
		ASSERT_TRUE(renderer->CreateBuffer(buffer, data.data(), data.size(), s.type, s.usage)) << "step " << i;
		if (s.bind_as_indices)
			renderer->SetIndexSource(buffer);
		const GlState held = Read(buffer);
		EXPECT_EQ(held.size, GLint(s.size)) << "step " << i;
		EXPECT_EQ(held.usage, GLint(s.usage == Buffer::Static ? GL_STATIC_DRAW : GL_STREAM_DRAW)) << "step " << i;
		EXPECT_EQ(held.bytes, data) << "step " << i;
		EXPECT_EQ(renderer->GetBufferSize(buffer), s.size) << "step " << i;
		EXPECT_EQ(Gl(buffer)->gl_target, GLenum(s.type == Buffer::Index ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER));
		// Starts as mapped, so a query that fails cannot pass for an unmapped buffer.
		GLint mapped = 1;
		glBindBuffer(GL_COPY_READ_BUFFER, Gl(buffer)->gl_name);
		glGetBufferParameteriv(GL_COPY_READ_BUFFER, GL_BUFFER_MAPPED, &mapped);
		glBindBuffer(GL_COPY_READ_BUFFER, 0);
		EXPECT_EQ(mapped, GL_FALSE) << "step " << i;
		names.push_back(Gl(buffer)->gl_name);
		// Goes over the names of all steps so far: each is either the current one or no longer a
		// GL buffer, so at most one stays alive.
		for (GLuint name : names)
			EXPECT_TRUE(name == Gl(buffer)->gl_name || !glIsBuffer(name)) << "step " << i << ": an old buffer lives";
	}
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenRenderer, FreeingKeepsTargetAndUsageForTheNextCreation) {
	vx::shared_ptr<Buffer> never(renderer->NewBuffer());
	// Freeing a record that has no GL buffer, even twice, is allowed and changes nothing.
	renderer->FreeBuffer(never);
	renderer->FreeBuffer(never);
	EXPECT_EQ(renderer->GetBufferSize(never), 0u);

	const Bytes data = {1, 2, 3, 4};
	vx::shared_ptr<Buffer> buffer(renderer->NewBuffer(data.data(), data.size(), Buffer::Index, Buffer::Dynamic));
	const GLuint name = Gl(buffer)->gl_name;
	renderer->FreeBuffer(buffer);
	EXPECT_FALSE(glIsBuffer(name));
	// Name and size go back to zero, while target and usage stay in the record for a later
	// CreateBuffer to fall back on.
	EXPECT_EQ(Gl(buffer)->gl_name, 0u);
	EXPECT_EQ(renderer->GetBufferSize(buffer), 0u);
	EXPECT_EQ(Gl(buffer)->gl_target, GLenum(GL_ELEMENT_ARRAY_BUFFER));
	// Out-of-range values reuse what the buffer remembers.
	ASSERT_TRUE(renderer->CreateBuffer(buffer, data.data(), data.size(), Buffer::Type(9), Buffer::Usage(9)));
	EXPECT_EQ(Gl(buffer)->gl_target, GLenum(GL_ELEMENT_ARRAY_BUFFER));
	// The stream hint comes from the Dynamic usage given before the buffer was freed, as 9 names
	// no usage.
	EXPECT_EQ(Gl(buffer)->gl_usage, GLenum(GL_STREAM_DRAW));
	EXPECT_EQ(Read(buffer).bytes, data);
}

TEST_F(OpenRenderer, BadValuesWithNothingRememberedMakeNoBuffer) {
	vx::test::RecordedLog log;
	const Bytes data = {1, 2};
	struct Case {
		int type, usage;
		size_t size;
	};
	// Each case uses a new record, so a type or usage of 2 or 255 finds no earlier value to fall
	// back on. The last case fails by its size alone.
	for (const Case &c : {Case{2, 0, 2}, Case{0, 2, 2}, Case{255, 255, 2}, Case{1, 0, SIZE_MAX}}) {
		vx::shared_ptr<Buffer> buffer(renderer->NewBuffer());
		// The data holds two bytes, so the huge size goes with a null pointer and nothing can be
		// read past the array.
		EXPECT_FALSE(renderer->CreateBuffer(buffer, c.size == 2 ? data.data() : nullptr, c.size, Buffer::Type(c.type),
		                                    Buffer::Usage(c.usage)));
		EXPECT_EQ(Gl(buffer)->gl_name, 0u);
		EXPECT_EQ(renderer->GetBufferSize(buffer), 0u);
		// A refused creation leaves a record that can be neither mapped nor updated, even for a
		// single byte.
		EXPECT_EQ(renderer->MapBuffer(buffer), nullptr);
		EXPECT_FALSE(renderer->UpdateBuffer(buffer, data.data(), 0, 1));
	}
	// One line for each refused creation; the failed map and update calls add none.
	EXPECT_EQ(log.Take().size(), 4u);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenRenderer, StorageGLRefusesIsNoBuffer) {
	vx::test::RecordedLog log;
	vx::shared_ptr<Buffer> buffer(renderer->NewBuffer());
	// Beyond what the driver allocates: GL answers out of memory.
	EXPECT_FALSE(renderer->CreateBuffer(buffer, nullptr, size_t(1) << 46, Buffer::Vertex, Buffer::Static));
	// The request was for 2^46 bytes, or 64 TiB. The name made for the attempt must be gone again
	// and the size must read 0, not what was asked for.
	EXPECT_EQ(Gl(buffer)->gl_name, 0u);
	EXPECT_EQ(renderer->GetBufferSize(buffer), 0u);
	EXPECT_EQ(log.Take(), std::vector<std::string>{"error|Failed to create buffer"});
}

TEST_F(OpenRenderer, MappingRespecifiesAndWritesThroughThePointer) {
	const Bytes data = {1, 2, 3, 4, 5, 6};
	vx::shared_ptr<Buffer> buffer(renderer->NewBuffer(data.data(), data.size(), Buffer::Vertex, Buffer::Dynamic));
	void *view = renderer->MapBuffer(buffer);
	ASSERT_NE(view, nullptr);
	// Every byte is written, since the old contents do not outlive the mapping; a partial write
	// would leave the rest undefined.
	std::memset(view, 0xAB, data.size());
	// Another buffer bound to the same target in between does not take the unmap.
	vx::shared_ptr<Buffer> other(renderer->NewBuffer(data.data(), data.size(), Buffer::Vertex));
	renderer->UnmapBuffer(buffer);
	GLint mapped = 1;
	glBindBuffer(GL_ARRAY_BUFFER, Gl(buffer)->gl_name);
	glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_MAPPED, &mapped);
	EXPECT_EQ(mapped, GL_FALSE);
	// The bytes written through the pointer have reached this buffer, and the one created during
	// the mapping still has its own.
	EXPECT_EQ(Read(buffer).bytes, Bytes(data.size(), 0xAB));
	EXPECT_EQ(Read(other).bytes, data);

	// Mapping and unmapping without a write must keep the size. The bytes are not compared, as
	// they have no defined value now.
	ASSERT_NE(renderer->MapBuffer(buffer), nullptr);
	renderer->UnmapBuffer(buffer);
	EXPECT_EQ(renderer->GetBufferSize(buffer), data.size()) << "nothing written: same size, contents undefined";
}

TEST_F(OpenRenderer, UpdatesWriteInsideTheStorageOnly) {
	const Bytes data = {0, 0, 0, 0, 0, 0, 0, 0};
	vx::shared_ptr<Buffer> buffer(renderer->NewBuffer(data.data(), data.size(), Buffer::Vertex, Buffer::Dynamic));
	const unsigned char patch[3] = {7, 8, 9};
	struct Case {
		size_t offset, size;
		bool accepted;
	};
	// The storage is 8 bytes: 5+3 ends exactly at 8 and fits, 6+3 ends at 9 and does not. An empty
	// update passes even at offset 9, as it writes nothing. SIZE_MAX+2 and 2+SIZE_MAX both wrap
	// round to 1, so a check of the plain sum would accept them.
	for (const Case &c : {Case{5, 3, true}, Case{0, 0, true}, Case{6, 3, false}, Case{9, 0, true}, Case{9, 1, false},
	                      Case{SIZE_MAX, 2, false}, Case{2, SIZE_MAX, false}})
		EXPECT_EQ(renderer->UpdateBuffer(buffer, patch, c.offset, c.size), c.accepted) << c.offset << "+" << c.size;
	// Only the first case wrote anything: 7, 8, 9 at offset 5. A refused update must not write the
	// part that would have fitted.
	EXPECT_EQ(Read(buffer).bytes, (Bytes{0, 0, 0, 0, 0, 7, 8, 9}));
	// Null data is refused as soon as there are bytes to copy.
	EXPECT_FALSE(renderer->UpdateBuffer(buffer, nullptr, 0, 2));
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenRenderer, NullBuffersAreRefusedQuietly) {
	EXPECT_FALSE(renderer->CreateBuffer(nullptr, nullptr, 4, Buffer::Vertex, Buffer::Static));
	EXPECT_EQ(renderer->GetBufferSize(nullptr), 0u);
	EXPECT_EQ(renderer->MapBuffer(nullptr), nullptr);
	// The unmap and the free return nothing, so the test is only that they come back from a null
	// buffer.
	renderer->UnmapBuffer(nullptr);
	EXPECT_FALSE(renderer->UpdateBuffer(nullptr, "x", 0, 1));
	renderer->FreeBuffer(nullptr);
}

// A renderer whose buffer release records the thread it ran on.
class RecordingRenderer : public vx::egl::Renderer {
public:
	// Overrides the renderer's virtual call, so the release of a buffer's last reference passes
	// through here before the base class does the GL work.
	void FreeBuffer(Buffer *buffer) override {
		// Looked at before the base call, which clears the name. A record without a GL buffer
		// leaves the recorded thread alone.
		if (Gl(buffer)->gl_name)
			freed_on.store(vx::CurrentThreadId());
		vx::egl::Renderer::FreeBuffer(buffer);
	}
	// Written on the worker and read on the test's thread, hence atomic; 0 until a buffer with a
	// GL name is freed.
	std::atomic<uint32_t> freed_on{0};
};

// Opens the renderer and makes the buffer on worker 1, drops the last reference on the test's
// thread, then checks that the GL buffer was freed on the worker and not here.
TEST(GlBufferRelease, TheLastReleaseFreesOnTheRenderingWorker) {
	vx::test::RegisterTypesOnce();
	vx::task_system tasks;
	vx::SetTaskSystem(&tasks);
	tasks.CreateWorkers(2);
	auto run_on_worker = [&](auto function) { vx::test::RunOnTaskWorker(tasks, 1, function); };
	RecordingRenderer *renderer = nullptr;
	uint32_t worker_thread = 0;
	GLuint name = 0;
	vx::shared_ptr<Buffer> buffer;
	run_on_worker([&] {
		renderer = new RecordingRenderer;
		// A reference held by hand, as the pointer is a raw one. It keeps the renderer alive while
		// the counters are read and is given back by remove_ref at the end.
		renderer->add_ref();
		// Set before Open, so the renderer is tied to the worker that holds its GL context before
		// any buffer exists.
		renderer->SetWorkerAffinity(1);
		ASSERT_TRUE(renderer->Open(16, 16, 32, vx::Window::Hidden));
		worker_thread = vx::CurrentThreadId();
		const unsigned char data[4] = {1, 2, 3, 4};
		buffer = renderer->NewBuffer(data, sizeof(data), Buffer::Vertex);
		name = Gl(buffer)->gl_name;
	});
	// An ASSERT inside the function above leaves only that function, so a failed Open is caught
	// here by the name that stayed 0.
	ASSERT_NE(name, 0u);
	buffer.reset(); // on this thread: the GL work goes to the worker
	// The free is queued, not done, when reset returns; without this wait the recorded thread
	// could still be 0.
	tasks.WaitAllTasks();
	EXPECT_EQ(renderer->freed_on.load(), worker_thread);
	bool still_there = true;
	// GL can only be asked where its context is current, which is on the worker. The flag starts
	// as true, so a call that did not run would fail the test.
	run_on_worker([&] { still_there = glIsBuffer(name); });
	EXPECT_FALSE(still_there);
	// The renderer's own last release closes and deletes it on its worker.
	renderer->remove_ref();
	// The renderer's deletion is a task as well, so it must finish before the process is asked
	// whether a renderer remains.
	tasks.WaitAllTasks();
	EXPECT_EQ(vx::GetRenderer(), nullptr);
	// The workers end while the task system is still registered; only then is it withdrawn, before
	// the local object goes out of scope.
	tasks.DeleteWorkers();
	vx::SetTaskSystem(nullptr);
}

TEST(GlBufferRelease, WithoutARendererTheRecordGoesAtOnce) {
	// No GL call is possible or needed: LeakSanitizer checks that the record was freed.
	vx::shared_ptr<Buffer> buffer(new vx::egl::Buffer);
	buffer.reset();
	EXPECT_EQ(vx::GetRenderer(), nullptr);
}

} // namespace

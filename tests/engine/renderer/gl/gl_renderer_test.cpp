/*
 * Opens real renderers on hidden windows and compares what they report with what GL and SDL say,
 * through opening and closing, work on the shared worker context, output windows, debug messages
 * and frame signals. Tests on the fixture start from an open 64 x 48 renderer; the others open
 * their own to choose the size, the debug mode or the moment of closing. GL calls made directly in
 * a test go to whichever context is current on that thread, so the order of binding, closing and
 * destroying matters throughout. Work for the worker is queued as a call object, and promises tell
 * the test when it has run.
 */
#include "engine/renderer/gl/debug_output.h"
#include "engine/renderer/gl/gl_context.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_window.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/gl/open_renderer.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <future>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using vx::egl::WorkerThread;
using vx::test::OpenRenderer;

// Copied into a std::string so that comparisons go by content, also against a plain C string.
std::string Text(const vx::string &s) { return s.text(); }

// Compares only the start of a line, because the rest of a driver's message differs between
// drivers.
bool HasLine(const std::vector<std::string> &lines, const std::string &start) {
	for (const std::string &line : lines)
		if (line.rfind(start, 0) == 0)
			return true;
	return false;
}

// Runs a function on the EGL worker and waits for it.
template <class F> void RunOnWorker(vx::egl::Renderer &renderer, F function) {
	// The call holds only a pointer to this promise, and callers pass functions that capture their
	// locals by reference, so this function must not return before the worker has run the call.
	// The worker has to be running: a call dropped at a stop would never set the promise, and the
	// wait would not end.
	std::promise<void> done;
	struct Call : vx::stored_call_rval<void> {
		F function;
		std::promise<void> *done;
		Call(F f, std::promise<void> *d) : function(std::move(f)), done(d) {}
		void Run() override {
			// The promise is set after the function has returned, so whatever the function wrote
			// is visible to the waiting thread.
			function();
			done->set_value();
		}
	};
	renderer.QueueOnWorker(new Call(std::move(function), &done));
	done.get_future().wait();
}

TEST_F(OpenRenderer, OpensACoreContextOnAHiddenWindow) {
	EXPECT_TRUE(renderer->IsOpen());
	// epoxy gives the version as ten times the major number plus the minor, so 33 is OpenGL 3.3.
	EXPECT_GE(epoxy_gl_version(), 33);
	GLint profile = 0;
	glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
	EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0);
	EXPECT_EQ(Text(renderer->GetHardwareInfo().name), reinterpret_cast<const char *>(glGetString(GL_RENDERER)));
	EXPECT_EQ(Text(renderer->GetHardwareInfo().vendor), reinterpret_cast<const char *>(glGetString(GL_VENDOR)));
	EXPECT_STREQ(renderer->GetName(), "EGL");
	EXPECT_STREQ(renderer->GetDescription(), "OpenGL 3.0/ES renderer");
	EXPECT_STREQ(renderer->GetVersion(), "1.0");

	EXPECT_EQ(renderer->GetWorkerState(), WorkerThread::Running);
	ASSERT_EQ(renderer->GetOutputWindowCount(), 1u);
	vx::gpu::Window *window = renderer->GetDefaultOutputWindow();
	ASSERT_NE(window, nullptr);
	EXPECT_EQ(renderer->GetCurrentOutputWindow(), window);
	EXPECT_TRUE(window->IsOpen());
	EXPECT_EQ(window->GetSize(), vx::iVector2(64, 48));
	EXPECT_EQ(window->GetOutputSize(), vx::iVector2(64, 48));
	// The window's handle is the SDL window itself, so the pointers can be compared directly.
	EXPECT_EQ(SDL_GL_GetCurrentWindow(), window->GetHandle());

	const vx::fRect viewport = renderer->GetViewportRectangle();
	EXPECT_EQ(viewport.ex, 64.f);
	EXPECT_EQ(viewport.ey, 48.f);
	GLint vertex_array = 0, front_face = 0, pack = 0, unpack = 0;
	glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertex_array);
	glGetIntegerv(GL_FRONT_FACE, &front_face);
	glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
	glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
	// A core context cannot draw while vertex array 0 is bound, so the renderer keeps one of its
	// own bound from the opening on.
	EXPECT_NE(vertex_array, 0);
	EXPECT_EQ(GLuint(vertex_array), renderer->GetVertexArray());
	EXPECT_EQ(front_face, GL_CCW);
	// GL starts with an alignment of 4, which pads rows: five pixels of three bytes would take 16
	// bytes instead of 15. With 1, rows follow one another without gaps in both directions.
	EXPECT_EQ(pack, 1);
	EXPECT_EQ(unpack, 1);
}

TEST_F(OpenRenderer, ClearsAndReadsBackRealPixels) {
	glClearColor(1.f, 0.5f, 0.f, 1.f);
	glClear(GL_COLOR_BUFFER_BIT);
	unsigned char pixel[4] = {};
	// Read straight from GL with red first, unlike the renderer's render target reads, which put
	// blue first.
	glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
	EXPECT_EQ(pixel[0], 255);
	// Half of 255 is 127.5, which may be stored as 127 or 128.
	EXPECT_NEAR(pixel[1], 128, 1);
	EXPECT_EQ(pixel[2], 0);
	EXPECT_EQ(pixel[3], 255);
	// Shown only after the read, because a swap leaves the contents of the back buffer undefined.
	renderer->ShowFrame();
}

TEST_F(OpenRenderer, TheWorkerSharesObjectsWithTheMainContext) {
	GLuint name = 0;
	std::string thread_name;
	const unsigned char bytes[4] = {1, 2, 3, 4};
	RunOnWorker(*renderer, [&] {
		// Linux limits a thread name to 16 bytes with its terminator, so this buffer holds any
		// name.
		char text[16] = {};
		pthread_getname_np(pthread_self(), text, sizeof(text));
		thread_name = text;
		glGenBuffers(1, &name);
		glBindBuffer(GL_ARRAY_BUFFER, name);
		glBufferData(GL_ARRAY_BUFFER, sizeof(bytes), bytes, GL_STATIC_DRAW);
		// Waits until the upload is complete, so that the main context finds the data when it
		// binds the buffer.
		glFinish();
	});
	EXPECT_EQ(thread_name, "EGL worker");
	ASSERT_NE(name, 0u);
	unsigned char read[4] = {};
	// Binding the buffer here is also what makes this context take up contents changed in the
	// other one.
	glBindBuffer(GL_ARRAY_BUFFER, name);
	glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(read), read);
	EXPECT_EQ(std::vector<unsigned char>(read, read + 4), std::vector<unsigned char>(bytes, bytes + 4));
	glDeleteBuffers(1, &name);
}

TEST_F(OpenRenderer, CallsStillQueuedAtStopAreDroppedUnrun) {
	// Two signals hand control back and forth: started tells the test that the worker is inside
	// the first call, and release lets that call end.
	std::promise<void> started, release;
	std::shared_future<void> released = release.get_future().share();
	int ran_after = 0;
	struct Blocking : vx::stored_call_rval<void> {
		std::promise<void> *started;
		std::shared_future<void> released;
		void Run() override {
			started->set_value();
			released.wait();
		}
	};
	struct Counting : vx::stored_call_rval<void> {
		int *count;
		void Run() override { ++*count; }
	};
	auto *blocking = new Blocking;
	blocking->started = &started;
	blocking->released = released;
	auto *counting = new Counting;
	counting->count = &ran_after;
	// A reference of the test's own, taken before the call is queued, keeps the object alive after
	// the worker drops it, so that its count can still be read. A final count of 1 is this
	// reference.
	vx::shared_ptr<vx::stored_call> watch(counting);
	renderer->QueueOnWorker(blocking);
	// Only once the first call is running is the second queued, so it is certain to wait behind
	// it.
	started.get_future().wait();
	renderer->QueueOnWorker(counting);
	// The stop is requested while the first call runs; releasing it then lets the worker end.
	std::thread stopper([&] { renderer->GetWorker().Stop(); });
	// Stop runs on a thread of its own because this one still has to release the blocked call. The
	// state leaves Running when the stop is requested; releasing before that could let the worker
	// take the second call.
	while (renderer->GetWorkerState() == WorkerThread::Running)
		std::this_thread::yield();
	release.set_value();
	stopper.join();
	EXPECT_EQ(ran_after, 0);
	EXPECT_EQ(watch->get_refcount(), 1) << "the worker let go of the dropped call";
	EXPECT_EQ(renderer->GetWorkerState(), WorkerThread::Stopped);
}

TEST(GlRenderer, ReopensAfterClosingAndKeepsTheFirstHardwareTexts) {
	vx::test::RegisterTypesOnce();
	vx::shared_ptr<vx::egl::Renderer> renderer(new vx::egl::Renderer);
	ASSERT_TRUE(renderer->Open(32, 32, 32, vx::Window::Hidden));
	// Opening an open renderer succeeds without doing it again: the window count stays at 1.
	EXPECT_TRUE(renderer->Open(32, 32, 32, vx::Window::Hidden)) << "already open";
	EXPECT_EQ(renderer->GetOutputWindowCount(), 1u);
	// Kept as a copy, since the renderer is closed and opened again before the comparison.
	const std::string name = Text(renderer->GetHardwareInfo().name);
	renderer->Close();
	EXPECT_FALSE(renderer->IsOpen());
	EXPECT_FALSE(renderer->HasContext());
	EXPECT_EQ(renderer->GetWorkerState(), WorkerThread::Stopped);
	EXPECT_EQ(renderer->GetOutputWindowCount(), 0u);
	EXPECT_EQ(renderer->GetDefaultOutputWindow(), nullptr);
	EXPECT_EQ(renderer->GetCurrentOutputWindow(), nullptr);
	renderer->Close(); // closed: nothing

	ASSERT_TRUE(renderer->Open(16, 16, 32, vx::Window::Hidden));
	EXPECT_EQ(Text(renderer->GetHardwareInfo().name), name);
	EXPECT_EQ(renderer->GetWorkerState(), WorkerThread::Running);
}

// A renderer that made its context current here trusts that until something may have changed this
// thread's binding. Each case changes it behind the renderer it returns, whose next BindContextHere
// must bind its context here again.
TEST(GlRenderer, BindingHereFollowsEveryChangeOfTheCurrentContext) {
	using vx::egl::Renderer;
	using Change = Renderer *(*)(vx::shared_ptr<Renderer> & first, vx::shared_ptr<Renderer> & other);
	// Each change receives both pointers and returns the renderer to be tested. other starts out
	// null and is filled only by the cases that need a second renderer.
	const struct {
		const char *name;
		Change change;
	} cases[] = {
	    {"another renderer opened here",
	     [](vx::shared_ptr<Renderer> &first, vx::shared_ptr<Renderer> &other) {
		     other = new Renderer;
		     EXPECT_TRUE(other->Open(16, 16, 32, vx::Window::Hidden));
		     return first.get();
	     }},
	    {"another renderer bound here",
	     [](vx::shared_ptr<Renderer> &first, vx::shared_ptr<Renderer> &other) {
		     other = new Renderer;
		     EXPECT_TRUE(other->Open(16, 16, 32, vx::Window::Hidden));
		     // Bound again and again, as a front's calls bind it, then the other one once.
		     first->BindContextHere();
		     first->BindContextHere();
		     // This takes the thread away from first, whose last two binds had found its own
		     // context current. Its next bind must notice that.
		     other->BindContextHere();
		     EXPECT_TRUE(other->IsContextBoundHere()) << "after the first renderer bound its own";
		     return first.get();
	     }},
	    {"no context current here any more",
	     [](vx::shared_ptr<Renderer> &first, vx::shared_ptr<Renderer> &) {
		     // Goes past the renderer, which is not told that its context was taken off this
		     // thread.
		     vx::egl::MakeCurrent(nullptr, nullptr);
		     return first.get();
	     }},
	    {"the window it was current on destroyed by the window layer",
	     [](vx::shared_ptr<Renderer> &first, vx::shared_ptr<Renderer> &) {
		     // A new output window takes the context; SDL lets go of it when the window goes.
		     auto *window =
		         static_cast<vx::egl::Window *>(first->NewOutputWindow(16, 16, 32, vx::Window::Hidden, nullptr));
		     EXPECT_EQ(SDL_GL_GetCurrentWindow(), window->GetHandle());
		     // Destroys the window through its record and not through FreeOutputWindow, so the
		     // renderer does not hear of it.
		     vx::DestroyWindow(window->GetRecord());
		     return first.get();
	     }},
	    {"closed on another thread, and another renderer opened there",
	     [](vx::shared_ptr<Renderer> &first, vx::shared_ptr<Renderer> &other) {
		     // The new context record may take the address of the one deleted, still current here.
		     std::thread([&] {
			     first->Close();
			     other = new Renderer;
			     EXPECT_TRUE(other->Open(16, 16, 32, vx::Window::Hidden));
			     // A context can be current on only one thread at a time, so it is released here
			     // before the test's thread binds it.
			     vx::egl::MakeCurrent(nullptr, nullptr);
		     }).join();
		     // first is closed by now, so the renderer opened on the other thread is the one to
		     // test.
		     return other.get();
	     }},
	};
	vx::test::RegisterTypesOnce();
	for (const auto &c : cases) {
		vx::shared_ptr<Renderer> first(new Renderer), other;
		ASSERT_TRUE(first->Open(32, 32, 32, vx::Window::Hidden)) << c.name;
		// Sets up the starting point of every case: the context is current here and the renderer
		// knows it.
		first->BindContextHere();
		ASSERT_TRUE(first->IsContextBoundHere()) << c.name;
		Renderer *subject = c.change(first, other);
		subject->BindContextHere();
		EXPECT_TRUE(subject->IsContextBoundHere()) << c.name;
		GLuint name = 0;
		// A real GL call backs up the renderer's own answer: name starts at 0 and changes only if
		// a context carries out the call.
		glGenBuffers(1, &name);
		EXPECT_NE(name, 0u) << c.name;
		glDeleteBuffers(1, &name);
		// Each is closed on this thread with its context current here.
		other.reset();
		// Releasing other can leave this thread without the context of first, so it is bound again
		// before first goes.
		first->BindContextHere();
		first.reset();
	}
}

TEST(GlRenderer, AWindowThatCannotBeMadeFailsTheOpeningAndLeavesNothing) {
	vx::test::RecordedLog log;
	vx::shared_ptr<vx::egl::Renderer> renderer(new vx::egl::Renderer);
	// A width no window can be made with. The failed opening must leave the same state as a closed
	// renderer: no windows and a stopped worker.
	EXPECT_FALSE(renderer->Open(100000, 16, 32, vx::Window::Hidden));
	EXPECT_FALSE(renderer->IsOpen());
	EXPECT_EQ(renderer->GetOutputWindowCount(), 0u);
	EXPECT_EQ(renderer->GetDefaultOutputWindow(), nullptr);
	EXPECT_EQ(renderer->GetWorkerState(), WorkerThread::Stopped);
}

TEST(GlRenderer, DebugModeLogsTheDriversMessages) {
	// Both modes run the same steps, so the message is shown to depend on the debug flag and not
	// merely on the driver.
	for (const bool debug : {false, true}) {
		vx::test::RecordedLog log;
		vx::shared_ptr<vx::egl::Renderer> renderer(new vx::egl::Renderer);
		ASSERT_TRUE(renderer->Open(16, 16, 32, vx::Window::Hidden, nullptr, debug));
		GLint flags = 0;
		glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
		EXPECT_EQ((flags & GL_CONTEXT_FLAG_DEBUG_BIT) != 0, debug);
		// Drops what the opening logged, so that only the error raised next is looked at.
		log.Take();
		// The first argument is not a buffer target, so GL records an error, and a debug context
		// reports it as a message too.
		glBindBuffer(0x1234, 1);
		while (glGetError() != GL_NO_ERROR) {
		}
		EXPECT_EQ(HasLine(log.Take(), "debug|(GL/API/Error/"), debug) << "debug " << debug;
		// The worker's context reports its own errors the same way.
		RunOnWorker(*renderer, [] {
			// Error flags belong to a context, so the worker raises and clears its own; the main
			// thread could not clear them for it.
			glBindBuffer(0x1234, 1);
			while (glGetError() != GL_NO_ERROR) {
			}
		});
		EXPECT_EQ(HasLine(log.Take(), "debug|(GL/API/Error/"), debug) << "worker, debug " << debug;
		renderer.reset();
	}
}

TEST(GlDebugOutput, NamesSourceTypeAndSeverity) {
	struct Case {
		uint32_t source, type, severity;
		const char *expected;
	};
	// Values without a name of their own come out as Other: the marker type, the notification
	// severity, and the severities 0 and 7, which GL does not define.
	const Case cases[] = {
	    {GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, GL_DEBUG_SEVERITY_HIGH, "(GL/API/Error/High): m"},
	    {GL_DEBUG_SOURCE_WINDOW_SYSTEM, GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, GL_DEBUG_SEVERITY_MEDIUM,
	     "(GL/Window system/Deprecated behavior/Medium): m"},
	    {GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, GL_DEBUG_SEVERITY_LOW,
	     "(GL/Shader compiler/Undefined behavior/Low): m"},
	    {GL_DEBUG_SOURCE_THIRD_PARTY, GL_DEBUG_TYPE_PORTABILITY, GL_DEBUG_SEVERITY_NOTIFICATION,
	     "(GL/3rd-party/Portability/Other): m"},
	    {GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_PERFORMANCE, 0, "(GL/Application/Performance/Other): m"},
	    {GL_DEBUG_SOURCE_OTHER, GL_DEBUG_TYPE_MARKER, 7, "(GL/Other/Other/Other): m"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Text(vx::egl::FormatDebugMessage(c.source, c.type, c.severity, "m")), c.expected);
	// A null message leaves the text after the colon empty.
	EXPECT_EQ(Text(vx::egl::FormatDebugMessage(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 0, nullptr)),
	          "(GL/API/Error/Other): ");
}

TEST_F(OpenRenderer, AnswersCapabilitiesTwoAndFourOnly) {
	vx::TypeRegistry &types = vx::GetTypeRegistry();
	const vx::TypeValue blit = renderer->GetCapability(2);
	// The type is checked before the value is read as that type, and a mismatch ends the test
	// here.
	ASSERT_EQ(blit.GetType(), types.GetType("bool"));
	EXPECT_TRUE(*blit.Get<bool>());
	const vx::TypeValue anisotropy = renderer->GetCapability(4);
	ASSERT_EQ(anisotropy.GetType(), types.GetType("int"));
	GLint expected = 0;
	glGetIntegerv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &expected);
	EXPECT_EQ(*anisotropy.Get<int>(), expected);
	// Identifiers next to the two known ones, and the largest possible one, give an empty value
	// and not a false or a zero.
	for (uint32_t id : {0u, 1u, 3u, 5u, 0xFFFFFFFFu})
		EXPECT_TRUE(renderer->GetCapability(id).IsEmpty()) << id;
	// Open read them into the flags.
	EXPECT_EQ(renderer->GetCapabilityFlags(), 3);
	EXPECT_EQ(renderer->GetMaxAnisotropy(), expected);
}

TEST_F(OpenRenderer, OutputWindowsMoveTheContextAndTheViewport) {
	vx::gpu::Window *first = renderer->GetDefaultOutputWindow();
	vx::gpu::Window *second = renderer->NewOutputWindow(32, 16, 32, vx::Window::Hidden, nullptr);
	ASSERT_TRUE(second->IsOpen());
	EXPECT_EQ(renderer->GetCurrentOutputWindow(), first) << "a new window does not become current";
	EXPECT_EQ(SDL_GL_GetCurrentWindow(), second->GetHandle()) << "but the context is made current on it";
	EXPECT_EQ(renderer->GetOutputWindow(second->GetHandle()), second);
	EXPECT_EQ(renderer->GetOutputWindow(first->GetHandle()), first);
	// Its address serves as a handle that belongs to no window.
	int unrelated = 0;
	EXPECT_EQ(renderer->GetOutputWindow(&unrelated), nullptr);

	// Setting the window changes the viewport with it, from 64 x 48 to 32 x 16.
	renderer->SetOutputWindow(second);
	EXPECT_EQ(renderer->GetCurrentOutputWindow(), second);
	GLint viewport[4] = {};
	glGetIntegerv(GL_VIEWPORT, viewport);
	EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 32, 16}));
	// Null selects the default window, not none.
	renderer->SetOutputWindow(nullptr);
	EXPECT_EQ(renderer->GetCurrentOutputWindow(), first);
	EXPECT_EQ(SDL_GL_GetCurrentWindow(), first->GetHandle());
	glGetIntegerv(GL_VIEWPORT, viewport);
	EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 64, 48}));

	// Freeing the default leaves no current window, yet the context stays usable.
	vx::shared_ptr<vx::gpu::Window> held(first);
	// The extra reference in held keeps the window object alive past this call, so that it can
	// still be asked whether it is open.
	renderer->FreeOutputWindow(first);
	EXPECT_FALSE(first->IsOpen());
	EXPECT_EQ(renderer->GetDefaultOutputWindow(), nullptr);
	EXPECT_EQ(renderer->GetCurrentOutputWindow(), nullptr);
	EXPECT_EQ(renderer->GetOutputWindowCount(), 1u);
	renderer->FreeOutputWindow(first); // no longer ours: nothing
	EXPECT_EQ(renderer->GetOutputWindowCount(), 1u);
	GLuint name = 0;
	// Getting a name shows that a context is still current although the window it was last set on
	// is gone.
	glGenBuffers(1, &name);
	EXPECT_NE(name, 0u);
	glDeleteBuffers(1, &name);
	renderer->ShowFrame(); // no current window: no swap
	renderer->UpdateOutputWindow();
}

TEST_F(OpenRenderer, AWindowClosedByItsUserLeavesTheContextUsable) {
	// The first round closes the current window, which is also the default one. The second closes
	// an added window while the default is already closed.
	for (const bool current : {true, false}) {
		vx::gpu::Window *window = current ? renderer->GetCurrentOutputWindow()
		                                  : renderer->NewOutputWindow(16, 16, 32, vx::Window::Hidden, nullptr);
		ASSERT_TRUE(window->IsOpen());
		SDL_Event event{};
		event.type = SDL_WINDOWEVENT;
		event.window.event = SDL_WINDOWEVENT_CLOSE;
		// SDL events carry a window's number, not its pointer, so the renderer has to find its own
		// window from it.
		event.window.windowID = SDL_GetWindowID(static_cast<SDL_Window *>(window->GetHandle()));
		ASSERT_EQ(SDL_PushEvent(&event), 1);
		renderer->UpdateOutputWindow();
		// The window is still read after it was closed, so handling the event must close it
		// without releasing the object.
		EXPECT_FALSE(window->IsOpen());
		GLuint name = 0;
		glGenBuffers(1, &name);
		EXPECT_NE(name, 0u);
		glDeleteBuffers(1, &name);
		glClear(GL_COLOR_BUFFER_BIT);
		// Showing and drawing a frame must also work when the window they would go to is closed.
		renderer->ShowFrame();
		renderer->DrawFrame();
	}
	renderer->SetOutputWindow(nullptr); // the closed default: the context keeps its own surface
	GLuint name = 0;
	glGenBuffers(1, &name);
	EXPECT_NE(name, 0u);
	glDeleteBuffers(1, &name);
}

TEST(GlWorkerThread, AWorkerWithoutAContextFailsToStartInsteadOfWaiting) {
	vx::test::RecordedLog log;
	vx::egl::WorkerThread worker;
	worker.Stop(); // never started: nothing
	// The worker finds no context to use and reports that, so Start returns false instead of
	// waiting for a thread that will never be ready.
	EXPECT_FALSE(worker.Start(nullptr));
	EXPECT_EQ(worker.GetState(), WorkerThread::Stopped);
	EXPECT_FALSE(worker.Start(nullptr)) << "stopped again: a new start is tried and fails the same way";
	// One line for each Start; the Stop before them logged nothing.
	EXPECT_EQ(log.Take(), (std::vector<std::string>{"error|EGL worker has no OpenGL context",
	                                                "error|EGL worker has no OpenGL context"}));
	worker.Stop();
}

TEST_F(OpenRenderer, WindowTitlesAreSetOnTheRenderingWorker) {
	vx::gpu::Window *window = renderer->GetDefaultOutputWindow();
	// The three escaped bytes are one UTF-8 character and must reach SDL unchanged.
	window->SetTitle("Scene \xE2\x80\x94 1");
	// No task system: the queued call ran at once on this thread.
	EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window *>(window->GetHandle())), "Scene \xE2\x80\x94 1");
	window->Invalidate();
}

TEST_F(OpenRenderer, FramesEmitTheirSignalsInOrder) {
	std::vector<std::string> steps;
	// Each handler appends its own word to one shared list, so the list records the order across
	// all three signals.
	struct Recorder {
		std::vector<std::string> *steps;
		void Pre(vx::gpu::Renderer &) { steps->push_back("pre"); }
		void Post(vx::gpu::Renderer &) { steps->push_back("post"); }
		void Show(vx::gpu::Renderer &) { steps->push_back("show"); }
	} recorder{&steps};
	renderer->pre_draw_frame_signal.Connect(&recorder, &Recorder::Pre);
	renderer->post_draw_frame_signal.Connect(&recorder, &Recorder::Post);
	renderer->show_frame_signal.Connect(&recorder, &Recorder::Show);
	renderer->DrawFrame();
	renderer->ShowFrame();
	// Switching the vertical sync both ways must add no step: the list below holds two from
	// DrawFrame and one from ShowFrame.
	renderer->SetVSync(false);
	renderer->SetVSync(true);
	EXPECT_EQ(steps, (std::vector<std::string>{"pre", "post", "show"}));
	// recorder and steps end with this test body while the fixture's renderer lives on, so a
	// signal left connected could call into an object that is gone.
	renderer->pre_draw_frame_signal.DisconnectInstance(&recorder);
	renderer->post_draw_frame_signal.DisconnectInstance(&recorder);
	renderer->show_frame_signal.DisconnectInstance(&recorder);
}

} // namespace

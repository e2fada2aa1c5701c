/*
 * Drives the engine's window functions against real SDL windows and compares the result with what
 * SDL itself reports. Events are put into SDL's queue by hand, handled by a call to UpdateWindow,
 * and observed through the engine's global signals. The queue and the signals are shared by the
 * whole process, so tests that count events empty the queue first, and listeners are disconnected
 * when a test is done. A window record is separate from its SDL window: it outlives closing or
 * destroying that window and is released with DeleteWindow.
 */
#include "engine/window/window.h"
#include "engine/window/window_signals.h"

#include "tests/engine/foundation/recorded_log.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vx::Window;

// Listens to the three window signals for as long as it lives. Make it before the action to be
// observed, since earlier signals are lost.
struct SignalRecord {
	std::vector<Window *> created, closed;
	std::vector<std::pair<Window *, bool>> focus;

	SignalRecord() {
		vx::new_window_signal.Connect(this, &SignalRecord::OnNew);
		vx::close_window_signal.Connect(this, &SignalRecord::OnClose);
		vx::window_focus_signal.Connect(this, &SignalRecord::OnFocus);
	}
	// The signals are global and were connected to this object, so leaving without disconnecting
	// would let a later window call into a dead record.
	~SignalRecord() {
		vx::new_window_signal.DisconnectInstance(this);
		vx::close_window_signal.DisconnectInstance(this);
		vx::window_focus_signal.DisconnectInstance(this);
	}
	void OnNew(Window *w) { created.push_back(w); }
	void OnClose(Window *w) { closed.push_back(w); }
	void OnFocus(Window *w, bool focused) { focus.emplace_back(w, focused); }
};

// Gives null once the window is destroyed or closed, or if it could not be created.
SDL_Window *Native(const Window *w) { return static_cast<SDL_Window *>(vx::GetWindowHandle(w)); }

// SDL events name their window by ID, which is looked up here from the handle, so the SDL window
// must still exist. The event is only queued; nothing is signalled until UpdateWindow runs.
void PushWindowEvent(const Window *w, SDL_WindowEventID id) {
	SDL_Event event{};
	event.type = SDL_WINDOWEVENT;
	event.window.event = id;
	event.window.windowID = SDL_GetWindowID(Native(w));
	// SDL_PushEvent gives 1 when the event was queued, 0 when it was filtered out and a negative
	// value on error.
	ASSERT_EQ(SDL_PushEvent(&event), 1);
}

TEST(WindowSdl, EachVisibilityGivesAClientAreaOfTheAskedSize) {
	struct Case {
		Window::Visibility visibility;
		bool shown;
		bool bordered;
	};
	// The last case casts 7 to the enumeration and expects the same as Windowed: shown, with a
	// border.
	for (const Case &c : {Case{Window::Windowed, true, true}, Case{Window::Hidden, false, true},
	                      Case{Window::Undecorated, true, false}, Case{Window::Visibility(3 + 4), true, true}}) {
		// A new recorder for each case, made before the window, so that the list of created
		// windows holds just this one.
		SignalRecord signals;
		Window *w = vx::NewWindow(64, 48, 32, c.visibility);
		ASSERT_NE(w, nullptr);
		ASSERT_NE(Native(w), nullptr) << c.visibility;
		EXPECT_FALSE(w->external);
		EXPECT_EQ(signals.created, std::vector<Window *>{w}) << "signalled once, with the record, before returning";
		// Starts from a value no window has, so a call that answers true without writing the size
		// is caught.
		int32_t width = -1, height = -1;
		EXPECT_TRUE(vx::GetWindowClientSize(w, width, height));
		EXPECT_EQ(width, 64);
		EXPECT_EQ(height, 48);
		const Uint32 flags = SDL_GetWindowFlags(Native(w));
		EXPECT_EQ((flags & SDL_WINDOW_SHOWN) != 0, c.shown) << c.visibility;
		EXPECT_EQ((flags & SDL_WINDOW_BORDERLESS) == 0, c.bordered) << c.visibility;
		EXPECT_STREQ(SDL_GetWindowTitle(Native(w)), "Morvane Window");
		vx::DeleteWindow(w);
	}
}

TEST(WindowSdl, DestroyedWindowsKeepAnsweringWithNothing) {
	Window *w = vx::NewWindow(32, 32, 32, Window::Hidden);
	ASSERT_NE(Native(w), nullptr);
	EXPECT_TRUE(vx::DestroyWindow(w));
	EXPECT_EQ(vx::GetWindowHandle(w), nullptr);
	EXPECT_TRUE(vx::DestroyWindow(w)) << "the second destroy destroys nothing and still answers true";
	int32_t width = -1, height = -1;
	// A destroyed window still counts as known: the call succeeds and overwrites the -1 with
	// zeros, unlike the refused records in the next test.
	EXPECT_TRUE(vx::GetWindowClientSize(w, width, height));
	EXPECT_EQ(width, 0);
	EXPECT_EQ(height, 0);
	EXPECT_TRUE(vx::SetWindowTitle(w, "gone"));
	EXPECT_TRUE(vx::UpdateWindow(w));
	vx::DeleteWindow(w);
}

// A record's platform tag is compared by address, not by its text, so a tag that merely reads the
// same is refused.
TEST(WindowSdl, RecordsOfNoOrAnotherPlatformAreRefused) {
	static const char other_tag[] = "SDL";
	Window untagged;
	Window foreign;
	foreign.platform = other_tag; // the same text, another address
	for (Window *w : {static_cast<Window *>(nullptr), &untagged, &foreign}) {
		// Refused calls must leave the outputs untouched, hence two distinct starting values that
		// are checked again below.
		int32_t width = 5, height = 7;
		EXPECT_FALSE(vx::DestroyWindow(w));
		EXPECT_FALSE(vx::GetWindowClientSize(w, width, height));
		EXPECT_EQ(width, 5);
		EXPECT_EQ(height, 7);
		EXPECT_EQ(vx::GetWindowHandle(w), nullptr);
		EXPECT_FALSE(vx::SetWindowTitle(w, "x"));
		EXPECT_FALSE(vx::UpdateWindow(w));
		vx::DeleteWindow(w); // nothing: not ours to free
	}
}

TEST(WindowSdl, TheCloseRequestSignalsOnceThenDestroys) {
	SignalRecord signals;
	Window *w = vx::NewWindow(32, 32, 32, Window::Hidden);
	Window *other = vx::NewWindow(16, 16, 32, Window::Hidden);
	PushWindowEvent(w, SDL_WINDOWEVENT_CLOSE);
	// The close event belongs to the first window, but the pump is called with the other one.
	EXPECT_TRUE(vx::UpdateWindow(other)) << "one queue: pumping any engine window serves them all";
	EXPECT_EQ(signals.closed, std::vector<Window *>{w});
	EXPECT_EQ(vx::GetWindowHandle(w), nullptr);
	EXPECT_NE(vx::GetWindowHandle(other), nullptr);
	// A second pump must not report the close again, and must still work for the window that
	// remains.
	EXPECT_TRUE(vx::UpdateWindow(other));
	EXPECT_EQ(signals.closed.size(), 1u);
	// The close request destroyed only the SDL window; its record remains to be deleted here.
	vx::DeleteWindow(w);
	vx::DeleteWindow(other);
}

TEST(WindowSdl, FocusChangesAreSignalledWithTheRecord) {
	Window *w = vx::NewWindow(32, 32, 32, Window::Hidden);
	// Pumped before the recorder is made, so that focus events from creating the window aren't
	// counted below.
	vx::UpdateWindow(w); // whatever creation queued
	SignalRecord signals;
	PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_GAINED);
	PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST);
	vx::UpdateWindow(w);
	EXPECT_EQ(signals.focus, (std::vector<std::pair<Window *, bool>>{{w, true}, {w, false}}));
	vx::DeleteWindow(w);
}

TEST(WindowSdl, WrappingAnEngineWindowFollowsItWithoutOwningIt) {
	SignalRecord signals;
	Window *owner = vx::NewWindow(32, 32, 32, Window::Hidden);
	// Makes a second record for the same SDL window. The two share the handle, but only the first
	// one destroys it.
	Window *wrapper = vx::NewWindowFromHandle(vx::GetWindowHandle(owner));
	EXPECT_TRUE(wrapper->external);
	EXPECT_EQ(vx::GetWindowHandle(wrapper), vx::GetWindowHandle(owner));
	EXPECT_EQ(signals.created.size(), 1u) << "wrapping signals nothing";

	PushWindowEvent(owner, SDL_WINDOWEVENT_FOCUS_GAINED);
	vx::UpdateWindow(owner);
	// One event is signalled once for each record of the window, here the owner first and the
	// wrapper after it.
	EXPECT_EQ(signals.focus, (std::vector<std::pair<Window *, bool>>{{owner, true}, {wrapper, true}}));

	vx::DeleteWindow(wrapper);
	ASSERT_NE(vx::GetWindowHandle(owner), nullptr) << "the wrapper let go of the window without destroying it";
	Window *second = vx::NewWindowFromHandle(vx::GetWindowHandle(owner));
	// Destroying through the owner also clears the handle in every wrapper, so the second record
	// answers null instead of pointing to a destroyed window.
	vx::DestroyWindow(owner);
	EXPECT_EQ(vx::GetWindowHandle(second), nullptr) << "no record is left with a dead handle";
	vx::DeleteWindow(second);
	vx::DeleteWindow(owner);
}

TEST(WindowSdl, ForeignHandlesThatCannotBeWrappedGiveANullHandle) {
	vx::test::RecordedLog log;
	// A record comes back even for a null handle, so the caller has to look at the handle to learn
	// that nothing was wrapped.
	Window *none = vx::NewWindowFromHandle(nullptr);
	EXPECT_TRUE(none->external);
	EXPECT_EQ(vx::GetWindowHandle(none), nullptr);
	vx::DeleteWindow(none);
}

TEST(WindowSdl, TitlesKeepEveryCharacter) {
	Window *w = vx::NewWindow(32, 32, 32, Window::Hidden);
	// Holds a two-byte and a four-byte UTF-8 sequence; passing the title through single 16-bit
	// units would lose the second.
	const char *title = "Fen\xC3\xAAtre \xF0\x9F\x8E\xA8"; // beyond the 16-bit plane
	EXPECT_TRUE(vx::SetWindowTitle(w, title));
	EXPECT_STREQ(SDL_GetWindowTitle(Native(w)), title);
	EXPECT_TRUE(vx::SetWindowTitle(w, vx::string()));
	EXPECT_STREQ(SDL_GetWindowTitle(Native(w)), "");
	vx::DeleteWindow(w);
}

TEST(WindowSdl, OversizedWindowsAreRefusedWithAReason) {
	vx::test::RecordedLog log;
	Window *w = vx::NewWindow(100000, 16, 32, Window::Hidden);
	// Failure shows in the null handle and the logged error, not in a null record, which is why it
	// is still deleted below.
	ASSERT_NE(w, nullptr);
	EXPECT_EQ(vx::GetWindowHandle(w), nullptr);
	EXPECT_EQ(log.Take(), std::vector<std::string>{"error|Failed to create window"});
	vx::DeleteWindow(w);
}

TEST(WindowSdl, DegenerateSizesGiveAWindowOfAtLeastOnePixel) {
	struct Case {
		uint32_t width, height;
	};
	// 16384 is accepted on either side, whereas the 100000 of the test above is refused.
	for (const Case &c : {Case{0, 0}, Case{1, 1}, Case{16384, 1}, Case{1, 16384}}) {
		Window *w = vx::NewWindow(c.width, c.height, 32, Window::Hidden);
		ASSERT_NE(vx::GetWindowHandle(w), nullptr) << c.width << "x" << c.height;
		int32_t width = 0, height = 0;
		EXPECT_TRUE(vx::GetWindowClientSize(w, width, height));
		// A zero side becomes 1, and every other size is kept as asked.
		EXPECT_EQ(width, int32_t(c.width ? c.width : 1));
		EXPECT_EQ(height, int32_t(c.height ? c.height : 1));
		vx::DeleteWindow(w);
	}
}

TEST(WindowSdl, FullscreenTakesTheWholeDisplayAndHidesTheCursor) {
	vx::test::RecordedLog log;
	Window *w = vx::NewWindow(320, 200, 32, Window::Fullscreen);
	ASSERT_NE(w, nullptr);
	ASSERT_NE(Native(w), nullptr);
	// SDL's desktop fullscreen flag contains this bit as well, so the check holds for both kinds
	// of fullscreen.
	EXPECT_NE(SDL_GetWindowFlags(Native(w)) & SDL_WINDOW_FULLSCREEN, 0u);
	int32_t width = 0, height = 0;
	EXPECT_TRUE(vx::GetWindowClientSize(w, width, height));
	// The client size is still the one asked for.
	EXPECT_EQ(width, 320);
	EXPECT_EQ(height, 200);
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
	EXPECT_TRUE(log.Take().empty());
	// Cursor visibility is one state for the whole of SDL, so it is switched back on for the tests
	// that follow.
	SDL_ShowCursor(SDL_ENABLE);
	vx::DeleteWindow(w);
}

// Outside the test because the listener is a plain function with no object to store into; the test
// has to clear it before use.
std::vector<uint32_t> pumped_types;
void RecordPlatformEvent(const void *record) { pumped_types.push_back(static_cast<const SDL_Event *>(record)->type); }

TEST(WindowSdl, EveryOtherPumpedEventIsHandedOnInQueueOrder) {
	SignalRecord signals;
	Window *w = vx::NewWindow(32, 32, 32, Window::Hidden);
	// Empties the queue before the listener is connected, so that only the events pushed below are
	// recorded.
	vx::UpdateWindow(w);
	vx::platform_event_signal.Connect(RecordPlatformEvent);
	pumped_types.clear();
	for (uint32_t type : {uint32_t(SDL_KEYDOWN), uint32_t(SDL_TEXTINPUT), uint32_t(SDL_USEREVENT)}) {
		SDL_Event event{};
		event.type = type;
		ASSERT_EQ(SDL_PushEvent(&event), 1);
	}
	PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_GAINED);
	// A single call handles all four queued events.
	vx::UpdateWindow(w);
	vx::platform_event_signal.Disconnect(RecordPlatformEvent);
	// Window events go to the window signals only.
	EXPECT_EQ(pumped_types, (std::vector<uint32_t>{SDL_KEYDOWN, SDL_TEXTINPUT, SDL_USEREVENT}));
	// The focus event reached the window signal instead of the platform listener.
	EXPECT_EQ(signals.focus.size(), 1u);
	vx::DeleteWindow(w);
}

} // namespace

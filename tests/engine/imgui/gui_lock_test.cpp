// The GUI lock: held across waits on the rendering worker, left held at the end of a run, given
// back by a thread that does not hold it, and two threads building at once.
#include "tests/engine/imgui/gui_fixture.h"

#include "engine/imgui/gui_lock.h"
#include "engine/renderer/renderer_async.h"

#include "tests/engine/renderer/gl/async_front.h"

#include <atomic>
#include <thread>

namespace vx::test {
namespace {

TEST(GuiLock, UnlockByAThreadThatDoesNotHoldItIsRefused) {
	RecordedLog log;
	DearImGui &gui = ProcessGui();
	gui.Unlock();
	gui.Lock();
	std::thread other([&] { gui.Unlock(); });
	other.join();
	EXPECT_EQ(GetImGuiLockDepth(), 1u) << "the other thread's Unlock changed nothing";
	gui.Unlock();
	gui.Unlock();
	const std::string refused = "error|GUI: Unlock refused, this thread does not hold the GUI lock";
	EXPECT_EQ(log.Take(), (std::vector<std::string>{refused, refused, refused}));
	EXPECT_EQ(GetImGuiLockDepth(), 0u);
}

TEST(GuiLock, TheEndOfTheRunReleasesALockTheScriptStillHolds) {
	RecordedLog log;
	DearImGui &gui = ProcessGui();
	DearImGui::ReleaseHeldLock();
	EXPECT_TRUE(log.Take().empty()) << "nothing held, nothing said";
	gui.Lock();
	gui.Lock();
	DearImGui::ReleaseHeldLock();
	EXPECT_EQ(GetImGuiLockDepth(), 0u);
	EXPECT_EQ(log.Take(), std::vector<std::string>{"error|GUI: the script ended holding the GUI lock; it is released"});
	bool taken = false;
	std::thread other([&] {
		gui.Lock();
		taken = true;
		gui.Unlock();
	});
	other.join();
	EXPECT_TRUE(taken);
}

// The renderer on task worker 1, driven through its front, as a script with workers has it.
class GuiOnRenderingWorker : public AsyncFront {
protected:
	void SetUp() override {
		AsyncFront::SetUp();
		gui.SetIniFilename("");
		front = new gpu::RendererAsync(new egl::Renderer, rendering_worker);
		DearImGui::ConnectRenderer(*front->GetRenderer());
	}
	void TearDown() override {
		if (front) {
			front->Close().get();
			DearImGui::DisconnectRenderer(*front->GetRenderer());
			front.reset();
		}
		AsyncFront::TearDown();
	}

	DearImGui &gui = ProcessGui();
	shared_ptr<gpu::RendererAsync> front;
};

TEST_F(GuiOnRenderingWorker, AScriptWaitingWithTheLockHeldLetsTheWorkerDrawItsFrames) {
	gui.Lock();
	gui.Lock();
	// The open creates the GUI's resources on the worker under the GUI lock.
	ASSERT_TRUE(front->Open(kWidth, kHeight, 32, vx::Window::Hidden).get());
	for (int frame = 0; frame < 3; ++frame) {
		gui.SetNextWindowPos(8, 8);
		gui.SetNextWindowSize(96, 64);
		gui.Begin("Held");
		gui.Text("drawn while the script waits");
		gui.End();
		front->Clear(Color(0, 0, 1, 1));
		front->ShowFrame();
		// Waits behind the frame, whose switch takes the GUI lock.
		RunOnTaskWorker(tasks, rendering_worker, [] {});
		EXPECT_EQ(GetImGuiLockDepth(), 2u) << "taken back to the same depth";
	}
	shared_ptr<Picture> picture(new Picture);
	ASSERT_TRUE(front->CaptureFramebuffer(picture.get()).get());
	// Below the text, inside the window.
	const uint8_t *inside = picture->GetPixelAddress(60, 56);
	EXPECT_NE(inside[2], 255) << "the window was drawn";
	front->Close().get();
	gui.Unlock();
	gui.Unlock();
	EXPECT_TRUE(Logged("The GUI lock is let go while this thread waits, and taken back after the wait"));
	const std::string text = LoggedText();
	EXPECT_EQ(text.find("The GUI lock is let go"), text.rfind("The GUI lock is let go")) << "once per hold";
}

class GuiThreads : public GuiOnRenderer {};

TEST_F(GuiThreads, TwoThreadsBuildWhileFramesAreShown) {
	std::atomic<bool> done{false};
	// One thread keeps its frame together under the lock; the other relies on each call's own.
	std::thread locked([&] {
		for (int i = 0; i < 200 && !done; ++i) {
			gui.Lock();
			gui.Begin("Locked");
			gui.Text("a");
			gui.BeginGroup();
			gui.Selectable("b");
			gui.EndGroup();
			gui.End();
			gui.Unlock();
		}
	});
	std::thread unlocked([&] {
		for (int i = 0; i < 200 && !done; ++i) {
			gui.Begin("Unlocked");
			if (gui.TreeNode("tree"))
				gui.TreePop();
			gui.Text("c");
			gui.IsItemHovered();
			gui.End();
		}
	});
	for (int frame = 0; frame < 20; ++frame)
		Show();
	done = true;
	locked.join();
	unlocked.join();
	Show();
	Show();
	EXPECT_EQ(GetImGuiLockDepth(), 0u);
}

} // namespace
} // namespace vx::test

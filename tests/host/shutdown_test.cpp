#include "host/core.h"

#include "engine/foundation/log.h"
#include "engine/input/input_system.h"
#include "engine/io/executable_path.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/renderer.h"
#include "engine/task_system/bound_calls.h"
#include "engine/task_system/task_system.h"
#include "engine/video/video_frame.h"
#include "engine/window/window_signals.h"
#include "tests/engine/mixer/test_mixer.h"

#include "tests/engine/video/stub_video_data.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> steps;

// Only the test's own lines: start-up's lines reach the log's listeners whenever its timer fires.
void RecordLog(const vx::log_queue &entries) {
	for (const vx::log_entry &entry : entries)
		if (const std::string text = entry.message.text(); text.starts_with("test: "))
			steps.push_back("log " + text);
}

struct FakeRenderer : vx::gpu::Renderer {
	// The line is logged after the step is recorded: the log's timer may hand it on at once.
	void Close() override {
		steps.push_back("renderer closed");
		vx::log("test: logged while closing");
	}
};

struct FakeRenderSystem : vx::render::RenderSystem {
	vx::FontEngine &GetFontEngine() override { return font; }
	vx::gpu::Renderer *GetRenderer() const override { return vx::GetRenderer(); }
	vx::render::RasterFontBatch &GetRasterFontBatch() override { return batch; }
	void DrawTriangleAuto(uint32_t, const vx::Vector3 *, const vx::Color *, const vx::tVector2<float> *,
	                      vx::gpu::Texture *, const uint16_t *, uint32_t) override {}
	void Free() override {
		EXPECT_NE(vx::GetRenderer(), nullptr);
		steps.push_back("render system freed");
	}
	vx::FontEngine font;
	vx::render::RasterFontBatch batch;
};

// A mixer that is never released, as the helper object's: shut-down closes it on its worker.
struct LiveMixer : vx::test::TestMixer {
	explicit LiveMixer(vx::test::MixerRecord &record) : TestMixer(record) {}
	void Close() override {
		vx::task_system *tasks = vx::GetTaskSystem();
		closed_on_worker += tasks && tasks->GetWorkerCount() && vx::bound_calls::RunsBoundHere(*tasks, affinity.load());
		TestMixer::Close();
	}
	std::atomic<int> closed_on_worker{0};
};

int input_updates = 0;
void CountInputUpdate(vx::gpu::Renderer &) { ++input_updates; }

// One process, one start-up and one shut-down: the whole life of the core in one test.
TEST(CoreLifetime, StartsTheServicesAndShutsDownInOrder) {
	vx::core::Init("morvane");
	ASSERT_NE(vx::GetLogSystem(), nullptr);
	ASSERT_NE(vx::GetTaskSystem(), nullptr);
	vx::input::System *input = vx::input::GetInputSystem();
	ASSERT_NE(input, nullptr);
	// The platform's system, with its keyboard and mouse, reached by the global accessors.
	EXPECT_STREQ(input->GetImplementationName(), "native");
	EXPECT_NE(vx::GetKeyboard(), nullptr);
	EXPECT_EQ(vx::GetKeyboard(), input->GetDevice("keyboard"));
	EXPECT_EQ(vx::GetMouse(), input->GetDevice("mouse"));
	EXPECT_TRUE(std::string(vx::io::GetExecutablePath()).ends_with("/"));
	// The start-up lines go out before the recording starts, whenever the flush timer would have.
	vx::FlushLog();
	vx::GetLogSystem()->signal.Connect(RecordLog);

	// The input system follows the windows' focus; without platform windows every handle is null.
	input->SetWindow(&input_updates);
	vx::window_focus_signal.Emit(nullptr, false);
	EXPECT_EQ(input->GetWindow(), nullptr);

	// A renderer gets the input update on its shown frames from the moment it exists, then the
	// closing of the GUI scopes scripts left open, the debugger's windows and the GUI's frame
	// switch.
	vx::shared_ptr<FakeRenderer> renderer(new FakeRenderer);
	EXPECT_EQ(vx::GetRenderer(), renderer.get());
	EXPECT_EQ(renderer->show_frame_signal.GetListenerCount(), 4u);
	renderer->show_frame_signal.Connect(CountInputUpdate);
	renderer->show_frame_signal.Emit(*renderer);
	EXPECT_EQ(input_updates, 1);

	vx::shared_ptr<FakeRenderSystem> render_system(new FakeRenderSystem);
	vx::SetRenderSystem(render_system.get());
	// A picture being decoded when the script ends, and one more queued behind it.
	vx::shared_ptr<vx::test::DecodesUntilTheStop> video(
	    new vx::test::DecodesUntilTheStop([] { steps.push_back("picture finished"); }));
	vx::future<bool> decoding = video->GetFrameAsync(new vx::VideoFrame);
	vx::future<bool> queued = video->GetFrameAsync(new vx::VideoFrame);
	video->WaitUntilEntered();
	vx::test::MixerRecord mixer_record;
	vx::shared_ptr<LiveMixer> mixer(new LiveMixer(mixer_record));
	vx::GetTaskSystem()->CreateWorkers(2);
	vx::core::Shutdown();

	EXPECT_TRUE(decoding.get());
	EXPECT_FALSE(queued.get());
	EXPECT_EQ(steps, (std::vector<std::string>{"picture finished", "render system freed", "renderer closed",
	                                           "log test: logged while closing"}));
	// The log has no listener left.
	vx::log("test: after shut-down");
	vx::FlushLog();
	EXPECT_EQ(steps.size(), 4u);

	EXPECT_EQ(mixer->closed_on_worker, 1);
	EXPECT_EQ(mixer_record.closes, 1);
	mixer.reset();
	EXPECT_EQ(mixer_record.deleted, 1);

	vx::SetRenderSystem(nullptr);
	renderer->show_frame_signal.Disconnect(CountInputUpdate);
	renderer.reset();
	EXPECT_EQ(vx::GetRenderer(), nullptr);
}

} // namespace

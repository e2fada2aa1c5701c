// The frame protocol over a renderer that records instead of drawing: the clock, the clear and its
// signals, the frame target by sample count, the end-of-pass signals, the resolve, presenting to
// the window or to the frame's output, and picking into an incomplete target.
#include "engine/io/core_resources.h"
#include "engine/io/filesystem.h"
#include "engine/render_system/render_system.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/render_system/render_system_fixture.h"
#include "tests/engine/renderer/recording_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace vx::render {
namespace {

// Records, beside the base's calls, the targets bound, clears, blits and programs made current,
// all into one list so that the order with the signals shows.
class FrameRecorder : public vx::test::RecordingRenderer {
public:
	void SetRenderTarget(gpu::RenderTarget *target) override {
		Renderer::SetRenderTarget(target);
		calls.push_back("SetRenderTarget " + Name(target));
	}
	bool CheckRenderTarget() override { return complete; }
	void EnableDepthWrite(bool on) override { calls.push_back("EnableDepthWrite " + std::to_string(on)); }
	void Clear(const Color &c, float depth, ClearFunction flags) override {
		calls.push_back("Clear " + Text(c.r) + " " + Text(c.g) + " " + Text(c.b) + " " + Text(c.a) + " " + Text(depth) +
		                " " + std::to_string(flags));
	}
	void BlitRenderTarget(gpu::RenderTarget *from, gpu::RenderTarget *to, const iRect &a, const iRect &b, bool color,
	                      bool depth) override {
		calls.push_back("Blit " + Name(from) + " " + Name(to) + " " + Rect(a) + " " + Rect(b) + " " +
		                std::to_string(color) + std::to_string(depth));
	}
	bool SetShader(gpu::Shader *shader) override {
		calls.push_back("SetShader");
		return shader && shader->IsReady() && !refuse_programs;
	}
	void SetRenderTargetColorTexture(gpu::RenderTarget *target, gpu::Texture *texture) override {
		Renderer::SetRenderTargetColorTexture(target, texture);
		calls.push_back("SetRenderTargetColorTexture " + Name(target));
	}

	std::string Name(const gpu::RenderTarget *target) const {
		if (!target)
			return "window";
		for (const auto &[t, name] : names)
			if (t == target)
				return name;
		return "other";
	}
	static std::string Text(float v) {
		char text[32];
		std::snprintf(text, sizeof text, "%g", v);
		return text;
	}
	static std::string Rect(const iRect &r) {
		return std::to_string(r.sx) + "," + std::to_string(r.sy) + "," + std::to_string(r.ex) + "," +
		       std::to_string(r.ey);
	}

	std::vector<std::pair<const gpu::RenderTarget *, std::string>> names;
	bool complete = true;
	bool refuse_programs = false;
};

// Listeners that note each call into the renderer's list; clear listeners answer as told.
struct Listener {
	explicit Listener(std::vector<std::string> &calls, bool answer = false) : calls(calls), answer(answer) {}
	void Begin(RenderSystem &) { calls.push_back("begin_draw_frame"); }
	bool ClearFrame(RenderSystem &) {
		++clear_calls;
		calls.push_back("clear_frame");
		return answer;
	}
	void Cleared(RenderSystem &) { calls.push_back("frame_cleared"); }
	void Drawn(RenderSystem &) { calls.push_back("renderables_drawn"); }
	void PassEnded(RenderSystem &, RenderPass::Pass pass) { calls.push_back("end_pass " + std::to_string(pass)); }
	void End(RenderSystem &) { calls.push_back("end_draw_frame"); }
	bool PostProcess(RenderSystem &, const PrimitiveLists &, gpu::RenderTarget *, gpu::Texture *, gpu::Texture *) {
		calls.push_back("post_process");
		return false;
	}

	std::vector<std::string> &calls;
	bool answer;
	int clear_calls = 0;
};

// Listeners note into the renderer's own list, so that signals and calls keep one order.
class FrameOrder : public ::testing::Test {
protected:
	void SetUp() override {
		SetFilesystem(&filesystem);
		ASSERT_TRUE(MountInternalCoreResources());
		renderer = new FrameRecorder;
		ASSERT_TRUE(renderer->Open(64, 64));
		system = new RenderSystem;
		ASSERT_TRUE(system->Initialize(renderer.get()));
		system->SetInternalResolution(iVector2(64, 64));
		renderer->names = {{system->GetComposeRenderTarget(), "compose"}, {system->GetMainRenderTarget(), "main"}};
		renderer->SetViewport(fRect(0, 0, 64, 64));
		listener = std::make_unique<Listener>(renderer->calls);
		system->begin_draw_frame_signal.Connect(listener.get(), &Listener::Begin);
		system->frame_cleared_signal.Connect(listener.get(), &Listener::Cleared);
		system->renderables_drawn_signal.Connect(listener.get(), &Listener::Drawn);
		system->end_render_pass_signal.Connect(listener.get(), &Listener::PassEnded);
		system->end_draw_frame_signal.Connect(listener.get(), &Listener::End);
		system->post_process_signal.Connect(listener.get(), &Listener::PostProcess);
		renderer->calls.clear();
	}
	void TearDown() override {
		system.reset();
		renderer.reset();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	// The signals noted since the last take, with the renderer calls that start with one of kinds.
	std::vector<std::string> Take(const std::vector<std::string> &kinds) {
		std::vector<std::string> kept;
		for (const std::string &call : renderer->calls) {
			const bool signal = call.find('_') != std::string::npos &&
			                    (call.find(' ') == std::string::npos || call.rfind("end_pass", 0) == 0);
			const bool wanted =
			    std::any_of(kinds.begin(), kinds.end(), [&](const std::string &k) { return call.rfind(k, 0) == 0; });
			if (signal || wanted)
				kept.push_back(call);
		}
		renderer->calls.clear();
		return kept;
	}

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<FrameRecorder> renderer;
	shared_ptr<RenderSystem> system;
	std::unique_ptr<Listener> listener;
	shared_array_list<IRenderable *> nothing;
};

TEST_F(FrameOrder, TheClockGrowsBySixtiethsInSinglePrecisionWhateverTimePassed) {
	float expected = 0;
	for (int i = 0; i < 60; ++i) {
		EXPECT_TRUE(system->BeginDrawFrame());
		expected += 0.016666668f;
		EXPECT_EQ(system->GetClock(), expected) << "frame " << i + 1;
	}
	EXPECT_EQ(system->GetClock(), 0.9999997f);
}

TEST_F(FrameOrder, BeginningAFrameResetsTheStatisticsAndTheStateCache) {
	FrameStatistics &statistics = system->GetFrameStatistics();
	statistics = FrameStatistics{0, 5, 6, 7, 8, 9};
	RenderStateCache &cache = system->GetRenderStateCache();
	Material *material = reinterpret_cast<Material *>(&statistics);
	cache.SetMaterial(material);
	system->BeginDrawFrame();
	EXPECT_NE(statistics.start_us, 0u);
	EXPECT_EQ(statistics.primitives + statistics.lines + statistics.triangles + statistics.instanced_batches +
	              statistics.instances,
	          0u);
	EXPECT_EQ(cache.GetMaterial(), nullptr);
	for (uint32_t c = 0; c < RenderStateCache::CounterCount; ++c)
		EXPECT_EQ(cache.GetCounter(RenderStateCache::Counter(c)), 0u) << "counter " << c;
}

// Every clear listener is called; one that answers true suppresses the clear.
TEST_F(FrameOrder, TheClearAndItsListeners) {
	struct Case {
		std::vector<bool> answers;
		bool cleared;
	};
	const Case cases[] = {{{}, true}, {{false, false}, true}, {{false, true, false}, false}, {{true}, false}};
	system->SetBackgroundColor(Color(0.25f, 0.5f, 0.75f, 1));
	for (const Case &c : cases) {
		std::vector<std::unique_ptr<Listener>> listeners;
		for (bool answer : c.answers) {
			listeners.push_back(std::make_unique<Listener>(renderer->calls, answer));
			system->clear_frame_signal.Connect(listeners.back().get(), &Listener::ClearFrame);
		}
		system->BeginDrawFrame();
		std::vector<std::string> expected = {"begin_draw_frame", "SetRenderTarget compose"};
		expected.insert(expected.end(), c.answers.size(), "clear_frame");
		if (c.cleared)
			expected.push_back("Clear 0.25 0.5 0.75 1 1 65535");
		expected.push_back("frame_cleared");
		EXPECT_EQ(Take({"SetRenderTarget", "Clear"}), expected) << c.answers.size() << " listeners";
		for (const auto &l : listeners) {
			EXPECT_EQ(l->clear_calls, 1);
			system->clear_frame_signal.DisconnectInstance(l.get());
		}
	}
}

// A deferred frame is cleared by its geometry-buffer pass: neither signal, nothing bound; ambient
// composes it over the background colour in the compose target also without a light system. With
// no light volume to draw, only depth is cleared there: every later pass reads only drawn pixels.
TEST_F(FrameOrder, ADeferredFrameNeitherBindsNorClears) {
	Listener clear(renderer->calls, false);
	system->clear_frame_signal.Connect(&clear, &Listener::ClearFrame);
	system->SetRenderTechnique(RenderSystem::TechniqueDeferred);
	renderer->calls.clear();
	system->BeginDrawFrame();
	EXPECT_EQ(Take({"SetRenderTarget", "Clear"}), std::vector<std::string>{"begin_draw_frame"});
	EXPECT_EQ(clear.clear_calls, 0);
	system->DrawRenderables(nothing, nullptr);
	EXPECT_EQ(Take({"SetRenderTarget", "Clear", "Blit"}),
	          (std::vector<std::string>{"SetRenderTarget main", "Clear 0 0 0 0 1 2", "SetRenderTarget compose",
	                                    "Clear 0 0 0 1 1 1", "end_pass 0", "end_pass 1", "end_pass 2",
	                                    "renderables_drawn", "SetRenderTarget compose"}));
}

// Above one sample the frame draws into the main target and is resolved into the compose target
// once; a second draw of the frame draws over the compose target.
TEST_F(FrameOrder, TheFrameTargetAndTheResolveBySampleCount) {
	struct Case {
		uint32_t samples;
		const char *target;
		bool resolved;
	};
	const Case cases[] = {{1, "compose", false}, {0, "compose", false}, {2, "main", true}, {4, "main", true}};
	for (const Case &c : cases) {
		system->SetAA(c.samples);
		system->BeginDrawFrame();
		EXPECT_EQ(renderer->Name(system->GetFrameTarget()), c.target);
		EXPECT_EQ(renderer->Name(renderer->GetRenderTarget()), c.target);
		renderer->calls.clear();
		system->DrawRenderables(nothing, nullptr);
		std::vector<std::string> expected = {"end_pass 0", "end_pass 1", "end_pass 2", "renderables_drawn"};
		if (c.resolved)
			expected.push_back("Blit main compose 0,0,64,64 0,0,64,64 11");
		expected.push_back("SetRenderTarget compose");
		EXPECT_EQ(Take({"SetRenderTarget", "Blit"}), expected) << c.samples << " samples";
		EXPECT_EQ(renderer->Name(system->GetFrameTarget()), "compose");
		system->DrawRenderables(nothing, nullptr);
		const std::vector<std::string> again = Take({"Blit"});
		EXPECT_EQ(
		    std::count_if(again.begin(), again.end(), [](const std::string &s) { return s.rfind("Blit", 0) == 0; }), 0)
		    << "a second draw is not resolved again";
		system->EndDrawFrame();
	}
}

// The pass-shader view clears to grey into whatever is bound and resolves whatever the technique.
TEST_F(FrameOrder, ThePassShaderView) {
	system->SetAA(2);
	system->SetRenderTechnique(RenderSystem::TechniqueDeferred);
	system->BeginDrawFrame();
	renderer->calls.clear();
	system->DrawRenderablesWithPassShader(nothing, RenderPass::Depth);
	EXPECT_EQ(Take({"SetRenderTarget", "Clear", "Blit"}),
	          (std::vector<std::string>{"Clear 0.5 0.5 0.5 1 1 65535", "renderables_drawn",
	                                    "Blit main compose 0,0,64,64 0,0,64,64 11", "SetRenderTarget compose"}));
	EXPECT_EQ(system->GetFrameTarget(), system->GetComposeRenderTarget());
}

// Without a target bound when the frame began, the compose texture is drawn over the window's
// viewport, sampled over the viewport's share of the internal resolution.
TEST_F(FrameOrder, PresentingToTheWindowSamplesTheViewportsShare) {
	struct Case {
		fRect viewport;
		float u0, u1, v0, v1;
	};
	const Case cases[] = {{fRect(0, 0, 64, 64), 0, 1, 0, 1},
	                      {fRect(0, 0, 32, 64), 0, 0.5f, 0, 1},
	                      {fRect(16, 32, 48, 64), 0.25f, 0.75f, 0.5f, 1}};
	for (const Case &c : cases) {
		renderer->SetRenderTarget(nullptr);
		renderer->SetViewport(fRect(0, 0, 64, 64));
		system->BeginDrawFrame();
		renderer->SetViewport(c.viewport);
		renderer->calls.clear();
		system->EndDrawFrame();
		EXPECT_EQ(Take({"SetRenderTarget", "SetShader", "DrawIndexed", "EnableDepth", "EnableBlending",
		                "SetRenderTargetColorTexture"}),
		          (std::vector<std::string>{"EnableBlending 0", "end_draw_frame", "SetRenderTarget window",
		                                    "EnableDepthTest 0", "EnableDepthWrite 0", "SetShader",
		                                    "DrawIndexed 1 6 3 0", "EnableDepthWrite 1", "EnableDepthTest 1",
		                                    "SetRenderTargetColorTexture compose"}));
		// Four vertices of position then texture coordinate, counter-clockwise from the lower left.
		const std::vector<float> &w = renderer->written;
		ASSERT_EQ(w.size(), 20u);
		EXPECT_EQ(std::vector<float>({w[3], w[8], w[13], w[18]}), std::vector<float>({c.u0, c.u1, c.u1, c.u0}));
		EXPECT_EQ(std::vector<float>({w[4], w[9], w[14], w[19]}), std::vector<float>({c.v0, c.v0, c.v1, c.v1}));
		EXPECT_EQ(w[0], -1);
		EXPECT_EQ(w[2], 1);
	}
}

// A program that cannot be made current presents nothing, and the depth state and the compose
// target are restored all the same.
TEST_F(FrameOrder, AFailedPresentingProgramStillRestoresTheState) {
	renderer->refuse_programs = true;
	system->BeginDrawFrame();
	renderer->calls.clear();
	system->EndDrawFrame();
	EXPECT_EQ(
	    Take({"DrawIndexed", "EnableDepth", "SetRenderTargetColorTexture"}),
	    (std::vector<std::string>{"end_draw_frame", "EnableDepthTest 0", "EnableDepthWrite 0", "EnableDepthWrite 1",
	                              "EnableDepthTest 1", "SetRenderTargetColorTexture compose"}));
}

// A target bound when the frame began takes the frame by a copy of the viewport, its corners cut
// to whole pixels, and stays bound.
TEST_F(FrameOrder, PresentingToTheFramesOutput) {
	shared_ptr<gpu::RenderTarget> output(renderer->NewRenderTarget());
	renderer->names.push_back({output.get(), "output"});
	renderer->SetRenderTarget(output.get());
	system->BeginDrawFrame();
	EXPECT_EQ(system->GetFrameOutput(), output.get());
	system->DrawRenderables(nothing, nullptr);
	renderer->SetViewport(fRect(0.7f, 1.2f, 32.9f, 64));
	renderer->calls.clear();
	system->EndDrawFrame();
	EXPECT_EQ(
	    Take({"SetRenderTarget", "Blit", "SetShader", "DrawIndexed", "EnableDepth"}),
	    (std::vector<std::string>{"end_draw_frame", "Blit compose output 0,1,32,64 0,1,32,64 11",
	                              "SetRenderTarget output", "EnableDepthTest 0", "EnableDepthWrite 0",
	                              "EnableDepthWrite 1", "EnableDepthTest 1", "SetRenderTargetColorTexture compose"}));
	EXPECT_EQ(renderer->GetRenderTarget(), output.get());
}

// Without off-screen rendering a frame draws into whatever is bound and nothing is presented.
TEST_F(FrameOrder, WithoutOffscreenRenderingNothingIsBoundOrPresented) {
	RenderSystemTestAccess::SetCapabilityFlags(*system, CapabilityShadowMaps);
	system->BeginDrawFrame();
	system->DrawRenderables(nothing, nullptr);
	system->EndDrawFrame();
	EXPECT_EQ(Take({"SetRenderTarget", "Clear", "Blit", "SetShader", "DrawIndexed"}),
	          (std::vector<std::string>{"begin_draw_frame", "Clear 0 0 0 1 1 65535", "frame_cleared", "end_pass 0",
	                                    "end_pass 1", "end_pass 2", "renderables_drawn"}));
}

// The post-process hook has listeners but is never emitted; EmitEndRenderPassSignal passes its pass.
TEST_F(FrameOrder, ThePostProcessHookIsNeverEmitted) {
	system->BeginDrawFrame();
	system->DrawRenderables(nothing, nullptr);
	system->DrawRenderablesWithPassShader(nothing, RenderPass::Depth);
	system->EndDrawFrame();
	system->EmitEndRenderPassSignal(RenderPass::Shadow);
	const std::vector<std::string> calls = Take({});
	EXPECT_EQ(std::count(calls.begin(), calls.end(), "post_process"), 0);
	EXPECT_EQ(calls.back(), "end_pass 3");
	EXPECT_EQ(system->post_process_signal.GetListenerCount(), 1u);
}

// An incomplete picking target answers false before anything is drawn and leaves bound the target
// bound before; a null one is refused alike.
TEST_F(FrameOrder, PickingIntoAnIncompleteTarget) {
	shared_ptr<gpu::RenderTarget> picking(renderer->NewRenderTarget());
	renderer->names.push_back({picking.get(), "picking"});
	renderer->complete = false;
	renderer->SetRenderTarget(system->GetComposeRenderTarget());
	renderer->calls.clear();
	EXPECT_FALSE(DrawRenderablesPicking(system.get(), nothing, picking.get()));
	EXPECT_EQ(Take({"SetRenderTarget", "Clear"}),
	          (std::vector<std::string>{"SetRenderTarget picking", "SetRenderTarget compose"}));
	EXPECT_EQ(renderer->GetRenderTarget(), system->GetComposeRenderTarget());
	EXPECT_FALSE(DrawRenderablesPicking(system.get(), nothing, nullptr));
	EXPECT_FALSE(DrawRenderablesPicking(nullptr, nothing, picking.get()));
	EXPECT_TRUE(Take({"SetRenderTarget", "Clear"}).empty());

	renderer->complete = true;
	EXPECT_TRUE(DrawRenderablesPicking(system.get(), nothing, picking.get()));
	EXPECT_EQ(Take({"SetRenderTarget", "Clear"}),
	          (std::vector<std::string>{"SetRenderTarget picking", "Clear 0 0 0 1 1 65535", "renderables_drawn",
	                                    "SetRenderTarget window"}));
	EXPECT_EQ(renderer->GetRenderTarget(), nullptr);
}

// Without a renderer every operation logs and does nothing.
TEST(FrameWithoutRenderer, LogsAndDoesNothing) {
	vx::test::RecordedLog log;
	shared_ptr<RenderSystem> system(new RenderSystem);
	shared_array_list<IRenderable *> nothing;
	EXPECT_TRUE(system->BeginDrawFrame());
	system->DrawRenderables(nothing, nullptr);
	system->DrawRenderablesWithPassShader(nothing, RenderPass::Depth);
	system->EndDrawFrame();
	EXPECT_FALSE(DrawRenderablesPicking(system.get(), nothing, nullptr));
	EXPECT_EQ(system->GetClock(), 0);
	EXPECT_EQ(log.Take("error|"),
	          (std::vector<std::string>{"error|BeginDrawFrame: the render system has no renderer",
	                                    "error|DrawRenderables: the render system has no renderer",
	                                    "error|DrawRenderablesWithPassShader: the render system has no renderer",
	                                    "error|EndDrawFrame: the render system has no renderer"}));
}

} // namespace
} // namespace vx::render

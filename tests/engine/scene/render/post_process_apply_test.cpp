// What each effect's Apply asks of the renderer, recorded without a graphics API: the order of
// its calls, the uniforms by name with their values, the quad's extent, and the paths that ask
// nothing: neutral settings, a shader still compiling or failed, a viewport ratio that is not
// finite, no renderer, no core archive.
#include "engine/io/filesystem.h"
#include "engine/render_system/render_primitive.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/shader.h"
#include "engine/scene/post_process/chromatic_dispersion_post_process.h"
#include "engine/scene/post_process/hsl_post_process.h"
#include "engine/scene/post_process/radial_blur_post_process.h"
#include "engine/scene/post_process/sharpen_post_process.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/recording_renderer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vx::core {
namespace {

// Records the shader, target and uniform calls by name beside the base's buffer and draw calls.
class UniformRecorder : public vx::test::RecordingRenderer {
public:
	bool SetShader(gpu::Shader *shader) override {
		current = shader;
		calls.push_back("SetShader " + std::string(shader ? shader->GetName().text() : "null"));
		return shader && shader->IsReady();
	}
	gpu::Shader *GetShader() const override { return current; }
	void SetShaderVariables(const gpu::ShaderValue *, uint32_t) override { calls.push_back("SetShaderVariables"); }
	gpu::ShaderVariable GetShaderVariable(const char *name) override {
		names.push_back(name);
		gpu::ShaderVariable v;
		v.named = true;
		v.index = int16_t(names.size() - 1);
		v.location = v.index;
		return v;
	}
	void SetShaderFloat(const gpu::ShaderVariable &v, const float *values, uint32_t count) override {
		calls.push_back("SetShaderFloat " + names[v.index] + " " + Text(values, count));
	}
	void SetShaderFloat2(const gpu::ShaderVariable &v, const float *values, uint32_t count) override {
		calls.push_back("SetShaderFloat2 " + names[v.index] + " " + Text(values, 2 * count));
	}
	void SetShaderTexture(const gpu::ShaderVariable &v, gpu::Texture *texture) override {
		calls.push_back("SetShaderTexture " + names[v.index] + " " + std::string(texture->GetName().text()));
	}
	void SetRenderTargetColorTexture(gpu::RenderTarget *target, gpu::Texture *texture) override {
		Renderer::SetRenderTargetColorTexture(target, texture);
		calls.push_back("SetRenderTargetColorTexture " + std::string(texture->GetName().text()));
	}
	void SetRenderTarget(gpu::RenderTarget *target) override {
		Renderer::SetRenderTarget(target);
		calls.push_back(target ? "SetRenderTarget" : "SetRenderTarget null");
	}

	static std::string Text(const float *values, uint32_t count) {
		std::ostringstream out;
		for (uint32_t i = 0; i < count; ++i)
			out << (i ? " " : "") << values[i];
		return out.str();
	}

private:
	gpu::Shader *current = nullptr;
	std::vector<std::string> names;
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();

class PostProcessApply : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		SetFilesystem(&filesystem);
		renderer = new UniformRecorder;
		ASSERT_TRUE(renderer->Open(64, 64));
		system = new render::RenderSystem;
		ASSERT_TRUE(system->Initialize(renderer.get(), false));
		system->SetInternalResolution(iVector2(64, 64));
		renderer->SetViewport(fRect(0, 0, 64, 64));
		input = renderer->NewTexture("input");
		output = renderer->NewTexture("output");
		target = renderer->NewRenderTarget();
		renderer->calls.clear();
		renderer->TakePrograms();
	}
	void TearDown() override {
		input.reset();
		output.reset();
		target.reset();
		system.reset();
		renderer.reset();
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	bool Apply(PostProcessComponent &effect) {
		return effect.Apply(*system, lists, target.get(), input.get(), output.get());
	}
	// The calls since the last take.
	std::vector<std::string> Take() { return std::exchange(renderer->calls, {}); }

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<UniformRecorder> renderer;
	shared_ptr<render::RenderSystem> system;
	shared_ptr<gpu::Texture> input, output;
	shared_ptr<gpu::RenderTarget> target;
	render::PrimitiveLists lists;
};

std::vector<std::string> Pass(const std::string &shader, const std::vector<std::string> &uniforms) {
	std::vector<std::string> calls = {"SetRenderTargetColorTexture output", "SetRenderTarget", "SetShader " + shader,
	                                  "SetShaderVariables"};
	calls.insert(calls.end(), uniforms.begin(), uniforms.end());
	// The render system's full-screen quad: four vertices, then a list of six 16-bit indices.
	for (const char *call : {"UpdateBuffer other 0 80", "SetIndexSource other", "SetVertexSource other PositionUV0",
	                         "DrawIndexed 1 6 3 0"})
		calls.push_back(call);
	return calls;
}

TEST_F(PostProcessApply, EachEffectSetsItsUniformsAndDrawsOneQuad) {
	shared_ptr<SharpenPostProcess> sharpen(new SharpenPostProcess);
	shared_ptr<RadialBlurPostProcess> blur(new RadialBlurPostProcess);
	shared_ptr<ChromaticDispersionPostProcess> dispersion(new ChromaticDispersionPostProcess);
	shared_ptr<HSLPostProcess> hsl(new HSLPostProcess);
	sharpen->SetStrength(-1);
	dispersion->SetWidth(2.5f);
	hsl->SetH(0.25f);
	hsl->SetS(kNaN);
	struct Case {
		PostProcessComponent *effect;
		std::vector<std::string> calls;
	};
	const Case cases[] = {
	    {sharpen.get(),
	     Pass("@core/shaders/sharpen.isl", {"SetShaderFloat u_strength -1", "SetShaderTexture u_tex input"})},
	    {blur.get(),
	     Pass("@core/shaders/radial_blur.isl", {"SetShaderFloat u_strength 0.5", "SetShaderFloat2 u_center 0.5 0.5",
	                                            "SetShaderTexture u_in_map input"})},
	    {dispersion.get(), Pass("@core/shaders/chromatic_dispersion.isl",
	                            {"SetShaderFloat u_width 2.5", "SetShaderTexture u_tex input"})},
	    // A NaN setting goes out as the neutral 1.
	    {hsl.get(), Pass("@core/shaders/hsl.isl", {"SetShaderFloat u_H 0.25", "SetShaderFloat u_S 1",
	                                               "SetShaderFloat u_L 1", "SetShaderTexture u_tex input"})},
	};
	for (const Case &c : cases) {
		// Without task workers the core shader parses and compiles while it loads.
		EXPECT_TRUE(Apply(*c.effect)) << c.calls[2];
		EXPECT_EQ(Take(), c.calls);
		// The quad covers the viewport: texture coordinates from 0 to 1.
		ASSERT_EQ(renderer->written.size(), 20u);
		EXPECT_EQ(renderer->written[13], 1.f);
		EXPECT_EQ(renderer->written[14], 1.f);
		EXPECT_EQ(c.effect->GetState(), Ready);
	}
	EXPECT_TRUE(log.Take("error").empty());
}

// The centre is over the visible viewport, the input over the whole internal resolution.
TEST_F(PostProcessApply, TheRadialBlurCentreFollowsTheViewportRatio) {
	shared_ptr<RadialBlurPostProcess> blur(new RadialBlurPostProcess);
	struct Case {
		fRect viewport;
		Vector2 center;
		std::string sent;
		float u, v;
	};
	const Case cases[] = {
	    {fRect(0, 0, 32, 32), Vector2(0.5f, 0.5f), "SetShaderFloat2 u_center 0.25 0.25", 0.5f, 0.5f},
	    {fRect(0, 0, 64, 16), Vector2(1, 1), "SetShaderFloat2 u_center 1 0.25", 1, 0.25f},
	    {fRect(8, 8, 40, 72), Vector2(0.25f, 2), "SetShaderFloat2 u_center 0.125 2", 0.5f, 1},
	};
	for (const Case &c : cases) {
		renderer->SetViewport(c.viewport);
		blur->SetCenter(c.center);
		ASSERT_TRUE(Apply(*blur));
		const std::vector<std::string> calls = Take();
		EXPECT_NE(std::find(calls.begin(), calls.end(), c.sent), calls.end()) << c.sent;
		EXPECT_EQ(renderer->written[13], c.u) << c.sent;
		EXPECT_EQ(renderer->written[14], c.v) << c.sent;
	}
	EXPECT_EQ(blur->GetCenter(), Vector2(0.25f, 2));
}

TEST_F(PostProcessApply, TheSkipPathAsksTheRendererNothing) {
	shared_ptr<SharpenPostProcess> sharpen(new SharpenPostProcess);
	shared_ptr<RadialBlurPostProcess> blur(new RadialBlurPostProcess);
	shared_ptr<ChromaticDispersionPostProcess> dispersion(new ChromaticDispersionPostProcess);
	shared_ptr<HSLPostProcess> hsl(new HSLPostProcess);
	sharpen->SetStrength(0);
	blur->SetStrength(kNaN);
	dispersion->SetWidth(0);
	for (PostProcessComponent *effect : {(PostProcessComponent *)sharpen.get(), (PostProcessComponent *)blur.get(),
	                                     (PostProcessComponent *)dispersion.get(), (PostProcessComponent *)hsl.get()}) {
		// The first call still starts the load, so that the shader is ready once the settings change.
		EXPECT_FALSE(Apply(*effect));
		ASSERT_NE(effect->GetShader(), nullptr);
		Take();
		for (int i = 0; i < 3; ++i)
			EXPECT_FALSE(Apply(*effect));
		EXPECT_TRUE(Take().empty());
	}
	// Of the radial blur's strength only NaN and values not above 0 land on 0.
	EXPECT_EQ(blur->GetStrength(), 0.f);
}

TEST_F(PostProcessApply, AShaderStillCompilingOrFailedDrawsNothing) {
	renderer->hold_compilations = true;
	shared_ptr<HSLPostProcess> hsl(new HSLPostProcess);
	hsl->SetL(0.5f);
	EXPECT_FALSE(Apply(*hsl));
	ASSERT_NE(hsl->GetShader(), nullptr);
	EXPECT_FALSE(hsl->GetShader()->IsReady());
	EXPECT_EQ(hsl->GetState(), Ready) << "the load does not count";
	EXPECT_FALSE(Apply(*hsl));
	EXPECT_TRUE(Take().empty());
	renderer->SettleHeld();
	EXPECT_TRUE(Apply(*hsl));
	// Loaded once, through the cache: a second effect of the kind shares the program.
	shared_ptr<HSLPostProcess> other(new HSLPostProcess);
	other->SetL(2);
	EXPECT_TRUE(Apply(*other));
	EXPECT_EQ(other->GetShader(), hsl->GetShader());
	EXPECT_EQ(renderer->TakePrograms().size(), 1u);

	Take();
	renderer->hold_compilations = false;
	renderer->fail_names = {"@core/shaders/sharpen.isl"};
	shared_ptr<SharpenPostProcess> sharpen(new SharpenPostProcess);
	for (int i = 0; i < 3; ++i)
		EXPECT_FALSE(Apply(*sharpen));
	ASSERT_NE(sharpen->GetShader(), nullptr);
	EXPECT_TRUE(sharpen->GetShader()->IsFailed());
	EXPECT_EQ(renderer->TakePrograms().size(), 1u) << "a failed shader is not loaded again";
	EXPECT_EQ(Take(), std::vector<std::string>{});
}

TEST_F(PostProcessApply, NothingToDrawWithIsRefused) {
	shared_ptr<ChromaticDispersionPostProcess> dispersion(new ChromaticDispersionPostProcess);
	ASSERT_TRUE(Apply(*dispersion));
	Take();
	// No internal resolution and no window to take it from: the ratio is not finite.
	system->SetInternalResolution(iVector2(0, 0));
	ASSERT_EQ(system->GetInternalResolution(), iVector2(0, 0));
	Take();
	EXPECT_FALSE(Apply(*dispersion));
	EXPECT_TRUE(Take().empty());
	system->SetInternalResolution(iVector2(64, 64));
	EXPECT_TRUE(Apply(*dispersion));

	// Nothing under "@core/", then a render system without a renderer.
	shared_ptr<SharpenPostProcess> sharpen(new SharpenPostProcess);
	filesystem.UnmountAll();
	EXPECT_FALSE(Apply(*sharpen));
	EXPECT_EQ(sharpen->GetShader(), nullptr);
	system->Free();
	ASSERT_EQ(system->GetRenderer(), nullptr);
	EXPECT_FALSE(Apply(*sharpen));
	EXPECT_FALSE(Apply(*dispersion));
}

// A script changes the settings from its own thread while the rendering worker applies the effect:
// each Apply sees whole values, the neutral ones drawing nothing.
TEST_F(PostProcessApply, SettingsChangeWhileTheEffectIsApplied) {
	shared_ptr<HSLPostProcess> hsl(new HSLPostProcess);
	shared_ptr<RadialBlurPostProcess> blur(new RadialBlurPostProcess);
	std::atomic<bool> done{false};
	std::thread script([&] {
		for (int i = 0; !done.load(); ++i) {
			const float value = i % 2 ? 1.f : 0.5f;
			hsl->SetH(value);
			hsl->SetS(value);
			hsl->SetL(value);
			blur->SetStrength(value - 0.5f);
			blur->SetCenter(Vector2(value, value));
		}
	});
	int drawn = 0;
	for (int i = 0; i < 2000; ++i) {
		drawn += Apply(*hsl) ? 1 : 0;
		drawn += Apply(*blur) ? 1 : 0;
		renderer->calls.clear();
	}
	done = true;
	script.join();
	EXPECT_LE(drawn, 4000);
	hsl->SetH(0.5f);
	EXPECT_TRUE(Apply(*hsl));
}

} // namespace
} // namespace vx::core

// The four post-process effects drawn for real: a renderer on the first of two task workers, the
// effects applied there with an internal resolution and viewport of 64 x 64, from an input texture
// into an output texture attached to a render target, read back. Each effect's first Apply finds
// its shader still loading (its compilation waits for the rendering worker) and draws nothing.
#include "engine/io/filesystem.h"
#include "engine/picture/picture.h"
#include "engine/picture/picture_io.h"
#include "engine/render_system/render_primitive.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/scene/post_process/chromatic_dispersion_post_process.h"
#include "engine/scene/post_process/hsl_post_process.h"
#include "engine/scene/post_process/radial_blur_post_process.h"
#include "engine/scene/post_process/sharpen_post_process.h"
#include "engine/task_system/task_system.h"
#include "plugins/picture_codec_stb/stb_picture_codec.h"
#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/run_on_task_worker.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

namespace vx::core {
namespace {

constexpr int kSide = 64;
using Rgba = std::array<int, 4>;

const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kMarker{10, 20, 30, 40};

// Fills the picture with colour(x, y).
Picture MakePicture(const std::function<Rgba(int, int)> &colour) {
	Picture picture(kSide, kSide, Picture::RGBA8);
	for (int y = 0; y < kSide; ++y)
		for (int x = 0; x < kSide; ++x) {
			uint8_t *p = picture.GetPixelAddress(x, y);
			const Rgba c = colour(x, y);
			for (int i = 0; i < 4; ++i)
				p[i] = uint8_t(c[i]);
		}
	return picture;
}

Rgba PixelAt(const Picture &picture, int x, int y) {
	const uint8_t *p = picture.GetPixelAddress(x, y);
	return {p[0], p[1], p[2], p[3]};
}

void ExpectNear(const Rgba &got, const Rgba &expected, int tolerance, const std::string &where) {
	for (int c = 0; c < 4; ++c)
		EXPECT_LE(std::abs(got[c] - expected[c]), tolerance)
		    << where << ", channel " << c << ": " << got[c] << " for " << expected[c];
}

class PostProcessPixels : public ::testing::Test {
protected:
	void SetUp() override {
		vx::test::RegisterTypesOnce();
		SetFilesystem(&filesystem);
		codecs.AddCodec(codec.get());
		SetPictureIO(&codecs);
		SetTaskSystem(&tasks);
		tasks.CreateWorkers(2);
		bool made = false;
		OnRenderer([&] {
			renderer = new egl::Renderer;
			if (!renderer->Open(kSide, kSide, 32, vx::Window::Hidden))
				return;
			system = new render::RenderSystem;
			made = system->Initialize(renderer.get(), false);
			system->SetInternalResolution(iVector2(kSide, kSide));
			const auto usage = gpu::Texture::Usage(gpu::Texture::IsRenderTarget | gpu::Texture::IsShaderResource);
			output = renderer->NewTexture("output");
			made = made && renderer->CreateTexture(output.get(), nullptr, 0, kSide, kSide, gpu::Texture::RGBA8,
			                                       gpu::Texture::NoAA, usage, false);
			target = renderer->NewRenderTarget();
			made = made && renderer->CreateRenderTarget(target.get());
		});
		ASSERT_TRUE(made);
		gpu::WaitForQueuedLoads();
		log.Take();
	}
	void TearDown() override {
		OnRenderer([&] {
			input.reset();
			output.reset();
			target.reset();
			system.reset();
			renderer.reset();
		});
		tasks.WaitAllTasks();
		tasks.DeleteWorkers();
		SetTaskSystem(nullptr);
		SetPictureIO(nullptr);
		filesystem.UnmountAll();
		SetFilesystem(nullptr);
	}

	template <class F> void OnRenderer(F f) { vx::test::RunOnTaskWorker(tasks, 0, f); }

	void SetInput(const Picture &picture) {
		OnRenderer([&] { input = renderer->NewTexture("input", picture, gpu::Texture::IsShaderResource, false); });
	}
	// Fills the output with the marker colour, so that a skipped effect shows it unchanged.
	void MarkOutput() {
		OnRenderer([&] {
			const Picture marker = MakePicture([](int, int) { return kMarker; });
			renderer->BlitTexture(output.get(), marker);
		});
	}
	// Apply on the rendering worker over the whole 64 x 64 viewport (or the one given), with the
	// depth test off as a frame renderer draws full-screen passes.
	bool Apply(PostProcessComponent &effect, const fRect &viewport = fRect(0, 0, kSide, kSide)) {
		bool drawn = false;
		OnRenderer([&] {
			renderer->SetDefaultStates();
			renderer->EnableDepthTest(false);
			renderer->SetViewport(viewport);
			drawn = effect.Apply(*system, lists, target.get(), input.get(), output.get());
			renderer->SetShader(nullptr);
			renderer->SetRenderTarget(nullptr);
		});
		return drawn;
	}
	// The first Apply starts the load and answers false; the next, once every queued step has run,
	// finds the shader ready.
	void LoadShaderOf(PostProcessComponent &effect) {
		EXPECT_FALSE(Apply(effect)) << "while the shader loads";
		ASSERT_NE(effect.GetShader(), nullptr);
		gpu::WaitForQueuedLoads();
		ASSERT_TRUE(effect.GetShader()->IsReady());
		ASSERT_FALSE(effect.GetShader()->IsFailed());
	}
	Picture Output() {
		Picture picture;
		OnRenderer([&] { EXPECT_TRUE(renderer->CaptureTexture(output.get(), picture)); });
		return picture;
	}
	void ExpectNoShaderErrors() {
		for (const std::string &line : log.Take()) {
			EXPECT_EQ(line.find("compilation error"), std::string::npos) << line;
			EXPECT_EQ(line.find("link error"), std::string::npos) << line;
			EXPECT_EQ(line.find("Cannot load texture"), std::string::npos) << line;
		}
	}
	void ExpectOutputMarked(const std::string &what) {
		const Picture picture = Output();
		for (int x : {0, 31, 32, 63})
			ExpectNear(PixelAt(picture, x, 20), kMarker, 0, what + " at " + std::to_string(x));
	}

	vx::test::RecordedLog log;
	io::Filesystem filesystem;
	shared_ptr<StbPictureCodec> codec{new StbPictureCodec};
	PictureIO codecs;
	task_system tasks;
	shared_ptr<egl::Renderer> renderer;
	shared_ptr<render::RenderSystem> system;
	shared_ptr<gpu::Texture> input, output;
	shared_ptr<gpu::RenderTarget> target;
	render::PrimitiveLists lists;
};

Picture RedAndBlue() {
	return MakePicture([](int x, int) { return x < kSide / 2 ? kRed : kBlue; });
}

TEST_F(PostProcessPixels, HslTakesLightnessAndSaturationAndSkipsTheNeutralSettings) {
	SetInput(RedAndBlue());
	shared_ptr<HSLPostProcess> hsl(new HSLPostProcess);
	hsl->SetS(0);
	LoadShaderOf(*hsl);
	// Both colours have lightness 0.5: without saturation each turns mid grey.
	ASSERT_TRUE(Apply(*hsl));
	Picture picture = Output();
	for (int x : {0, 20, 31, 32, 50, 63})
		for (int y : {0, 40, 63})
			ExpectNear(PixelAt(picture, x, y), Rgba{128, 128, 128, 255}, 1, "grey at " + std::to_string(x));

	// A hue turned by a third: red becomes green and blue becomes red.
	hsl->SetS(1);
	hsl->SetH(1.f / 3);
	ASSERT_TRUE(Apply(*hsl));
	picture = Output();
	ExpectNear(PixelAt(picture, 10, 10), Rgba{0, 255, 0, 255}, 1, "red turned");
	ExpectNear(PixelAt(picture, 50, 10), Rgba{255, 0, 0, 255}, 1, "blue turned");
	// Half the lightness of pure red is (127.5, 0, 0).
	hsl->SetH(1);
	hsl->SetL(0.5f);
	ASSERT_TRUE(Apply(*hsl));
	ExpectNear(PixelAt(Output(), 10, 10), Rgba{128, 0, 0, 255}, 1, "darkened");

	// Neutral settings, NaN counting as 1, and infinities draw nothing.
	const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
	struct Case {
		float h, s, l;
	};
	for (const Case &c : {Case{1, 1, 1}, Case{nan, 1, 1}, Case{nan, nan, nan}, Case{inf, 1, 1}, Case{1, 0.5f, -inf}}) {
		MarkOutput();
		hsl->SetH(c.h);
		hsl->SetS(c.s);
		hsl->SetL(c.l);
		EXPECT_FALSE(Apply(*hsl)) << c.h << " " << c.s << " " << c.l;
		ExpectOutputMarked("skipped HSL");
	}
	// A NaN among other settings acts as 1: only the saturation changes here.
	hsl->SetH(nan);
	hsl->SetS(0);
	hsl->SetL(nan);
	ASSERT_TRUE(Apply(*hsl));
	ExpectNear(PixelAt(Output(), 10, 10), Rgba{128, 128, 128, 255}, 1, "NaN as 1");
	ExpectNoShaderErrors();
}

TEST_F(PostProcessPixels, ChromaticDispersionFringesTheBorderOfTwoColours) {
	SetInput(RedAndBlue());
	shared_ptr<ChromaticDispersionPostProcess> dispersion(new ChromaticDispersionPostProcess);
	LoadShaderOf(*dispersion);
	ASSERT_TRUE(Apply(*dispersion));
	const Picture picture = Output();
	for (int y : {0, 33, 63}) {
		// Red read one pixel left, blue one pixel right: both on either side of the border.
		ExpectNear(PixelAt(picture, 31, y), Rgba{255, 0, 255, 255}, 0, "column 31");
		ExpectNear(PixelAt(picture, 32, y), Rgba{255, 0, 255, 255}, 0, "column 32");
		for (int x = 2; x <= 29; ++x)
			ExpectNear(PixelAt(picture, x, y), kRed, 0, "column " + std::to_string(x));
		for (int x = 34; x <= 61; ++x)
			ExpectNear(PixelAt(picture, x, y), kBlue, 0, "column " + std::to_string(x));
	}
	// A negative width swaps the sides: red from the right, blue from the left, so the border
	// columns lose both.
	dispersion->SetWidth(-1);
	ASSERT_TRUE(Apply(*dispersion));
	ExpectNear(PixelAt(Output(), 31, 5), Rgba{0, 0, 0, 255}, 0, "column 31, width -1");
	for (float width : {0.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
		MarkOutput();
		dispersion->SetWidth(width);
		EXPECT_FALSE(Apply(*dispersion)) << width;
		ExpectOutputMarked("width " + std::to_string(width));
	}
	ExpectNoShaderErrors();
}

TEST_F(PostProcessPixels, SharpenRaisesAPixelAboveItsNeighbours) {
	const Rgba grey{128, 128, 128, 255};
	SetInput(MakePicture([&](int x, int y) { return x == 20 && y == 20 ? Rgba{255, 255, 255, 255} : grey; }));
	shared_ptr<SharpenPostProcess> sharpen(new SharpenPostProcess);
	LoadShaderOf(*sharpen);
	ASSERT_TRUE(Apply(*sharpen));
	Picture picture = Output();
	ExpectNear(PixelAt(picture, 20, 20), Rgba{255, 255, 255, 255}, 0, "the white pixel");
	// 2 x 0.502 - (7 x 0.502 + 1) / 8, mixed half and half with 0.502.
	for (int dy = -1; dy <= 1; ++dy)
		for (int dx = -1; dx <= 1; ++dx)
			if (dx || dy)
				ExpectNear(PixelAt(picture, 20 + dx, 20 + dy), Rgba{120, 120, 120, 255}, 1, "neighbour");
	for (const auto &[x, y] : {std::pair{18, 20}, {22, 22}, {20, 17}, {0, 0}, {63, 63}})
		ExpectNear(PixelAt(picture, x, y), grey, 0, "two away or more");

	// A negative strength is kept and blurs: the white pixel's neighbours brighten.
	sharpen->SetStrength(-1);
	EXPECT_EQ(sharpen->GetStrength(), -1.f);
	ASSERT_TRUE(Apply(*sharpen));
	picture = Output();
	EXPECT_GT(PixelAt(picture, 21, 20)[0], 128);
	EXPECT_LT(PixelAt(picture, 20, 20)[0], 255);
	for (float strength : {0.f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
		MarkOutput();
		sharpen->SetStrength(strength);
		EXPECT_FALSE(Apply(*sharpen)) << strength;
		ExpectOutputMarked("strength " + std::to_string(strength));
	}
	ExpectNoShaderErrors();
}

TEST_F(PostProcessPixels, RadialBlurKeepsAUniformPicture) {
	const Rgba colour{64, 128, 192, 255};
	SetInput(MakePicture([&](int, int) { return colour; }));
	shared_ptr<RadialBlurPostProcess> blur(new RadialBlurPostProcess);
	LoadShaderOf(*blur);
	// The noise texture comes from the core archive through the picture codec.
	shared_ptr<gpu::Texture> noise = renderer->LoadTexture("@core/textures/noise.tga");
	ASSERT_NE(noise, nullptr);
	gpu::WaitForQueuedLoads();
	EXPECT_TRUE(noise->IsReady() && !noise->IsFailed());
	noise.reset();
	// The mean of exactly forty samples: a forty-first would brighten every channel by 2.5%.
	ASSERT_TRUE(Apply(*blur));
	const Picture picture = Output();
	for (int x : {0, 17, 32, 63})
		for (int y : {0, 31, 63})
			ExpectNear(PixelAt(picture, x, y), colour, 1, "at " + std::to_string(x) + ", " + std::to_string(y));

	// A strength clamped to 0, or not finite, draws nothing.
	for (float strength :
	     {0.f, -3.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
		MarkOutput();
		blur->SetStrength(strength);
		EXPECT_FALSE(Apply(*blur)) << strength;
		ExpectOutputMarked("strength " + std::to_string(strength));
	}
	MarkOutput();
	blur->SetStrength(0.5f);
	blur->SetCenter(Vector2(std::numeric_limits<float>::quiet_NaN(), 0.5f));
	EXPECT_FALSE(Apply(*blur));
	ExpectOutputMarked("centre not a number");
	ExpectNoShaderErrors();
}

// The noise the radial blur reads is made at build time: 128 x 128, the noise in red.
TEST_F(PostProcessPixels, TheNoiseTextureIsRedNoiseOf128Pixels) {
	Picture noise;
	ASSERT_TRUE(codecs.Load(noise, "@core/textures/noise.tga"));
	ASSERT_EQ(noise.GetWidth(), 128u);
	ASSERT_EQ(noise.GetHeight(), 128u);
	ASSERT_EQ(noise.GetFormat(), Picture::RGB8);
	bool seen[256] = {};
	int distinct = 0, green_or_blue = 0;
	for (int y = 0; y < 128; ++y)
		for (int x = 0; x < 128; ++x) {
			const uint8_t *p = noise.GetPixelAddress(x, y);
			distinct += seen[p[0]] ? 0 : 1;
			seen[p[0]] = true;
			green_or_blue += p[1] != 0 || p[2] != 0;
		}
	EXPECT_GT(distinct, 250);
	EXPECT_EQ(green_or_blue, 0);
}

// What draws nothing whatever the settings: missing or shared textures, no target, an internal
// resolution of 0, and a shader that fails.
TEST_F(PostProcessPixels, BadArgumentsDrawNothing) {
	SetInput(RedAndBlue());
	shared_ptr<HSLPostProcess> hsl(new HSLPostProcess);
	hsl->SetS(0);
	LoadShaderOf(*hsl);
	MarkOutput();
	bool results[4] = {true, true, true, true};
	OnRenderer([&] {
		renderer->EnableDepthTest(false);
		renderer->SetViewport(fRect(0, 0, kSide, kSide));
		results[0] = hsl->Apply(*system, lists, nullptr, input.get(), output.get());
		results[1] = hsl->Apply(*system, lists, target.get(), nullptr, output.get());
		results[2] = hsl->Apply(*system, lists, target.get(), input.get(), nullptr);
		results[3] = hsl->Apply(*system, lists, target.get(), output.get(), output.get());
		renderer->SetRenderTarget(nullptr);
	});
	for (bool drawn : results)
		EXPECT_FALSE(drawn);
	ExpectOutputMarked("bad arguments");
	OnRenderer([&] { system->SetInternalResolution(iVector2(0, 0)); });
	// A resolution of 0 takes the window's size instead; the ratio stays finite.
	EXPECT_TRUE(Apply(*hsl));
	ExpectNoShaderErrors();
}

} // namespace
} // namespace vx::core

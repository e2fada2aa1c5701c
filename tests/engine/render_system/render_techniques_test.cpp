// The render techniques' textures and targets: names, formats, sizes, sample levels and
// attachments, complete on the GL renderer, recreated by every SetRenderTechnique.
#include "tests/engine/render_system/render_system_fixture.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

namespace vx::render {
namespace {

using Access = RenderSystemTestAccess;
using gpu::Texture;

// Runs a render system on the GL renderer and checks the textures and targets it builds. SetUp
// initialises the system, and the tests then change the sample count, the resolution, the
// technique or the capability flags. SetAA only stores a value, so a test must follow it with
// SetInternalResolution or SetRenderTechnique before it looks at the result. Getter results are
// fetched again after such a call, because the textures have been replaced.
class RenderTechniques : public test::RenderSystemFixture {
protected:
	void SetUp() override {
		RenderSystemFixture::SetUp();
		ASSERT_TRUE(system->Initialize(renderer.get()));
	}

	// The ASSERT leaves only this helper when the texture is null, so the calling test goes on
	// with its other checks. The name is streamed into the messages because one test calls this
	// for several textures.
	void ExpectTexture(gpu::Texture *texture, const char *name, int width, int height, Texture::Format format,
	                   Texture::AA aa = Texture::NoAA) {
		ASSERT_NE(texture, nullptr) << name;
		EXPECT_EQ(texture->GetName(), string(name));
		EXPECT_EQ(texture->width, width) << name;
		EXPECT_EQ(texture->height, height) << name;
		EXPECT_EQ(texture->format, format) << name;
		EXPECT_EQ(texture->aa, aa) << name;
		EXPECT_TRUE(texture->IsReady() && !texture->IsFailed()) << name;
	}
};

TEST_F(RenderTechniques, ForwardMakesComposeDepthMultisampleAndFrameCopy) {
	// The order matters: SetAA by itself rebuilds nothing, and the resolution change after it
	// creates the textures with four samples.
	system->SetAA(4);
	system->SetInternalResolution(iVector2(40, 24));
	ExpectTexture(system->GetComposeTexture(0), "t_compose0", 40, 24, Texture::RGBA8);
	ExpectTexture(system->GetComposeTexture(1), "t_compose1", 40, 24, Texture::RGBA8);
	ExpectTexture(system->GetDepthTexture(), "t_depth", 40, 24, Texture::Depth);
	ExpectTexture(system->GetColorAATexture(), "t_color_aa", 40, 24, Texture::RGBA8, Texture::MSAA4x);
	ExpectTexture(system->GetDepthAATexture(), "t_depth_aa", 40, 24, Texture::Depth, Texture::MSAA4x);
	// The frame copy is divided by the effects scale, which is 2 here: 40x24 becomes 20x12.
	ExpectTexture(system->GetFramebufferTexture(), "t_framebuffer", 20, 12, Texture::RGBAF);
	for (uint32_t i = 0; i < 4; ++i)
		EXPECT_EQ(system->GetGBufferTexture(i), nullptr) << i;

	// Forward draws into the multisample pair, while the compose target has the single-sample
	// compose texture 0 and the plain depth texture. Both attachments of one target must agree in
	// sample count, or GL reports it incomplete.
	gpu::RenderTarget *main = system->GetMainRenderTarget();
	EXPECT_EQ(main->color_count, 1u);
	EXPECT_EQ(main->color_textures[0].get(), system->GetColorAATexture());
	EXPECT_EQ(main->depth_texture.get(), system->GetDepthAATexture());
	gpu::RenderTarget *compose = system->GetComposeRenderTarget();
	EXPECT_EQ(compose->color_count, 1u);
	EXPECT_EQ(compose->color_textures[0].get(), system->GetComposeTexture(0));
	EXPECT_EQ(compose->depth_texture.get(), system->GetDepthTexture());
	EXPECT_TRUE(IsComplete(main));
	EXPECT_TRUE(IsComplete(compose));
}

TEST_F(RenderTechniques, DeferredPutsFourFloatTexturesAndDepthOnTheMainTarget) {
	system->SetRenderTechnique(RenderSystem::TechniqueDeferred);
	EXPECT_EQ(system->GetRenderTechnique(), RenderSystem::TechniqueDeferred);
	const char *const names[4] = {"t_gbuffer0", "t_gbuffer1", "t_gbuffer2", "t_gbuffer3"};
	gpu::RenderTarget *main = system->GetMainRenderTarget();
	// Fatal, because the loop below reads four colour slots.
	ASSERT_EQ(main->color_count, 4u);
	for (uint32_t i = 0; i < 4; ++i) {
		ExpectTexture(system->GetGBufferTexture(i), names[i], 64, 64, Texture::RGBAF);
		EXPECT_EQ(main->color_textures[i].get(), system->GetGBufferTexture(i));
	}
	ExpectTexture(system->GetDepthTexture(), "t_depth", 64, 64, Texture::Depth);
	// Deferred has no multisample pair, so the main and compose targets share one depth texture,
	// and what the main pass writes to it is there for composing.
	EXPECT_EQ(main->depth_texture.get(), system->GetDepthTexture());
	EXPECT_EQ(system->GetComposeRenderTarget()->depth_texture.get(), system->GetDepthTexture());
	EXPECT_EQ(system->GetColorAATexture(), nullptr);
	EXPECT_EQ(system->GetDepthAATexture(), nullptr);
	EXPECT_TRUE(IsComplete(main));
	EXPECT_TRUE(IsComplete(system->GetComposeRenderTarget()));

	// Back to forward with samples: the g-buffer textures leave the main target, which is whole.
	system->SetAA(4);
	system->SetRenderTechnique(RenderSystem::TechniqueForward);
	main = system->GetMainRenderTarget();
	EXPECT_EQ(main->color_count, 1u);
	// Slot 0 is taken over by the forward colour texture, so only slots 1 to 3 have to be empty. A
	// float texture left in one of them would stay attached beside the multisample ones.
	for (uint32_t i = 1; i < 4; ++i)
		EXPECT_EQ(main->color_textures[i].get(), nullptr) << i;
	EXPECT_TRUE(IsComplete(main));
	system->SetRenderTechnique(RenderSystem::TechniqueDeferred);
	EXPECT_TRUE(IsComplete(system->GetMainRenderTarget()));
}

// The sample count read as a level, under forward, with every target complete: the renderer
// takes no more samples than GL offers.
TEST_F(RenderTechniques, TheSampleCountGivesTheMultisampleLevel) {
	// A count between two levels goes up to the next one: 3 gives 4x, 5 gives 8x, 9 and 15 give
	// 16x. Counts 0 and 1 mean no multisampling, and 16 is expected as NoAA.
	const struct {
		uint32_t samples;
		Texture::AA aa;
	} cases[] = {{0, Texture::NoAA},     {1, Texture::NoAA},   {2, Texture::MSAA2x}, {3, Texture::MSAA4x},
	             {4, Texture::MSAA4x},   {5, Texture::MSAA8x}, {8, Texture::MSAA8x}, {9, Texture::MSAA16x},
	             {15, Texture::MSAA16x}, {16, Texture::NoAA}};
	GLint max_samples = 0;
	glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
	for (const auto &c : cases) {
		system->SetAA(c.samples);
		// Setting the technique again, though it is unchanged, is what applies the new sample
		// count.
		system->SetRenderTechnique(RenderSystem::TechniqueForward);
		ASSERT_NE(system->GetColorAATexture(), nullptr) << c.samples;
		EXPECT_EQ(system->GetColorAATexture()->aa, c.aa) << c.samples;
		EXPECT_EQ(system->GetDepthAATexture()->aa, c.aa) << c.samples;
		EXPECT_TRUE(IsComplete(system->GetMainRenderTarget())) << c.samples;
		EXPECT_TRUE(IsComplete(system->GetComposeRenderTarget())) << c.samples;
		// Only a multisample level is looked up as a renderbuffer. The level on the texture stays
		// as asked even where GL offers less, so the real count is tested as a range, above 1 and
		// up to the GL limit, not as an exact number.
		if (c.aa != Texture::NoAA) {
			GLint samples = 0;
			glBindRenderbuffer(GL_RENDERBUFFER, system->GetColorAATexture()->GetNativeHandle());
			glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
			EXPECT_GT(samples, 1) << c.samples;
			EXPECT_LE(samples, max_samples) << c.samples;
		}
	}
	// GL keeps an error until it is asked for, so this one check covers the calls of all rows,
	// including storage requested with too many samples.
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RenderTechniques, SetAAAloneRecreatesNothing) {
	gpu::Texture *color = system->GetColorAATexture();
	system->SetAA(4);
	EXPECT_EQ(system->GetColorAATexture(), color);
	EXPECT_EQ(color->aa, Texture::NoAA);
	// The fixture's window is 64x64 already, so the size does not change; the call still rebuilds
	// the textures and so picks up the stored sample count.
	system->SetInternalResolution(iVector2(64, 64));
	EXPECT_NE(system->GetColorAATexture(), color);
	EXPECT_EQ(system->GetColorAATexture()->aa, Texture::MSAA4x);
}

TEST_F(RenderTechniques, SizesComeFromTheResolutionOrTheWindow) {
	// A zero in either component discards the whole resolution and takes the 64x64 window, so
	// 1280x0 does not become 1280x64. The frame copy is halved with integer division: 1279x719
	// gives 639x359, and 1x1 gives 0x0.
	const struct {
		iVector2 resolution, used, frame_copy;
	} cases[] = {{{1279, 719}, {1279, 719}, {639, 359}},
	             {{0, 0}, {64, 64}, {32, 32}},
	             {{1280, 0}, {64, 64}, {32, 32}},
	             {{0, 30}, {64, 64}, {32, 32}},
	             {{1, 1}, {1, 1}, {0, 0}}};
	for (const auto &c : cases) {
		// Empties the log, so that the comparison below also proves that one resolution change
		// sets the technique exactly once.
		log.Take();
		system->SetInternalResolution(c.resolution);
		EXPECT_EQ(system->GetInternalResolution(), c.used) << c.resolution.x << "x" << c.resolution.y;
		EXPECT_EQ(Lines("debug|SetRenderTechnique"),
		          std::vector<std::string>{"debug|SetRenderTechnique(): " + std::to_string(c.used.x) + "x" +
		                                   std::to_string(c.used.y)});
		EXPECT_EQ(system->GetComposeTexture(0)->width, c.used.x);
		EXPECT_EQ(system->GetComposeTexture(0)->height, c.used.y);
		EXPECT_EQ(system->GetFramebufferTexture()->width, c.frame_copy.x);
		EXPECT_EQ(system->GetFramebufferTexture()->height, c.frame_copy.y);
	}
}

TEST_F(RenderTechniques, AnEffectsScaleOfZeroNeverDivides) {
	// A scale of 0 leaves the frame copy at full size, 20x10. With 3 the integer division gives
	// 6x3. The scale is read when the textures are made, hence the resolution call after each
	// change.
	Access::SetEffectsScale(*system, 0);
	system->SetInternalResolution(iVector2(20, 10));
	ExpectTexture(system->GetFramebufferTexture(), "t_framebuffer", 20, 10, Texture::RGBAF);
	Access::SetEffectsScale(*system, 3);
	system->SetInternalResolution(iVector2(20, 10));
	ExpectTexture(system->GetFramebufferTexture(), "t_framebuffer", 6, 3, Texture::RGBAF);
}

// Without off-screen rendering deferred falls back to forward, and forward makes no depth texture
// for the compose target.
TEST_F(RenderTechniques, WithoutOffscreenRenderingOnlyForwardTargetsAreMade) {
	// Replaces the flags with the shadow bit alone, which takes away the off-screen bit after the
	// targets were already built.
	Access::SetCapabilityFlags(*system, CapabilityShadowMaps);
	gpu::Texture *old_depth = system->GetComposeRenderTarget()->depth_texture.get();
	system->SetRenderTechnique(RenderSystem::TechniqueDeferred);
	EXPECT_EQ(system->GetRenderTechnique(), RenderSystem::TechniqueForward);
	for (uint32_t i = 0; i < 4; ++i)
		EXPECT_EQ(system->GetGBufferTexture(i), nullptr) << i;
	// The system lets go of its own depth texture, but the compose target keeps the reference it
	// had, which is why old_depth can still be compared below.
	EXPECT_EQ(system->GetDepthTexture(), nullptr);
	EXPECT_NE(system->GetColorAATexture(), nullptr);
	EXPECT_NE(system->GetComposeTexture(0), nullptr);
	EXPECT_NE(system->GetFramebufferTexture(), nullptr);
	EXPECT_EQ(system->GetComposeRenderTarget()->depth_texture.get(), old_depth) << "left as it was";
}

// Without the shadow bit a full initialisation makes no shadow target or map.
TEST_F(RenderTechniques, WithoutShadowMapsNoShadowTargetIsMade) {
	// The old system is released before the new one is constructed. The flags must be set before
	// Initialize, since that is where the shadow target and map would be made.
	system.reset();
	system = new RenderSystem;
	Access::SetCapabilityFlags(*system, CapabilityOffscreen);
	log.Take();
	ASSERT_TRUE(system->Initialize(renderer.get()));
	EXPECT_TRUE(Lines("debug|Create shadow maps").empty());
	EXPECT_EQ(system->GetShadowRenderTarget(), nullptr);
	EXPECT_EQ(system->GetShadowMap(), nullptr);
	// The size is a setting and keeps its value even with no map behind it.
	EXPECT_EQ(system->GetShadowMapSize(), 1024);
	EXPECT_NE(system->GetMainRenderTarget(), nullptr);
}

TEST_F(RenderTechniques, EverySetRenderTechniqueMakesNewTextures) {
	system->SetRenderTechnique(RenderSystem::TechniqueDeferred);
	// These references keep the old textures alive, so a new texture cannot be given the same
	// address and the pointer comparisons below are reliable.
	shared_ptr<gpu::Texture> old_compose(system->GetComposeTexture(0));
	shared_ptr<gpu::Texture> old_gbuffer(system->GetGBufferTexture(2));
	shared_ptr<gpu::Texture> old_frame(system->GetFramebufferTexture());
	system->SetRenderTechnique(RenderSystem::TechniqueDeferred);
	EXPECT_NE(system->GetComposeTexture(0), old_compose.get());
	EXPECT_NE(system->GetGBufferTexture(2), old_gbuffer.get());
	EXPECT_NE(system->GetFramebufferTexture(), old_frame.get());
	// The targets hold only the new ones: the old ones are this test's alone.
	EXPECT_EQ(old_compose->get_refcount(), 1);
	// A count of 1 is the reference held here; a target or the system still holding the texture
	// would make it higher.
	EXPECT_EQ(old_gbuffer->get_refcount(), 1);
	EXPECT_EQ(old_frame->get_refcount(), 1);
	EXPECT_TRUE(IsComplete(system->GetMainRenderTarget()));
}

} // namespace
} // namespace vx::render

// Render targets on a real GL context: attachments, draw buffers, completeness messages, clears read
// back in their byte order, copies between targets, and which frame buffer GL draws into after each.
#include "engine/renderer/gl/gl_render_target.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_texture.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/gl/open_renderer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vx::iRect;
using vx::shared_ptr;
using vx::gpu::Renderer;
using vx::gpu::RenderTarget;
using vx::gpu::Texture;
using Bytes = std::vector<uint8_t>;

// Helpers shared by the render target tests. Textures made with the defaults are 8 x 4, so they
// fit together as attachments of one target, and a rectangle such as (6, 2, 8, 4) lies in the
// corner opposite the origin.
class RenderTargets : public vx::test::OpenRenderer {
protected:
	// A failed creation is recorded as a test failure, but the texture is still returned and the
	// test runs on: gtest's ASSERT macros cannot be used in a function that returns a value.
	shared_ptr<Texture> NewTexture(Texture::Format format = Texture::RGBA8, Texture::AA aa = Texture::NoAA,
	                               uint32_t width = 8, uint32_t height = 4) {
		shared_ptr<Texture> texture(renderer->NewTexture("rt"));
		EXPECT_TRUE(renderer->CreateTexture(texture, width, height, format, aa, Texture::UsageDefault, false));
		return texture;
	}
	shared_ptr<RenderTarget> NewTarget() {
		shared_ptr<RenderTarget> target(renderer->NewRenderTarget());
		EXPECT_TRUE(renderer->CreateRenderTarget(target));
		return target;
	}
	// The cast is unchecked and relies on the target having come from the GL renderer. A result of
	// 0 means the target has no frame buffer of its own, as after FreeRenderTarget.
	GLuint Fbo(RenderTarget *target) { return static_cast<vx::egl::RenderTarget *>(target)->fbo; }
	// The frame buffer GL draws into, asked of GL and not of the renderer, since the two may
	// differ after a read or a blit. Starting at -1 keeps a failed query from passing for 0, the
	// window's frame buffer.
	GLint Bound() {
		GLint name = -1;
		glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
		return name;
	}
	// Draw buffers are state of the frame buffer bound for drawing, so the target must be set
	// before this is asked.
	GLint DrawBuffer(int i) {
		GLint value = -1;
		glGetIntegerv(GL_DRAW_BUFFER0 + i, &value);
		return value;
	}
	// The end edges are exclusive and a pixel takes four bytes: (0, 0, 2, 2) gives 2 * 2 * 4 = 16.
	// The 0xEE filling occurs in none of the expected colours, so a read that writes nothing
	// cannot pass. Reading also makes the target the renderer's current one.
	Bytes Read(RenderTarget *target, const iRect &rect) {
		Bytes pixels(size_t(rect.ex - rect.sx) * size_t(rect.ey - rect.sy) * 4, 0xEE);
		renderer->ReadRenderTargetColorPixels(target, pixels.data(), rect);
		return pixels;
	}
	// Taking the lines empties the log, so each call reports only what was logged since the one
	// before, and lines of other kinds are dropped with it. Searching backwards from position 0
	// can match only at the start of a line.
	std::vector<std::string> Errors() {
		std::vector<std::string> errors;
		for (const std::string &line : log.Take())
			if (line.rfind("error|", 0) == 0)
				errors.push_back(line);
		return errors;
	}
	vx::test::RecordedLog log;
};

TEST_F(RenderTargets, ClearsBothColourTexturesAndReadsThemBackBlueFirst) {
	shared_ptr<Texture> first = NewTexture(), second = NewTexture(), depth = NewTexture(Texture::Depth);
	shared_ptr<RenderTarget> target = NewTarget();
	ASSERT_NE(Fbo(target), 0u);
	Texture *both[] = {first.get(), second.get()};
	// The position in the array picks the attachment point: first goes to colour attachment 0,
	// second to 1. The textures are only recorded here and reach the frame buffer when the target
	// is bound.
	renderer->SetRenderTargetColorTexture(target, both, 2);
	renderer->SetRenderTargetDepthTexture(target, depth);
	renderer->SetRenderTarget(target);
	EXPECT_EQ(Bound(), GLint(Fbo(target)));
	EXPECT_EQ(renderer->GetRenderTarget(), target.get());
	EXPECT_EQ(DrawBuffer(0), GL_COLOR_ATTACHMENT0);
	EXPECT_EQ(DrawBuffer(1), GL_COLOR_ATTACHMENT1);
	EXPECT_TRUE(renderer->CheckRenderTarget());
	renderer->SetViewport(vx::fRect(0, 0, 8, 4));
	// Half of 255 is 127.5, expected back as 128. Red, green and blue all differ, so channels read
	// in the wrong order would show.
	renderer->Clear(vx::Color(1, 0.5f, 0, 1), 1, Renderer::ClearAll);

	// Blue, green, red, alpha; 2 x 2 pixels are 16 bytes.
	const Bytes orange{0, 128, 255, 255};
	Bytes expected;
	for (int i = 0; i < 4; ++i)
		expected.insert(expected.end(), orange.begin(), orange.end());
	EXPECT_EQ(Read(target, iRect(0, 0, 2, 2)), expected);
	// The second attachment was cleared too: read it through a target of its own.
	shared_ptr<RenderTarget> only_second = NewTarget();
	// A texture given alone goes to slot 0. This target is not set before the read, so the read
	// itself has to attach the texture.
	renderer->SetRenderTargetColorTexture(only_second, second.get());
	EXPECT_EQ(Read(only_second, iRect(6, 2, 8, 4)), expected);
	EXPECT_EQ(renderer->GetRenderTarget(), only_second.get()) << "the read leaves its target current";
	EXPECT_EQ(Bound(), GLint(Fbo(target))) << "while GL is back on the frame buffer bound before";

	// Without an argument the window's frame buffer, GL name 0, is bound again and the renderer
	// has no current target.
	renderer->SetRenderTarget();
	EXPECT_EQ(Bound(), 0);
	EXPECT_EQ(renderer->GetRenderTarget(), nullptr);
	EXPECT_TRUE(renderer->CheckRenderTarget()) << "the window's frame buffer is complete";
	EXPECT_TRUE(Errors().empty());
}

// Only what the target records is checked here, so it gets no frame buffer and is not bound.
TEST_F(RenderTargets, SlotsFollowTheArrayAndTheSingleForm) {
	shared_ptr<Texture> a = NewTexture(), b = NewTexture();
	shared_ptr<RenderTarget> target(renderer->NewRenderTarget());
	// One texture more than there are slots, alternating so that slot 0 holds a and slot 1 holds
	// b.
	Texture *nine[9] = {a.get(), b.get(), a.get(), b.get(), a.get(), b.get(), a.get(), b.get(), a.get()};
	renderer->SetRenderTargetColorTexture(target, nine, 9);
	EXPECT_EQ(target->color_count, 8u) << "eight slots, never more";
	renderer->SetRenderTargetColorTexture(target, nullptr, 3);
	EXPECT_EQ(target->color_count, 0u) << "a missing array sets nothing";
	renderer->SetRenderTargetColorTexture(target, nine, 2);
	// Slots 0 and 1 hold a and b before this call. The single form writes b to slot 0 and sets the
	// count to 1 without clearing slot 1, so color_count, not a null slot, tells which textures
	// are in use.
	renderer->SetRenderTargetColorTexture(target, b.get());
	EXPECT_EQ(target->color_count, 1u);
	EXPECT_EQ(target->color_textures[0].get(), b.get());
	EXPECT_EQ(target->color_textures[1].get(), b.get()) << "slots past the count keep their texture";
	// Null targets are ignored.
	renderer->SetRenderTargetColorTexture(nullptr, a.get());
	renderer->SetRenderTargetDepthTexture(nullptr, a.get());
	// The pixel pointer is null as well, so the target has to be checked before anything is
	// written. These calls pass by returning at all.
	renderer->ReadRenderTargetColorPixels(nullptr, nullptr, iRect(0, 0, 1, 1));
	renderer->BlitRenderTarget(nullptr, target, iRect(0, 0, 1, 1), iRect(0, 0, 1, 1));
}

TEST_F(RenderTargets, EveryColourTextureIsDrawnIntoAndNullSlotsAreSkipped) {
	std::vector<shared_ptr<Texture>> textures;
	std::vector<Texture *> slots;
	for (int i = 0; i < 6; ++i) {
		textures.push_back(NewTexture());
		slots.push_back(textures.back().get());
	}
	// The count stays 6, so the slots after the gap keep their own attachment points: slot 3 is
	// still colour attachment 3 and does not move down to 2.
	slots[2] = nullptr;
	shared_ptr<RenderTarget> target = NewTarget();
	renderer->SetRenderTargetColorTexture(target, slots.data(), 6);
	renderer->SetRenderTarget(target);
	for (int i = 0; i < 6; ++i)
		EXPECT_EQ(DrawBuffer(i), GLint(GL_COLOR_ATTACHMENT0 + i)) << i;
	GLint attached = -1;
	glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
	                                      &attached);
	EXPECT_EQ(attached, GL_NONE);
	// Slot 2 has a draw buffer with nothing attached to it, and the target must still count as
	// complete.
	EXPECT_TRUE(renderer->CheckRenderTarget());
	renderer->SetRenderTarget();
}

// A target bound again keeps what its frame buffer holds: each change between binds (a texture
// swapped, one removed from the depth point, a texture freed whose GL name the next texture gets
// while the target is not bound) reaches the frame buffer at the next bind.
TEST_F(RenderTargets, RebindingAttachesWhatChangedSinceTheLastBind) {
	// Asks about the frame buffer bound at the moment of the call, so the target has to be set
	// first. An empty attachment point gives 0.
	auto attached = [](GLenum point) {
		GLint name = -1;
		glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
		return name;
	};
	auto name = [](const shared_ptr<Texture> &t) { return GLint(static_cast<vx::egl::Texture &>(*t).gl_name); };
	// Leaves the target set and returns its first pixel as blue, green, red, alpha; opaque red
	// comes back as 0, 0, 255, 255.
	auto clear_and_read = [&](RenderTarget *target, const vx::Color &colour) {
		renderer->SetRenderTarget(target);
		renderer->SetViewport(vx::fRect(0, 0, 8, 4));
		renderer->Clear(colour, 1, Renderer::ClearAll);
		return Read(target, iRect(0, 0, 1, 1));
	};
	shared_ptr<Texture> first = NewTexture(), second = NewTexture(), depth = NewTexture(Texture::Depth);
	shared_ptr<RenderTarget> target = NewTarget();
	renderer->SetRenderTargetColorTexture(target, first.get());
	renderer->SetRenderTargetDepthTexture(target, depth);
	EXPECT_EQ(clear_and_read(target, vx::Color(1, 0, 0, 1)), (Bytes{0, 0, 255, 255}));
	renderer->SetRenderTarget();
	renderer->SetRenderTarget(target);
	EXPECT_EQ(attached(GL_COLOR_ATTACHMENT0), name(first)) << "bound again unchanged";
	EXPECT_EQ(attached(GL_DEPTH_ATTACHMENT), name(depth));

	// The target is still the current one while its textures change, so setting it again must look
	// for changes and not stop because it is already bound.
	renderer->SetRenderTargetColorTexture(target, second.get());
	renderer->SetRenderTargetDepthTexture(target, nullptr);
	renderer->SetRenderTarget(target);
	EXPECT_EQ(attached(GL_COLOR_ATTACHMENT0), name(second)) << "a swapped texture";
	EXPECT_EQ(attached(GL_DEPTH_ATTACHMENT), 0) << "a removed depth texture";

	// Freed while the target is not bound, GL keeps the frame buffer's hold on it; a driver may give
	// the next texture the same name (Mesa hands out fresh ones, so here this checks the draw only).
	renderer->SetRenderTarget();
	// Noted before the texture is freed, and used only in the failure message below.
	const GLint freed = name(second);
	renderer->FreeTexture(second);
	shared_ptr<Texture> next = NewTexture();
	renderer->SetRenderTargetColorTexture(target, next.get());
	EXPECT_EQ(clear_and_read(target, vx::Color(0, 1, 0, 1)), (Bytes{0, 255, 0, 255}))
	    << "the new texture (name " << name(next) << ", freed " << freed << ") is drawn into";
	renderer->SetRenderTarget();
	// Another frame buffer with the same texture shows that the clear reached the texture itself,
	// not storage the first frame buffer was still holding.
	shared_ptr<RenderTarget> reader = NewTarget();
	renderer->SetRenderTargetColorTexture(reader, next.get());
	EXPECT_EQ(Read(reader, iRect(0, 0, 1, 1)), (Bytes{0, 255, 0, 255})) << "read through another target";
	EXPECT_TRUE(Errors().empty());
}

// Some GL versions call a frame buffer incomplete when its draw or read buffer names an empty
// attachment point. With no colour texture both therefore have to be GL_NONE.
TEST_F(RenderTargets, DepthOnlyTargetsDrawNoColour) {
	shared_ptr<Texture> depth = NewTexture(Texture::Depth);
	shared_ptr<RenderTarget> target = NewTarget();
	renderer->SetRenderTargetDepthTexture(target, depth);
	renderer->SetRenderTarget(target);
	EXPECT_EQ(DrawBuffer(0), GL_NONE);
	GLint read = -1;
	glGetIntegerv(GL_READ_BUFFER, &read);
	EXPECT_EQ(read, GL_NONE);
	EXPECT_TRUE(renderer->CheckRenderTarget());
}

TEST_F(RenderTargets, IncompleteTargetsSayWhy) {
	// No attachment at all.
	shared_ptr<RenderTarget> empty = NewTarget();
	renderer->SetRenderTarget(empty);
	EXPECT_FALSE(renderer->CheckRenderTarget());
	EXPECT_EQ(Errors(), std::vector<std::string>{"error|RenderTarget: Missing attachment"});

	// A multisampled colour buffer beside a plain depth texture.
	shared_ptr<Texture> msaa = NewTexture(Texture::RGBA8, Texture::MSAA4x), depth = NewTexture(Texture::Depth);
	// Both textures are 8 x 4, so the sample count is the mismatch that GL has to report.
	shared_ptr<RenderTarget> mixed = NewTarget();
	renderer->SetRenderTargetColorTexture(mixed, msaa.get());
	renderer->SetRenderTargetDepthTexture(mixed, depth);
	renderer->SetRenderTarget(mixed);
	EXPECT_FALSE(renderer->CheckRenderTarget());
	EXPECT_EQ(Errors(), std::vector<std::string>{
	                        "error|RenderTarget: Incomplete multisample (make sure that all attachments are using "
	                        "the same dimensions, bit depth and AA mode)"});
	// The renderer would otherwise go on holding the incomplete target as its current one.
	renderer->SetRenderTarget();
}

TEST_F(RenderTargets, BlitsCopyBetweenTargetsAndRestoreTheBoundFrameBuffer) {
	shared_ptr<Texture> from_color = NewTexture(), to_color = NewTexture();
	shared_ptr<RenderTarget> from = NewTarget(), to = NewTarget();
	renderer->SetRenderTargetColorTexture(from, from_color.get());
	renderer->SetRenderTargetColorTexture(to, to_color.get());
	renderer->SetViewport(vx::fRect(0, 0, 8, 4));
	renderer->SetRenderTarget(to);
	// Blue in the destination and green in the source tell copied pixels from untouched ones.
	renderer->Clear(vx::Color(0, 0, 1, 1), 1, Renderer::ClearColor);
	renderer->SetRenderTarget(from);
	renderer->Clear(vx::Color(0, 1, 0, 1), 1, Renderer::ClearColor);
	// With the window's frame buffer bound before the copy, finding 0 bound afterwards shows that
	// the binding was put back and not left on either target.
	renderer->SetRenderTarget();

	// Colour only: the left half of the destination becomes green.
	renderer->BlitRenderTarget(from, to, iRect(0, 0, 4, 4), iRect(0, 0, 4, 4), true, false);
	EXPECT_EQ(renderer->GetRenderTarget(), to.get());
	EXPECT_EQ(Bound(), 0) << "GL draws into the frame buffer bound before the copy";
	// Two pixels across the edge of the copy: x = 3 is the last copied column, green, and x = 4
	// the first untouched one, blue, which is 255, 0, 0, 255 with blue first.
	EXPECT_EQ(Read(to, iRect(3, 0, 5, 1)), (Bytes{0, 255, 0, 255, 255, 0, 0, 255}));
	EXPECT_TRUE(Errors().empty());
	// After the blit and the read the renderer's current target is still the destination while GL
	// draws into the window; this brings the two together again.
	renderer->SetRenderTarget();
}

TEST_F(RenderTargets, FrameBuffersAreMadeOnceAndFreedWhileOpen) {
	shared_ptr<RenderTarget> target = NewTarget();
	const GLuint name = Fbo(target);
	EXPECT_TRUE(renderer->CreateRenderTarget(target));
	EXPECT_EQ(Fbo(target), name) << "a second creation keeps the frame buffer";
	// GL makes the object at its first binding.
	renderer->SetRenderTarget(target);
	// The window's frame buffer is bound again before the free, so the name is tested while it is
	// not in use.
	renderer->SetRenderTarget();
	EXPECT_TRUE(glIsFramebuffer(name));
	renderer->FreeRenderTarget(target);
	EXPECT_EQ(Fbo(target), 0u);
	EXPECT_FALSE(glIsFramebuffer(name));

	// The renderer holds its current target: releasing ours keeps it until another is set.
	shared_ptr<RenderTarget> current = NewTarget();
	RenderTarget *raw = current.get();
	renderer->SetRenderTarget(current);
	// From here the renderer's reference alone keeps the target alive, which is why raw may still
	// be read and the count is 1.
	current.reset();
	EXPECT_EQ(renderer->GetRenderTarget(), raw);
	EXPECT_EQ(raw->get_refcount(), 1);
	// Gives up that last reference, so raw must not be used after this.
	renderer->SetRenderTarget();
}

} // namespace

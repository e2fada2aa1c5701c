/*
 * Runs the GL renderer's texture calls against a live context and checks what comes back. A
 * typical test creates a texture, blits a known byte pattern, captures it into a picture and
 * compares the bytes, then asks GL directly for the state behind the wrapper. Refusals are judged
 * by the return value or texture state, by the exact lines of a recorded log and by an empty GL
 * error queue. Uploads on the worker thread have to be waited for through IsReady before their
 * pixels are read. The last two tests cover a renderer that is already closed and the unit
 * bindings that texture work must leave alone.
 */
#include "engine/foundation/binary_blob.h"
#include "engine/picture/picture.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_texture.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/gl/test_shader.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <thread>
#include <string>
#include <vector>

namespace {

using vx::Picture;
using vx::gpu::Texture;
using vx::test::OpenRenderer;
using Bytes = std::vector<uint8_t>;

// The downcast is unchecked; it holds because the textures in these tests are made by the GL
// renderer. It opens up the GL name, target and format fields for comparison.
vx::egl::Texture *Gl(Texture *texture) { return static_cast<vx::egl::Texture *>(texture); }

// The bytes run 3, 10, 17 and so on, wrapping at 256. As 7 is odd, 256 bytes in a row are all
// different, so a shifted, swapped or padded row shows up in a comparison.
Bytes Pattern(size_t size) {
	Bytes bytes(size);
	for (size_t i = 0; i < size; ++i)
		bytes[i] = uint8_t(i * 7 + 3);
	return bytes;
}

// Copies the whole buffer, not width times texel size, so padding at the end of a row would make a
// comparison fail.
Bytes PictureBytes(const Picture &picture) {
	return Bytes(picture.GetData(), picture.GetData() + picture.GetBufferSize());
}

// Asks GL, not the wrapper, for a property of one mip level. The texture stays bound on whichever
// unit is active.
GLint LevelParameter(Texture *texture, GLint level, GLenum name) {
	// GL leaves the output alone when it rejects a query, so -1 cannot be mistaken for a size.
	GLint value = -1;
	glBindTexture(GL_TEXTURE_2D, Gl(texture)->gl_name);
	glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
	return value;
}

TEST_F(OpenRenderer, TexturesOfEachFormatHoldAndCaptureTheirBytes) {
	struct Case {
		Texture::Format format;
		GLenum internal, pixel_format, pixel_type;
		Picture::Format picture;
	};
	// Float and depth formats are checked through their GL triple; GL converts their values.
	for (const Case &c : {Case{Texture::RGBA8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, Picture::RGBA8},
	                      Case{Texture::BGRA8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, Picture::BGRA8},
	                      Case{Texture::RGBA16, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, Picture::RGBA16},
	                      Case{Texture::RGBAF, GL_RGBA16F, GL_RGBA, GL_FLOAT, Picture::RGBAF},
	                      Case{Texture::Depth, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, Picture::RGBA8},
	                      Case{Texture::DepthF, GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_FLOAT, Picture::GrayF},
	                      Case{Texture::R8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, Picture::Gray8},
	                      Case{Texture::R16, GL_R16, GL_RED, GL_UNSIGNED_SHORT, Picture::Gray16}}) {
		SCOPED_TRACE(int(c.format));
		// Five one-byte texels make a row of 5 bytes, which GL's default row alignment of 4 would
		// stretch to 8. The odd width thus catches a missing pack or unpack setting.
		const uint32_t width = 5, height = 3;
		const Bytes data = Pattern(vx::gpu::GetTexelSize(c.format) * width * height);
		vx::shared_ptr<Texture> texture(renderer->NewTexture("t"));
		ASSERT_TRUE(renderer->CreateTexture(texture, data.data(), data.size(), width, height, c.format, Texture::NoAA,
		                                    Texture::UsageDefault, false));
		EXPECT_TRUE(texture->IsReady());
		// BGRA8 shares the internal format GL_RGBA8 with RGBA8 and differs in the transfer format,
		// so upload and capture must agree on GL_BGRA for the bytes to return in order.
		EXPECT_EQ(Gl(texture)->internal_format, c.internal);
		EXPECT_EQ(Gl(texture)->pixel_format, c.pixel_format);
		EXPECT_EQ(Gl(texture)->pixel_type, c.pixel_type);
		EXPECT_EQ(Gl(texture)->gl_target, GLenum(GL_TEXTURE_2D));
		Picture picture;
		ASSERT_TRUE(renderer->CaptureTexture(texture, picture));
		EXPECT_EQ(picture.GetFormat(), c.picture);
		EXPECT_EQ(picture.GetWidth(), width);
		if (c.format == Texture::RGBA8 || c.format == Texture::BGRA8 || c.format == Texture::RGBA16 ||
		    c.format == Texture::R8 || c.format == Texture::R16)
			EXPECT_EQ(PictureBytes(picture), data) << "rows of an odd width stay tightly packed";
	}
	// GL keeps an error until it is asked for, so one query here covers the whole loop.
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Pins the row length by number: two rows of 5 bytes give a buffer of exactly 10, where rows
// aligned to 4 would take 16.
TEST_F(OpenRenderer, AnR8TextureFiveWideCapturesFiveBytesPerRow) {
	const Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
	vx::shared_ptr<Texture> texture(
	    renderer->NewTexture("r8", 5, 2, Texture::R8, Texture::NoAA, Texture::UsageDefault, false));
	renderer->BlitTexture(texture, data.data(), data.size(), 5, 2, 0, 0);
	Picture picture;
	ASSERT_TRUE(renderer->CaptureTexture(texture, picture));
	EXPECT_EQ(picture.GetFormat(), Picture::Gray8);
	EXPECT_EQ(picture.GetStride(), 5u);
	EXPECT_EQ(PictureBytes(picture), data);
}

TEST_F(OpenRenderer, AnInvalidFormatIsRefusedWithItsMessage) {
	vx::test::RecordedLog log;
	// The named invalid value and an arbitrary number cast to the enum must end in the same
	// refusal.
	for (int format : {int(Texture::InvalidFormat), 200}) {
		vx::shared_ptr<Texture> texture(renderer->NewTexture("bad"));
		EXPECT_FALSE(renderer->CreateTexture(texture, nullptr, 0, 12, 10, Texture::Format(format), Texture::NoAA,
		                                     Texture::UsageDefault, true));
		// The requested size is recorded here although nothing was allocated, unlike a refusal by
		// GL, which leaves 0 x 0.
		EXPECT_EQ(texture->GetWidth(), 12u);
		EXPECT_EQ(texture->GetHeight(), 10u);
		EXPECT_EQ(Gl(texture)->gl_name, 0u);
		EXPECT_FALSE(texture->IsReady());
	}
	std::vector<std::string> errors;
	// Lines of other levels may be in the log too, so those starting with the error prefix are
	// picked out before the exact comparison.
	for (const std::string &line : log.Take())
		if (line.rfind("error|", 0) == 0)
			errors.push_back(line);
	EXPECT_EQ(errors, (std::vector<std::string>{"error|Cannot create texture 'bad', invalid format",
	                                            "error|Cannot create texture 'bad', invalid format"}));
}

TEST_F(OpenRenderer, TexturesGlRefusesReportFailure) {
	vx::test::RecordedLog log;
	GLint max_size = 0;
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
	// Cut to 16 bits, -1 is 65535. A limit below that keeps the value too large even when it has
	// wrapped.
	ASSERT_LT(max_size, 65535);
	struct Case {
		int32_t width, height;
	};
	// Cut to 16 bits, 70000 would become 4464, a plausible size, and 65536 would become 0. The
	// refusal therefore has to rest on the full value, before any narrowing.
	for (const Case &c : {Case{max_size + 1, 4}, Case{0, 4}, Case{-3, 4}, Case{-1, 4}, Case{70000, 2},
	                      Case{100000, 100000}, Case{4, 65536}}) {
		vx::shared_ptr<Texture> texture(renderer->NewTexture("huge"));
		EXPECT_FALSE(renderer->CreateTexture(texture, nullptr, 0, c.width, c.height, Texture::RGBA8, Texture::NoAA,
		                                     Texture::UsageDefault, true))
		    << c.width;
		EXPECT_FALSE(texture->IsReady());
		EXPECT_EQ(Gl(texture)->gl_name, 0u);
		// A refused size is not recorded, wrapped or not.
		EXPECT_EQ(texture->GetWidth(), 0u) << c.width;
		EXPECT_EQ(texture->GetHeight(), 0u) << c.width;
		// With no GL name there is nothing to read, so the capture has to report failure instead
		// of returning an empty picture as a success.
		Picture picture;
		EXPECT_FALSE(renderer->CaptureTexture(texture, picture));
		std::vector<std::string> errors;
		for (const std::string &line : log.Take())
			if (line.rfind("error|", 0) == 0)
				errors.push_back(line);
		EXPECT_EQ(errors, std::vector<std::string>{"error|Cannot create texture 'huge', OpenGL refused its storage"})
		    << c.width;
	}
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "the refusal leaves no error behind";
}

TEST_F(OpenRenderer, ARefusedResizeKeepsTheSizeGlHolds) {
	vx::test::RecordedLog log;
	GLint max_size = 0;
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
	const Bytes data = Pattern(4 * 4 * 4);
	vx::shared_ptr<Texture> texture(
	    renderer->NewTexture("small", 4, 4, Texture::RGBA8, Texture::NoAA, Texture::UsageDefault, false));
	renderer->BlitTexture(texture, data.data(), data.size(), 4, 4, 0, 0);
	struct Case {
		uint32_t width, height;
	};
	// 30000 x 30000 at 4 bytes a texel asks for 3.6 billion bytes. Cut to 16 bits, 70000 would
	// turn into 4464 and 0xFFFFFFFF into 65535, so a narrowed size must not be what is checked or
	// stored.
	for (const Case &c : {Case{uint32_t(max_size) + 1, 4}, Case{30000, 30000}, Case{0, 4}, Case{4, 0}, Case{70000, 4},
	                      Case{0xFFFFFFFFu, 0xFFFFFFFFu}}) {
		renderer->ResizeTexture(texture, c.width, c.height);
		// The whole log is compared, so a refused resize may write this one line and nothing else.
		// Taking the lines also clears them for the next case.
		EXPECT_EQ(log.Take(),
		          std::vector<std::string>{"error|Cannot resize texture 'small', OpenGL refused its storage"})
		    << c.width << "x" << c.height;
		EXPECT_EQ(texture->GetWidth(), 4u);
		EXPECT_EQ(texture->GetHeight(), 4u);
		// A resize that replaced the storage before learning of the refusal would lose these
		// pixels, hence a capture after each case and not just a look at the size.
		Picture picture;
		ASSERT_TRUE(renderer->CaptureTexture(texture, picture));
		EXPECT_EQ(PictureBytes(picture), data) << "the old storage and its pixels stay";
	}
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenRenderer, ShortDataAndTexturesWithoutStorageAreRefused) {
	vx::test::RecordedLog log;
	const Bytes data = Pattern(4 * 4 * 4);
	vx::shared_ptr<Texture> texture(renderer->NewTexture("short"));
	// A 4 x 4 RGBA8 image needs 64 bytes; 63 are offered, so the smallest possible shortage must
	// already be noticed.
	EXPECT_FALSE(renderer->CreateTexture(texture, data.data(), data.size() - 1, 4, 4, Texture::RGBA8, Texture::NoAA,
	                                     Texture::UsageDefault, false));
	EXPECT_FALSE(texture->IsReady());
	EXPECT_EQ(log.Take(), std::vector<std::string>{"error|Cannot create texture 'short', not enough data provided"});
	// The same texture object is used again: a refusal must leave it fit for a later create.
	EXPECT_TRUE(renderer->CreateTexture(texture, data.data(), data.size(), 4, 4, Texture::RGBA8, Texture::NoAA,
	                                    Texture::UsageDefault, false));

	// Blits into a texture GL has no image for write nothing, in any thread.
	vx::shared_ptr<Texture> invalid(renderer->NewTexture("invalid"));
	// This create is refused, which leaves a texture without a GL name as the first target. The
	// second has a render buffer in place of an image.
	renderer->CreateTexture(invalid, 4, 4, Texture::InvalidFormat);
	vx::shared_ptr<Texture> multisampled(renderer->NewTexture("ms", 4, 4, Texture::RGBA8, Texture::MSAA4x));
	for (Texture *target : {invalid.get(), multisampled.get()}) {
		renderer->BlitTexture(target, data.data(), data.size(), 4, 4, 0, 0);
		renderer->BlitTextureBackground(target, data.data(), data.size(), 4, 4, 0, 0, 0);
	}
	// A background blit marks its texture as not ready until the upload ends, so a refused one has
	// to return before it touches that state.
	EXPECT_TRUE(multisampled->IsReady());
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenRenderer, MipmapsFollowUsageAndAntialiasing) {
	struct Case {
		uint32_t width, height;
		Texture::AA aa;
		Texture::Usage usage;
		bool mipmaps;
	};
	// All three cases ask for mipmaps, and the render target goes without them while its creation
	// still succeeds. 100 x 60 is not a power of two; its level 1 must be 50 wide.
	for (const Case &c : {Case{64, 64, Texture::NoAA, Texture::UsageDefault, true},
	                      Case{100, 60, Texture::NoAA, Texture::UsageDefault, true},
	                      Case{64, 64, Texture::NoAA, Texture::IsRenderTarget, false}}) {
		vx::shared_ptr<Texture> texture(
		    renderer->NewTexture("m", c.width, c.height, Texture::RGBA8, c.aa, c.usage, true));
		EXPECT_TRUE(texture->IsReady());
		EXPECT_EQ((texture->flags & Texture::FlagMipmaps) != 0, c.mipmaps) << c.width << " " << int(c.usage);
		EXPECT_EQ((texture->flags & Texture::FlagRenderTarget) != 0, c.usage == Texture::IsRenderTarget);
		// No pixels were supplied, so level 1 has to exist through the creation alone.
		if (c.mipmaps)
			EXPECT_EQ(LevelParameter(texture, 1, GL_TEXTURE_WIDTH), GLint(c.width / 2));
	}
	vx::shared_ptr<Texture> none(
	    renderer->NewTexture("n", 64, 64, Texture::RGBA8, Texture::NoAA, Texture::UsageDefault, false));
	EXPECT_EQ(none->flags & Texture::FlagMipmaps, 0);
}

TEST_F(OpenRenderer, MultisampledTexturesAreRenderBuffersWithTheSamplesGlAllows) {
	GLint max_samples = 0;
	glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
	for (Texture::AA aa : {Texture::MSAA2x, Texture::MSAA4x, Texture::MSAA8x, Texture::MSAA16x}) {
		vx::shared_ptr<Texture> texture(
		    renderer->NewTexture("ms", 32, 16, Texture::RGBA8, aa, Texture::UsageDefault, true));
		ASSERT_TRUE(texture->IsReady()) << int(aa);
		// Copied out before the free, so that GL can be asked about the same name afterwards.
		const GLuint name = Gl(texture)->gl_name;
		EXPECT_TRUE(glIsRenderbuffer(name));
		EXPECT_EQ(texture->flags & Texture::FlagMipmaps, 0);
		GLint samples = -1;
		glBindRenderbuffer(GL_RENDERBUFFER, name);
		glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
		// The shift takes the enum values as 1 to 4: MSAA2x gives 2 << 0 = 2 and MSAA16x gives 2
		// << 3 = 16.
		const GLint wanted = GLint(2) << (int(aa) - 1);
		// GL may round a count up to one it supports, never past its limit.
		EXPECT_GE(samples, wanted < max_samples ? wanted : max_samples);
		EXPECT_LE(samples, max_samples);
		Picture picture;
		EXPECT_FALSE(renderer->CaptureTexture(texture, picture)) << "a render buffer has no image to read";
		renderer->FreeTexture(texture);
		EXPECT_FALSE(glIsRenderbuffer(name));
	}
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenRenderer, FreeingTwiceDeletesOnceAndKeepsTheFormat) {
	renderer->FreeTexture(nullptr);
	vx::shared_ptr<Texture> texture(
	    renderer->NewTexture("f", 8, 8, Texture::R16, Texture::NoAA, Texture::IsRenderTarget, false));
	const GLuint name = Gl(texture)->gl_name;
	ASSERT_TRUE(glIsTexture(name));
	renderer->FreeTexture(texture);
	EXPECT_FALSE(glIsTexture(name));
	// A name GL hands out again must survive the second free.
	GLuint other = 0;
	// GL may return the name that was just deleted. The bind is what turns it into a texture
	// object; without it glIsTexture would answer false whatever the second free did.
	glGenTextures(1, &other);
	glBindTexture(GL_TEXTURE_2D, other);
	renderer->FreeTexture(texture);
	EXPECT_TRUE(glIsTexture(other));
	glDeleteTextures(1, &other);
	// Format and usage flag outlive the free, while size, target and readiness are cleared.
	EXPECT_EQ(texture->format, Texture::R16);
	EXPECT_EQ(texture->flags & Texture::FlagRenderTarget, Texture::FlagRenderTarget);
	EXPECT_EQ(texture->GetWidth(), 0u);
	EXPECT_EQ(Gl(texture)->gl_target, 0u);
	EXPECT_FALSE(texture->IsReady());
}

TEST_F(OpenRenderer, BlitsAreCheckedAgainstTheTextureAndTheData) {
	vx::test::RecordedLog log;
	vx::shared_ptr<Texture> texture(
	    renderer->NewTexture("b", 16, 16, Texture::RGBA8, Texture::NoAA, Texture::UsageDefault, false));
	// GL leaves storage created without data undefined, so it is filled with zeros first. The
	// later comparison can then prove that the refused blits wrote nothing.
	const Bytes zero(16 * 16 * 4, 0);
	renderer->BlitTexture(texture, zero.data(), zero.size(), 16, 16, 0, 0);
	const Bytes data = Pattern(64);
	const std::string outside = "debug|BlitTexture error: region outside of the texture bound";
	const std::string short_data = "debug|BlitTexture error: not enough data provided";
	struct Case {
		uint32_t width, height, x, y;
		size_t size;
		std::string message;
	};
	// 13 + 4 = 17 passes the edge at 16 and is reported, while an origin at 16 or an empty region
	// is dropped without a message. 0xFFFFFFFF + 1 wraps to 0 in 32 bits, so a plain sum would let
	// the last case through.
	for (const Case &c : {Case{4, 4, 13, 0, 64, outside}, Case{4, 4, 0, 13, 64, outside}, Case{4, 4, 16, 0, 64, ""},
	                      Case{4, 4, 0, 16, 64, ""}, Case{0, 4, 0, 0, 64, ""}, Case{4, 0, 0, 0, 64, ""},
	                      Case{4, 4, 0, 0, 63, short_data}, Case{0xFFFFFFFFu, 1, 1, 0, 64, outside}}) {
		renderer->BlitTexture(texture, data.data(), c.size, c.width, c.height, c.x, c.y);
		std::vector<std::string> expected;
		if (!c.message.empty())
			expected.push_back(c.message);
		EXPECT_EQ(log.Take(), expected) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
	}
	Picture picture;
	ASSERT_TRUE(renderer->CaptureTexture(texture, picture));
	EXPECT_EQ(PictureBytes(picture), zero) << "refused blits write nothing";

	// 12 + 4 = 16 ends exactly on the edge, which is still inside.
	renderer->BlitTexture(texture, data.data(), 64, 4, 4, 12, 12);
	EXPECT_TRUE(log.Take().empty());
	ASSERT_TRUE(renderer->CaptureTexture(texture, picture));
	// The source rows follow each other every 16 bytes, but in the capture they lie within rows 16
	// pixels wide, so they are compared one at a time.
	for (uint32_t row = 0; row < 4; ++row)
		EXPECT_EQ(0, std::memcmp(picture.GetPixelAddress(12, 12 + row), data.data() + row * 16, 16)) << row;
	EXPECT_TRUE(texture->IsReady());
}

TEST_F(OpenRenderer, BlitsFromPicturesAndBlobs) {
	vx::shared_ptr<Texture> texture(
	    renderer->NewTexture("p", 4, 2, Texture::RGBA8, Texture::NoAA, Texture::UsageDefault, false));
	const Bytes data = Pattern(4 * 2 * 4);
	Picture source(4, 2, Picture::RGBA8, data.data());
	renderer->BlitTexture(texture, source);
	Picture picture;
	ASSERT_TRUE(renderer->CaptureTexture(texture, picture));
	EXPECT_EQ(PictureBytes(picture), data);

	vx::BinaryBlob blob;
	const Bytes two = Pattern(8);
	ASSERT_TRUE(blob.Write(two.data(), two.size()));
	// Two pixels of 4 bytes at (2, 1) fill the right half of the last row, so a lost x or y offset
	// would be seen.
	renderer->BlitTexture(texture, blob, 2, 1, 2, 1);
	ASSERT_TRUE(renderer->CaptureTexture(texture, picture));
	EXPECT_EQ(0, std::memcmp(picture.GetPixelAddress(2, 1), two.data(), 8));
}

TEST_F(OpenRenderer, BackgroundBlitsAreReadyOnlyOnceUploadedFromACopy) {
	vx::shared_ptr<Texture> texture(
	    renderer->NewTexture("bg", 8, 8, Texture::RGBA8, Texture::NoAA, Texture::UsageDefault, true));
	// This thread opens the gate after queueing the upload, so the wait must run on another thread
	// or the test would hang.
	ASSERT_EQ(renderer->GetWorkerState(), vx::egl::WorkerThread::Running);
	Bytes data = Pattern(8 * 8 * 4);
	const Bytes sent = data;
	// The worker waits on a gate so that the state is seen before the upload runs.
	std::promise<void> gate;
	struct Wait : vx::stored_call_rval<void> {
		std::shared_future<void> open;
		explicit Wait(std::shared_future<void> open) : open(std::move(open)) {}
		void Run() override {
			vx::detail::complete_with(future, [this] { open.wait(); });
		}
	};
	// Queued ahead of the blit; the check below relies on the worker taking its jobs in order.
	renderer->QueueOnWorker(new Wait(gate.get_future().share()));
	renderer->BlitTextureBackground(texture, data.data(), data.size(), 8, 8, 0, 0,
	                                vx::gpu::Renderer::BlitTextureBackgroundDefault);
	EXPECT_FALSE(texture->IsReady());
	// Overwritten while the worker is still held back, so an upload that read the caller's buffer
	// would deliver zeros.
	std::fill(data.begin(), data.end(), 0);
	gate.set_value();
	// Readiness is set once the worker has uploaded, and it is the signal that a capture may run.
	// The loop has no time limit.
	while (!texture->IsReady())
		std::this_thread::yield();
	Picture picture;
	ASSERT_TRUE(renderer->CaptureTexture(texture, picture));
	EXPECT_EQ(PictureBytes(picture), sent) << "the caller's buffer was copied";

	// Refused regions change nothing, not even the state.
	renderer->BlitTextureBackground(texture, data.data(), data.size(), 8, 8, 1, 0, 0);
	EXPECT_TRUE(texture->IsReady());
}

TEST_F(OpenRenderer, TextureUnitsLetGoOfChangedTexturesAndBindAgainAfterAnUpload) {
	vx::shared_ptr<Texture> texture(
	    renderer->NewTexture("unit", 4, 4, Texture::RGBA8, Texture::NoAA, Texture::UsageDefault, false));
	auto *gl = static_cast<vx::egl::Texture *>(texture.get());
	const vx::core::SamplerState sampler;
	// Reads the binding from GL itself and leaves the asked unit active, which the bare
	// glBindTexture further down depends on.
	auto bound_on = [](uint32_t unit) {
		glActiveTexture(GL_TEXTURE0 + unit);
		GLint name = 0;
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
		return GLuint(name);
	};
	const uint32_t unit = renderer->BindTextureUnit(texture, sampler);
	EXPECT_EQ(renderer->GetTextureUnit(unit).texture.get(), texture.get());

	// An upload by the EGL worker that ends after the unit took the texture: the next hit binds
	// it again, so that this context sees the new pixels.
	gl->rebind.store(true);
	// Unbinding behind the renderer's back makes the rebind visible: the unit cache still lists
	// the texture while GL holds nothing there.
	glActiveTexture(GL_TEXTURE0 + unit);
	glBindTexture(GL_TEXTURE_2D, 0);
	EXPECT_EQ(renderer->BindTextureUnit(texture, sampler), unit);
	EXPECT_EQ(bound_on(unit), gl->gl_name);
	EXPECT_FALSE(gl->rebind.load());
	// The flag is clear by now, so the hit is answered from the cache and the 0 bound here stays.
	glBindTexture(GL_TEXTURE_2D, 0);
	EXPECT_EQ(renderer->BindTextureUnit(texture, sampler), unit);
	EXPECT_EQ(bound_on(unit), 0u) << "a plain hit sends nothing";

	// A background upload empties the units at once; a free does as well.
	const Bytes data = Pattern(4 * 4 * 4);
	renderer->BlitTextureBackground(texture, data.data(), data.size(), 4, 4, 0, 0,
	                                vx::gpu::Renderer::BlitTextureBackgroundDefault);
	EXPECT_FALSE(renderer->GetTextureUnit(unit).texture);
	while (!texture->IsReady())
		std::this_thread::yield();
	// The cache entry is gone, so the texture may land on another unit; the checks below use the
	// new index.
	const uint32_t again = renderer->BindTextureUnit(texture, sampler);
	EXPECT_EQ(bound_on(again), gl->gl_name);
	EXPECT_FALSE(gl->rebind.load());
	renderer->FreeTexture(texture);
	EXPECT_FALSE(renderer->GetTextureUnit(again).texture);
	// 0 is also the index of a unit, so the next check, that unit 0 holds no texture, is needed to
	// tell a refusal from a binding.
	EXPECT_EQ(renderer->BindTextureUnit(texture, sampler), 0u) << "a freed texture binds nothing";
	EXPECT_FALSE(renderer->GetTextureUnit(0).texture);

	// A multisampled texture is a render buffer: no unit takes it.
	vx::shared_ptr<Texture> multisampled(
	    renderer->NewTexture("msaa", 4, 4, Texture::RGBA8, Texture::MSAA4x, Texture::IsRenderTarget, false));
	// Skipped when the renderer gave no handle or fell back to no antialiasing, as there is then
	// no render buffer to turn away.
	if (multisampled->GetNativeHandle() != 0 && multisampled->aa != Texture::NoAA) {
		EXPECT_EQ(renderer->BindTextureUnit(multisampled, sampler), 0u);
		for (uint32_t u = 0; u < vx::egl::texture_unit_count; ++u)
			EXPECT_NE(renderer->GetTextureUnit(u).texture.get(), multisampled.get());
	}
}

TEST_F(OpenRenderer, ResizingAndShadowMapsAndMipmaps) {
	vx::shared_ptr<Texture> texture(
	    renderer->NewTexture("r", 8, 8, Texture::RGBA8, Texture::NoAA, Texture::UsageDefault, true));
	renderer->ResizeTexture(texture, 20, 6);
	EXPECT_EQ(texture->GetWidth(), 20u);
	EXPECT_EQ(texture->GetHeight(), 6u);
	EXPECT_EQ(LevelParameter(texture, 0, GL_TEXTURE_WIDTH), 20);
	EXPECT_NE(texture->flags & Texture::FlagMipmaps, 0) << "the mipmap bit stays";
	// After the rebuild level 1 must be 20 / 2 = 10 wide; a chain left from the old 8 x 8 size
	// would give 4.
	renderer->GenerateTextureMipmap(texture);
	EXPECT_EQ(LevelParameter(texture, 1, GL_TEXTURE_WIDTH), 10);

	vx::shared_ptr<Texture> depth(
	    renderer->NewTexture("d", 16, 16, Texture::Depth, Texture::NoAA, Texture::IsRenderTarget, false));
	renderer->ConfigureTextureAsShadowMap(depth);
	GLint mode = 0, func = 0, min = 0, mag = 0;
	glBindTexture(GL_TEXTURE_2D, Gl(depth)->gl_name);
	glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &mode);
	glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, &func);
	glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
	glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
	// With comparison on, a lookup yields whether the reference depth is at or below the stored
	// one, instead of the depth itself.
	EXPECT_EQ(mode, GL_COMPARE_REF_TO_TEXTURE);
	EXPECT_EQ(func, GL_LEQUAL);
	EXPECT_EQ(min, GL_LINEAR);
	EXPECT_EQ(mag, GL_LINEAR);
	EXPECT_STREQ(renderer->GetNativeTextureExt(), "dds,pvr");
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenRenderer, TexturesFromPictures) {
	const Bytes gray = {10, 20, 30, 40, 50, 60};
	Picture source(3, 2, Picture::Gray8, gray.data());
	vx::shared_ptr<Texture> texture(renderer->NewTexture("pic", source, Texture::UsageDefault, false));
	EXPECT_TRUE(texture->IsReady());
	EXPECT_EQ(texture->format, Texture::R8);
	Picture back;
	ASSERT_TRUE(renderer->CaptureTexture(texture, back));
	EXPECT_EQ(PictureBytes(back), gray);

	Picture rgb(2, 2, Picture::RGB8);
	// An object comes back even for a picture that cannot be held. The failure shows in its state,
	// so a caller has to check that and not the pointer.
	vx::shared_ptr<Texture> refused(renderer->NewTexture("rgb", rgb, Texture::UsageDefault, false));
	EXPECT_TRUE(refused->IsFailed()) << "no texture format holds RGB8";
}

// The renderer must be closed in mid-test while a texture and a shader are still held, so this
// test opens its own and registers the types by hand, as the fixture does elsewhere.
TEST(ClosedRenderer, TexturesOutlivingTheRendererMakeNoGlCall) {
	vx::test::RegisterTypesOnce();
	vx::shared_ptr<vx::egl::Renderer> renderer(new vx::egl::Renderer);
	ASSERT_TRUE(renderer->Open(32, 32, 32, vx::Window::Hidden));
	vx::shared_ptr<Texture> texture(
	    renderer->NewTexture("live", 4, 4, Texture::RGBA8, Texture::NoAA, Texture::UsageDefault, false));
	vx::shared_ptr<vx::test::TestShader> shader(new vx::test::TestShader);
	renderer->SetShader(shader);
	renderer->Close();
	EXPECT_EQ(renderer->GetShader(), nullptr) << "the close lets go of the current shader";
	// The renderer has already let go of the shader, so this release comes after the context is
	// gone.
	shader.reset();
	renderer->SetShader(nullptr);
	// The calls up to the draw have no result to check; returning without reaching GL is what is
	// tested.
	renderer->SetViewport(vx::fRect(0, 0, 8, 8));
	renderer->SetClippingRect(vx::fRect(0, 0, 8, 8));
	renderer->Clear(vx::Color(), 1, vx::gpu::Renderer::ClearAll);
	renderer->Quad({}, {}, {}, {}, {}, {}, {}, {});
	renderer->DrawIndexed(vx::gpu::PrimitiveTriangle, 3, vx::gpu::ValueUShort, 0);
	// Every entry point would reach GL; none may without a context.
	Picture picture;
	const Bytes data = Pattern(64);
	renderer->BlitTexture(texture, data.data(), data.size(), 4, 4, 0, 0);
	renderer->BlitTextureBackground(texture, data.data(), data.size(), 4, 4, 0, 0, 0);
	renderer->ResizeTexture(texture, 2, 2);
	renderer->GenerateTextureMipmap(texture);
	renderer->ConfigureTextureAsShadowMap(texture);
	EXPECT_FALSE(renderer->CaptureTexture(texture, picture));
	EXPECT_FALSE(renderer->CaptureFramebuffer(picture));
	EXPECT_FALSE(renderer->CreateTexture(texture, 4, 4));
	// The free is asked of the closed renderer while that object still exists; the texture and
	// then the renderer are released after it.
	renderer->FreeTexture(texture);
	texture.reset();
	renderer.reset();
}

} // namespace

// The renderer's own texture work (create, blit, capture, mipmaps, shadow-map set-up) leaves the
// textures a draw's samplers were given on their units: such work may run between a material's
// uniform uploads and its draw.
TEST_F(OpenRenderer, TextureWorkLeavesTheSamplersUnitsBound) {
	const auto make = [&](const char *name) {
		return vx::shared_ptr<Texture>(
		    renderer->NewTexture(name, 4, 4, Texture::RGBA8, Texture::NoAA, Texture::UsageDefault, false));
	};
	vx::shared_ptr<Texture> sampled = make("sampled"), worked = make("worked");
	vx::shared_ptr<Texture> depth(
	    renderer->NewTexture("depth", 4, 4, Texture::Depth, Texture::NoAA, Texture::IsRenderTarget, false));
	// The same texture and sampler state are passed on each request, so that a repeated one can be
	// answered from the unit cache.
	const vx::core::SamplerState sampler;
	const auto bound_on = [](uint32_t unit) {
		glActiveTexture(GL_TEXTURE0 + unit);
		GLint name = 0;
		glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
		return GLuint(name);
	};
	const GLuint name = static_cast<vx::egl::Texture *>(sampled.get())->gl_name;
	const Bytes data = Pattern(4 * 4 * 4);
	// Each operation is wrapped in a function so that the loop can bind the sampled texture first
	// and run the work afterwards.
	const std::pair<const char *, std::function<void()>> works[] = {
	    {"capture",
	     [&] {
		     vx::Picture picture;
		     EXPECT_TRUE(renderer->CaptureTexture(worked, picture));
	     }},
	    {"blit", [&] { renderer->BlitTexture(worked, data.data(), data.size(), 4, 4, 0, 0); }},
	    {"create", [&] { make("another"); }},
	    {"mipmaps", [&] { renderer->GenerateTextureMipmap(worked); }},
	    {"shadow map", [&] { renderer->ConfigureTextureAsShadowMap(depth); }},
	};
	for (const auto &[what, work] : works) {
		const uint32_t unit = renderer->BindTextureUnit(sampled, sampler);
		// Besides checking the binding, this makes the sampled texture's unit the active one. Work
		// that simply bound its texture on the active unit would then replace it, which is the
		// case to catch.
		ASSERT_EQ(bound_on(unit), name) << what;
		work();
		// GL's binding and the renderer's cache are checked separately: if they disagreed, a later
		// cache hit would leave a draw with the wrong texture.
		EXPECT_EQ(bound_on(unit), name) << what;
		EXPECT_EQ(renderer->BindTextureUnit(sampled, sampler), unit) << what << ": the unit cache still holds it";
	}
	// Work on the sampled texture itself: its unit binds it afresh at its next use.
	const uint32_t unit = renderer->BindTextureUnit(sampled, sampler);
	// Here the worked texture is the bound one, so its cache entry has to go, in contrast to the
	// loop above.
	renderer->BlitTexture(sampled, data.data(), data.size(), 4, 4, 0, 0);
	EXPECT_NE(renderer->GetTextureUnit(unit).texture.get(), sampled.get());
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

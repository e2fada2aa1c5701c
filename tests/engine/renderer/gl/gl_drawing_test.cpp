/*
 * Draws into a small hidden window, captures the framebuffer and compares single pixels, or a
 * whole golden picture, with what the draw should have left. A fixture sets a test shader and
 * pixel coordinates; a second one built on it draws halves of the window, so that one word tells
 * which buffers a draw really read. The tests cover captures, quads, indexed and instanced draws,
 * range checks, vertex inputs, clears and the sources kept between draws. Window y counts up from
 * the bottom but capture rows count down from the top, so in the 48-pixel window GL row y is
 * capture row 47 - y.
 */
#include "engine/picture/picture.h"
#include "engine/renderer/gl/gl_buffer.h"
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_texture.h"

#include "tests/engine/foundation/recorded_log.h"
#include "tests/engine/renderer/gl/golden_picture.h"
#include "tests/engine/renderer/gl/open_renderer.h"
#include "tests/engine/renderer/gl/test_shader.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using vx::Picture;
using vx::gpu::Buffer;
using vx::gpu::Renderer;
using vx::gpu::VertexLayout;
using vx::test::TestShader;
using Semantic = vx::core::VertexAttribute::Semantic;

// A 64 x 48 target with a test shader set, 2D matrices, and no culling or depth test.
class Drawing : public vx::test::OpenRenderer {
protected:
	// The base class opens the renderer, so it goes first. Each test then starts from opaque black
	// and a depth of 1.
	void SetUp() override {
		OpenRenderer::SetUp();
		shader = new TestShader;
		ASSERT_TRUE(renderer->SetShader(shader));
		renderer->Set2DMatrices(true);
		// The test shader does not follow the renderer's matrices by itself here: the projection
		// is copied over, and that has to come after Set2DMatrices.
		shader->SetProjection(renderer->GetProjectionMatrix());
		renderer->EnableCulling(false);
		renderer->EnableDepthTest(false);
		renderer->Clear(vx::Color(0, 0, 0, 1), 1, Renderer::ClearAll);
	}
	// The reverse of SetUp: the renderer lets go of the shader and the shader is released while
	// the renderer is still there; the base class's teardown comes last.
	void TearDown() override {
		renderer->SetShader(nullptr);
		shader.reset();
		OpenRenderer::TearDown();
	}
	Picture Capture() {
		Picture picture;
		// An EXPECT, because an ASSERT cannot leave a function that returns a value.
		EXPECT_TRUE(renderer->CaptureFramebuffer(picture));
		return picture;
	}
	// Pixel (x, y) of a capture, y from the top row.
	static uint32_t Pixel(const Picture &picture, int x, int y) {
		// Packs the four bytes as 0xRRGGBBAA whatever the machine's byte order, so opaque red
		// gives 0xFF0000FF. This relies on the capture being RGBA8.
		const uint8_t *p = picture.GetPixelAddress(x, y);
		return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
	}
	// A rectangle in window pixels (y up) as the renderer's quad.
	void Rectangle(float sx, float sy, float ex, float ey) {
		// Corners run counterclockwise from the lower left, and the texture coordinates go with
		// them, so (0, 0) lies at the lower left and v grows upwards.
		renderer->Quad({sx, sy, 0}, {ex, sy, 0}, {ex, ey, 0}, {sx, ey, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1});
	}

	vx::shared_ptr<TestShader> shader;
};

constexpr uint32_t black = 0x000000FF, white = 0xFFFFFFFF, red = 0xFF0000FF;

TEST_F(Drawing, CaptureHasTheTopRowFirst) {
	// Only the top half of the window (GL y from 24 up) is cleared red.
	renderer->SetClippingRect(vx::fRect(0, 24, 64, 48));
	// The clear is bounded by the clipping rectangle. It is lifted again before the capture.
	renderer->Clear(vx::Color(1, 0, 0, 1), 1, Renderer::ClearColor);
	renderer->ClearClippingRect();
	const Picture picture = Capture();
	ASSERT_EQ(picture.GetWidth(), 64u);
	ASSERT_EQ(picture.GetHeight(), 48u);
	ASSERT_EQ(picture.GetFormat(), Picture::RGBA8);
	// Capture row 23 is GL row 24, the lowest red one, and row 24 is GL row 23, still black.
	for (int y = 0; y < 48; ++y)
		for (int x : {0, 31, 63})
			ASSERT_EQ(Pixel(picture, x, y), y < 24 ? red : black) << x << "," << y;
}

TEST_F(Drawing, CaptureCoversTheViewportOnly) {
	// The rectangle gives start and end, not a size: columns 10 to 19 and rows 5 to 7 turn white.
	renderer->SetClippingRect(vx::fRect(10, 5, 20, 8));
	renderer->Clear(vx::Color(1, 1, 1, 1), 1, Renderer::ClearColor);
	renderer->ClearClippingRect();
	// From (10, 5) to (30, 9) the viewport is 20 wide and 4 high, one row taller and ten columns
	// wider than the white part.
	renderer->SetViewport(vx::fRect(10, 5, 30, 9));
	const Picture picture = Capture();
	ASSERT_EQ(picture.GetWidth(), 20u);
	ASSERT_EQ(picture.GetHeight(), 4u);
	// GL rows 5..7 are white; the top row of the capture is GL row 8.
	EXPECT_EQ(Pixel(picture, 0, 0), black);
	// Positions in the capture count from the viewport's corner: row 1 is GL row 7 and row 3 is GL
	// row 5; column 9 is window column 19, the last white one, and column 10 is the first black
	// one.
	EXPECT_EQ(Pixel(picture, 0, 1), white);
	EXPECT_EQ(Pixel(picture, 9, 3), white);
	EXPECT_EQ(Pixel(picture, 10, 3), black);

	struct Case {
		vx::fRect viewport;
	};
	// Too wide, negative and far too tall: each is refused and the picture given stays without
	// pixels.
	for (const Case &c : {Case{{0, 0, 70000, 10}}, Case{{0, 0, -5, 10}}, Case{{0, 0, 10, 1e10f}}}) {
		renderer->SetViewport(c.viewport);
		Picture refused;
		EXPECT_FALSE(renderer->CaptureFramebuffer(refused)) << c.viewport.ex << " " << c.viewport.ey;
		EXPECT_EQ(refused.GetBufferSize(), 0u);
	}
	// An empty viewport is no error: the capture succeeds and gives a picture of width 0.
	renderer->SetViewport(vx::fRect(0, 0, 0, 0));
	Picture empty;
	EXPECT_TRUE(renderer->CaptureFramebuffer(empty));
	EXPECT_EQ(empty.GetWidth(), 0u);
}

TEST_F(Drawing, QuadsAndTexturedQuadsMatchTheirGoldenPicture) {
	shader->SetColour(1, 1, 1, 1);
	Rectangle(4, 4, 28, 20);
	shader->SetColour(0, 0.5f, 1, 1);
	// The third and fourth corners are the same point, so the quad shrinks to a triangle with its
	// tip at (50, 40).
	renderer->Quad({40, 10, 0}, {60, 10, 0}, {50, 40, 0}, {50, 40, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1});
	// A 2 x 2 texture, sampled nearest, over a 16 x 16 square.
	const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
	vx::shared_ptr<vx::gpu::Texture> texture(renderer->NewTexture(
	    "checker", 2, 2, vx::gpu::Texture::RGBA8, vx::gpu::Texture::NoAA, vx::gpu::Texture::UsageDefault, false));
	renderer->BlitTexture(texture, texels, sizeof(texels), 2, 2, 0, 0);
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, texture->GetNativeHandle());
	// With nearest sampling each texel becomes a plain 8 x 8 block of the 16 x 16 square; blended
	// edges would depend on the driver's filtering.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	shader->SetTextured(true);
	renderer->SetShader(shader);
	Rectangle(8, 26, 24, 42);
	shader->SetTextured(false);
	renderer->SetShader(shader);
	// A half channel (0.5) may round either way.
	EXPECT_TRUE(vx::test::MatchesGolden(Capture(), "quads", 1));
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Drawing, LinesAndAFirstIndex) {
	// Five floats a vertex, three of position and two of UV. The first two make a line at y 10.5,
	// the centre of GL row 10, so it cannot fall on the edge between two rows. The other three
	// make a triangle with corners (4, 30), (20, 30) and (20, 46).
	const float vertices[] = {0, 10.5f, 0, 0, 0, 64, 10.5f, 0, 0, 0, 4, 30, 0, 0, 0, 20, 30, 0, 0, 0, 20, 46, 0, 0, 0};
	// The first three indices would cover the whole window; the draw starts after them.
	const uint16_t indices[] = {0, 1, 0, 2, 3, 4};
	vx::shared_ptr<Buffer> vertex(renderer->NewBuffer(vertices, sizeof(vertices), Buffer::Vertex, Buffer::Static));
	vx::shared_ptr<Buffer> index(renderer->NewBuffer(indices, sizeof(indices), Buffer::Index, Buffer::Static));
	// Besides drawing the line from the first two indices, this sets the index and vertex sources
	// that the DrawIndexed below goes on using.
	vx::gpu::DrawBuffers(*renderer, 2, index, vertex, vx::gpu::VertexLayoutPositionUV0, vx::gpu::ValueUShort,
	                     vx::gpu::PrimitiveLine);
	// The last argument is the first index, counted in indices and not in bytes: 3 skips 0, 1, 0
	// and draws vertices 2, 3 and 4.
	renderer->DrawIndexed(vx::gpu::PrimitiveTriangle, 3, vx::gpu::ValueUShort, 3);
	const Picture picture = Capture();
	// GL row 10 is capture row 37.
	for (int x : {0, 20, 63})
		EXPECT_EQ(Pixel(picture, x, 37), white) << x;
	// Capture row 36 is GL row 11, just above the line, so the line is one pixel thick.
	EXPECT_EQ(Pixel(picture, 5, 36), black);
	// GL row 31 has its centre at y 31.5, where the slanted edge lies at x 5.5; the centre of
	// column 6, at 6.5, is just inside.
	EXPECT_EQ(Pixel(picture, 6, 47 - 31), white) << "inside the triangle";
	EXPECT_EQ(Pixel(picture, 40, 47 - 31), black) << "the skipped indices drew nothing";
}

// Buffers made again every frame, as streamed sprites are, draw what they were last made with:
// the vertices move and change count, the index buffer is made again while it is the bound index
// source, and each frame shows only its own rectangles.
TEST_F(Drawing, BuffersMadeAgainEachFrameDrawTheirLatestData) {
	struct Frame {
		std::vector<std::pair<float, float>> corners; // the lower left corner of 8 x 8 rectangles
		// When false, the frame draws with the indices of an earlier one. That works because the
		// indices depend only on a rectangle's place in the list, and the earlier buffer held at
		// least as many: frame 2 draws 6 of the 12 made in frame 1.
		bool indices_again;
	};
	const Frame frames[] = {
	    {{{2, 2}}, false},   {{{30, 20}, {50, 36}}, true}, {{{10, 30}}, false}, {{{10, 30}, {40, 4}, {20, 14}}, true},
	    {{{54, 38}}, false},
	};
	vx::shared_ptr<Buffer> vertex(renderer->NewBuffer());
	vx::shared_ptr<Buffer> index(renderer->NewBuffer());
	std::vector<std::pair<float, float>> before;
	for (size_t f = 0; f < std::size(frames); ++f) {
		const Frame &frame = frames[f];
		std::vector<float> vertices;
		std::vector<uint16_t> indices;
		for (auto [x, y] : frame.corners) {
			// Five floats make one vertex, so the second rectangle starts at 20 / 5 = 4 and gets
			// the indices 4, 5, 6, 4, 6, 7.
			const uint16_t first = uint16_t(vertices.size() / 5);
			for (auto [dx, dy] : {std::pair{0.f, 0.f}, {8.f, 0.f}, {8.f, 8.f}, {0.f, 8.f}})
				vertices.insert(vertices.end(), {x + dx, y + dy, 0, 0, 0});
			for (uint16_t k : {0, 1, 2, 0, 2, 3})
				indices.push_back(uint16_t(first + k));
		}
		ASSERT_TRUE(renderer->CreateBuffer(vertex, vertices.data(), vertices.size() * sizeof(float), Buffer::Vertex,
		                                   Buffer::Dynamic));
		if (f == 0 || frame.indices_again) {
			// Bound on purpose just before it is made again, so that the storage changes under the
			// current index source. In frame 0 there is nothing to bind yet.
			if (f > 0)
				renderer->SetIndexSource(index);
			ASSERT_TRUE(
			    renderer->CreateBuffer(index, indices.data(), indices.size() * 2, Buffer::Index, Buffer::Dynamic));
		}
		renderer->Clear(vx::Color(0, 0, 0, 1), 1, Renderer::ClearAll);
		// Six indices a rectangle: the count follows this frame's corners, not the length of the
		// index buffer.
		vx::gpu::DrawBuffers(*renderer, uint32_t(frame.corners.size() * 6), index, vertex,
		                     vx::gpu::VertexLayoutPositionUV0);
		const Picture picture = Capture();
		// GL row y is capture row 47 - y; a rectangle's centre lies 4 pixels in.
		for (auto [x, y] : frame.corners)
			EXPECT_EQ(Pixel(picture, int(x) + 4, 47 - (int(y) + 4)), white) << "frame " << f << " at " << x << "," << y;
		// The window was cleared, so a rectangle of the frame before can only show again if the
		// draw read old vertices. One that this frame draws too, such as (10, 30) in frames 2 and
		// 3, is left out.
		for (auto [x, y] : before) {
			bool drawn_now = false;
			// Comparing floats exactly is right here, as both sides come unchanged from the same
			// table.
			for (auto [nx, ny] : frame.corners)
				drawn_now |= nx == x && ny == y;
			if (!drawn_now)
				EXPECT_EQ(Pixel(picture, int(x) + 4, 47 - (int(y) + 4)), black)
				    << "frame " << f << " still shows " << x << "," << y;
		}
		before = frame.corners;
	}
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A draw whose indices run past the index buffer it uses is refused with an error line: GL would
// read past the storage. The buffer checked is the one GL holds, whichever call bound it last.
TEST_F(Drawing, IndexRangesPastTheIndexBufferAreRefused) {
	vx::test::RecordedLog log;
	// Two triangles covering the whole window.
	const float vertices[] = {0, 0, 0, 0, 0, 64, 0, 0, 0, 0, 64, 48, 0, 0, 0, 0, 48, 0, 0, 0};
	const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
	vx::shared_ptr<Buffer> vertex(renderer->NewBuffer(vertices, sizeof(vertices), Buffer::Vertex, Buffer::Static));
	vx::shared_ptr<Buffer> index(renderer->NewBuffer(indices, sizeof(indices), Buffer::Index, Buffer::Static));
	// Six bytes hold three 16-bit indices; the seven bytes of the next buffer hold three as well,
	// and one byte over.
	vx::shared_ptr<Buffer> short_index(renderer->NewBuffer(indices, 6, Buffer::Index, Buffer::Static));
	vx::shared_ptr<Buffer> odd_index(renderer->NewBuffer(indices, 7, Buffer::Index, Buffer::Static));
	renderer->SetVertexSource(vertex, vx::gpu::VertexLayoutPositionUV0);
	// A pixel inside the first triangle or one inside the second.
	auto Covered = [](const Picture &picture) {
		// Both pixels are needed, since a draw of three indices covers just one triangle. Capture
		// (60, 4) is GL row 43, below the diagonal and in the first; (4, 43) is GL row 4, above it
		// and in the second.
		return Pixel(picture, 60, 4) == white || Pixel(picture, 4, 43) == white;
	};
	// Clears, draws from the sources now set and tells whether anything appeared, so a refused
	// draw gives false.
	auto draws = [&](uint32_t count, uint32_t first, vx::gpu::ValueType type = vx::gpu::ValueUShort) {
		renderer->Clear(vx::Color(0, 0, 0, 1), 1, Renderer::ClearAll);
		renderer->DrawIndexed(vx::gpu::PrimitiveTriangle, count, type, first);
		return Covered(Capture());
	};
	struct Case {
		const char *name;
		Buffer *source;
		uint32_t count, first;
		vx::gpu::ValueType type;
		bool drawn;
	};
	// The buffer holds 6 indices in 12 bytes. Starting at 3, three of them end exactly at 6;
	// starting at 4 they end at 7. A first index of 0xFFFFFFFE plus 3 wraps to 1 in 32 bits and
	// would look valid if summed that way. Six 32-bit indices need 24 bytes, and four 16-bit ones
	// need 8, one more than the odd buffer has.
	const Case cases[] = {
	    {"the whole buffer", index, 6, 0, vx::gpu::ValueUShort, true},
	    {"the last triangle", index, 3, 3, vx::gpu::ValueUShort, true},
	    {"one index too many", index, 7, 0, vx::gpu::ValueUShort, false},
	    {"a first index past the end", index, 3, 4, vx::gpu::ValueUShort, false},
	    {"a first index near 2^32", index, 3, 0xFFFFFFFEu, vx::gpu::ValueUShort, false},
	    {"a count near 2^32", index, 0xFFFFFFFFu, 0, vx::gpu::ValueUShort, false},
	    {"32-bit indices read from 12 bytes", index, 6, 0, vx::gpu::ValueUInt, false},
	    {"a buffer of three indices", short_index, 6, 0, vx::gpu::ValueUShort, false},
	    {"three indices of a 7-byte buffer", odd_index, 3, 0, vx::gpu::ValueUShort, true},
	    {"four indices of a 7-byte buffer", odd_index, 4, 0, vx::gpu::ValueUShort, false},
	    {"no index buffer", nullptr, 3, 0, vx::gpu::ValueUShort, false},
	};
	for (const Case &c : cases) {
		renderer->SetIndexSource(c.source);
		EXPECT_EQ(draws(c.count, c.first, c.type), c.drawn) << c.name;
		// The log is emptied for each case, so every refused draw has to give one error line of
		// its own and an accepted one none.
		EXPECT_EQ(log.Take("error|").size(), c.drawn ? 0u : 1u) << c.name;
	}
	// The 7 in the message is the first index plus the count, 4 + 3, so it is the end of the range
	// and not the last index read.
	const std::vector<std::string> expected{"error|DrawIndexed: indices 4 to 7 lie past the end of the index buffer"};
	renderer->SetIndexSource(index);
	draws(3, 4);
	EXPECT_EQ(log.Take("error|"), expected);

	// Filling another index buffer binds it in GL's place.
	renderer->SetIndexSource(index);
	// The update binds the short buffer to GL's index target although the index source was set to
	// the full one. The range check has to follow GL's binding: three indices are there and six
	// are asked for.
	EXPECT_TRUE(renderer->UpdateBuffer(short_index, indices, 0, 6));
	EXPECT_FALSE(draws(6, 0)) << "the short buffer is the one GL holds";
	vx::shared_ptr<Buffer> made(renderer->NewBuffer(indices, sizeof(indices), Buffer::Index, Buffer::Static));
	EXPECT_TRUE(draws(6, 0)) << "a new index buffer is bound when made";
	// Freeing the bound buffer leaves none.
	made.reset();
	// The freed buffer was the bound one. The full index buffer does not come back in its place,
	// so even three indices are refused.
	EXPECT_FALSE(draws(3, 0));
	// Drops the error lines of the two refused draws above, so that the checks below count only
	// their own.
	log.Take();

	// Instanced draws: the indices and the 80-byte instance records are both checked. The test
	// program ignores the instance matrix; claiming an input for it makes the draw feed one.
	shader->input_locations[vx::egl::ShaderInputs::instance_model_matrix] = 4;
	// A location of -1 marks an input that the program does not have, so no picking id is fed.
	shader->input_locations[vx::egl::ShaderInputs::instance_picking_id] = -1;
	renderer->SetShader(shader);
	renderer->SetIndexSource(index);
	renderer->SetVertexSource(vertex, vx::gpu::VertexLayoutPositionUV0);
	// 160 bytes are two records of 80, so two instances are the most that fit and the third ends
	// at byte 240.
	vx::shared_ptr<Buffer> instances(renderer->NewBuffer(nullptr, 160, Buffer::Vertex, Buffer::Static));
	auto instanced = [&](uint32_t instance_count, uint32_t index_count) {
		renderer->Clear(vx::Color(0, 0, 0, 1), 1, Renderer::ClearAll);
		renderer->DrawIndexedInstanced(instance_count, instances, vx::gpu::PrimitiveTriangle, index_count,
		                               vx::gpu::ValueUShort);
		return Covered(Capture());
	};
	EXPECT_TRUE(instanced(2, 6));
	EXPECT_TRUE(log.Take("error|").empty());
	EXPECT_FALSE(instanced(3, 6));
	EXPECT_EQ(log.Take("error|"), std::vector<std::string>{"error|DrawIndexedInstanced: 3 instances lie past the "
	                                                       "end of the instance buffer"});
	// One instance fits, but nine indices run past the six in the buffer: the index check applies
	// to instanced draws too.
	EXPECT_FALSE(instanced(1, 9));
	EXPECT_EQ(log.Take("error|").size(), 1u);
	// The refused draws were stopped before they reached GL, so no GL error is pending either.
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Drawing, VertexSourcesFeedOnlyTheShadersInputs) {
	VertexLayout full;
	ASSERT_TRUE(full.AddAttribute(Semantic::Position, 3, vx::gpu::ValueFloat));
	ASSERT_TRUE(full.AddAttribute(Semantic::Normal, 3, vx::gpu::ValueFloat));
	ASSERT_TRUE(full.AddAttribute(Semantic::UV0, 2, vx::gpu::ValueFloat));
	full.End();
	// Three floats, three floats and two floats: 12 + 12 + 8 bytes.
	ASSERT_EQ(full.stride, 32);
	// Room for ten vertices without contents: this test draws nothing and only reads the vertex
	// array's state back.
	vx::shared_ptr<Buffer> buffer(renderer->NewBuffer(nullptr, 320, Buffer::Vertex, Buffer::Static));
	renderer->SetVertexSource(buffer, full);
	auto attribute = [](GLuint location, GLenum name) {
		GLint value = -1;
		glGetVertexAttribiv(location, name, &value);
		return value;
	};
	// With a buffer bound, GL's attribute pointer is a byte offset into it, so it can be compared
	// as a number.
	auto offset = [](GLuint location) {
		void *pointer = nullptr;
		glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
		return reinterpret_cast<uintptr_t>(pointer);
	};
	ASSERT_EQ(shader->input_locations[Semantic::Normal], -1) << "the test program has no normal input";
	// One bit for each fed location: bits 0 and 2 are position and UV0. The normal lies in the
	// buffer, but without an input in the program bit 1 stays clear.
	EXPECT_EQ(renderer->GetEnabledAttributes(), 0b101u);
	EXPECT_EQ(offset(0), 0u);
	// Skipping the normal does not close the gap: UV0 still starts after 12 + 12 bytes.
	EXPECT_EQ(offset(2), 24u);
	EXPECT_EQ(attribute(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 32);
	EXPECT_EQ(attribute(2, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 32);
	EXPECT_EQ(attribute(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 1);
	EXPECT_EQ(attribute(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0);
	EXPECT_EQ(attribute(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 1);

	// All three used, then one.
	vx::shared_ptr<TestShader> with_normal(new TestShader(true));
	ASSERT_TRUE(renderer->SetShader(with_normal));
	// The layout is matched with the shader set at the time of this call, so the source is set
	// again after the change of shader.
	renderer->SetVertexSource(buffer, full);
	EXPECT_EQ(renderer->GetEnabledAttributes(), 0b111u);
	EXPECT_EQ(offset(1), 12u);
	renderer->SetVertexSource(buffer, vx::gpu::VertexLayoutPosition);
	// A layout with fewer attributes must also switch off those the last one left on, or GL would
	// go on fetching them.
	EXPECT_EQ(renderer->GetEnabledAttributes(), 0b1u);
	EXPECT_EQ(attribute(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0);
	EXPECT_EQ(attribute(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0);

	// Without a shader or a buffer nothing is fed.
	renderer->SetShader(nullptr);
	renderer->SetVertexSource(buffer, full);
	// Nothing stays enabled from the source set before: with no program there are no inputs to
	// feed.
	EXPECT_EQ(renderer->GetEnabledAttributes(), 0u);
	EXPECT_EQ(attribute(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED), 0);
	renderer->SetShader(with_normal);
	renderer->SetVertexSource(nullptr, full);
	EXPECT_EQ(renderer->GetEnabledAttributes(), 0u);
	renderer->SetShader(shader);
	// A layout made by hand with a byte that is no semantic feeds nothing for it.
	VertexLayout odd = full;
	// Takes the position's place in the layout. The plain shader is set again and has no normal
	// input, so UV0 is all that is left. The value 200 must not be looked up among the input
	// locations.
	odd.attributes[0].semantic = 200;
	renderer->SetVertexSource(buffer, odd);
	EXPECT_EQ(renderer->GetEnabledAttributes(), 0b100u);
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Drawing, ShadersAndInstancedDrawingWithoutItsInput) {
	EXPECT_EQ(renderer->GetShader(), shader.get());
	// Setting no shader works but reports false, as there is nothing ready to draw with; GL's
	// current program becomes 0.
	EXPECT_FALSE(renderer->SetShader(nullptr));
	EXPECT_EQ(renderer->GetShader(), nullptr);
	GLint program = -1;
	glGetIntegerv(GL_CURRENT_PROGRAM, &program);
	EXPECT_EQ(program, 0);
	vx::shared_ptr<TestShader> loading(new TestShader);
	loading->SetNotReady();
	EXPECT_FALSE(renderer->SetShader(loading)) << "a shader not ready is set but reported";
	// The result only says whether the shader can draw: the one still loading has replaced the
	// earlier one all the same.
	EXPECT_EQ(renderer->GetShader(), loading.get());
	EXPECT_TRUE(renderer->SetShader(shader));

	vx::shared_ptr<Buffer> instances(renderer->NewBuffer(nullptr, 80, Buffer::Vertex, Buffer::Static));
	GLint bound_before = -1, bound_after = -1;
	// A quad of no size covers no pixel. It gives the renderer a draw to do, after which the
	// vertex buffer binding is noted.
	Rectangle(0, 0, 0, 0);
	glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound_before);
	// The program has no input for the instance matrix, so the call must give up before it binds
	// the instance buffer.
	renderer->DrawIndexedInstanced(1, instances, vx::gpu::PrimitiveTriangle, 6, vx::gpu::ValueUShort);
	glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound_after);
	EXPECT_EQ(bound_after, bound_before) << "no input for the instance matrix: nothing bound, nothing drawn";
	const Picture picture = Capture();
	// Capture row 47 is the lowest GL row, so this is the corner where the quad of no size was
	// drawn.
	EXPECT_EQ(Pixel(picture, 0, 47), black);
}

TEST_F(Drawing, ClearsTouchOnlyTheirBuffers) {
	renderer->Clear(vx::Color(1, 0, 0, 1), 0.25f, Renderer::ClearDepth);
	EXPECT_EQ(Pixel(Capture(), 3, 3), black) << "the colour buffer keeps its contents";
	// No buffer is chosen, so neither red nor the depth of 1 may be written: the quads below are
	// still tested against 0.25.
	renderer->Clear(vx::Color(1, 0, 0, 1), 1, Renderer::ClearFunction(0));
	EXPECT_EQ(Pixel(Capture(), 3, 3), black);
	// The depth buffer took 0.25: a quad at 0.5 fails a less test, one at 0.0 passes.
	renderer->EnableDepthTest(true);
	renderer->SetDepthFunc(Renderer::DepthLess);
	// With the identity matrix the corners are clip coordinates: x from -1 to 1 spans the window,
	// z 0 becomes depth 0.5 and z -1 becomes depth 0.
	shader->SetProjection(vx::Matrix44::Identity);
	// The left half lies at depth 0.5 and the next quad fills the right half at depth 0, so one
	// capture answers both questions.
	renderer->Quad({-1, -1, 0}, {0, -1, 0}, {0, 1, 0}, {-1, 1, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0});
	renderer->Quad({0, -1, -1}, {1, -1, -1}, {1, 1, -1}, {0, 1, -1}, {0, 0}, {0, 0}, {0, 0}, {0, 0});
	const Picture picture = Capture();
	EXPECT_EQ(Pixel(picture, 10, 20), black) << "depth 0.5 is behind 0.25";
	EXPECT_EQ(Pixel(picture, 50, 20), white) << "depth 0.0 is in front";
}

// Draws that repeat the sources of the draw before set nothing again: each case changes what the
// vertex array holds by another way between two draws, and the second draw must still read its
// own buffers. Eight vertices hold a rectangle over the left half of the window, then one over the
// right half (or the other way round); the indices pick the first four or the last four.
class DrawSources : public Drawing {
public:
	// Mesa gives a freed name to the next new object only when asked to: the cases below need a
	// new buffer under the name of a freed one.
	void SetUp() override {
		// Put in the environment before the base class opens the renderer, as the driver reads its
		// options when it starts up; it is removed again only after the teardown.
		setenv("force_gl_names_reuse", "true", 1);
		Drawing::SetUp();
	}
	void TearDown() override {
		Drawing::TearDown();
		unsetenv("force_gl_names_reuse");
	}
	// Eight vertices of five floats, four to a half. The flag only swaps the order of the halves,
	// so size and layout stay the same and just the bytes tell two such buffers apart.
	static std::vector<float> Vertices(bool left_first) {
		std::vector<float> v;
		for (const bool left : {left_first, !left_first}) {
			const float sx = left ? 0 : 32, ex = left ? 32 : 64;
			const float corners[4][2] = {{sx, 0}, {ex, 0}, {ex, 48}, {sx, 48}};
			for (const auto &corner : corners)
				v.insert(v.end(), {corner[0], corner[1], 0, 0, 0});
		}
		return v;
	}
	static std::vector<uint16_t> Indices(bool first) {
		// The base vertex: 0 gives 0, 1, 2, 0, 2, 3 and 4 gives 4, 5, 6, 4, 6, 7, which are the
		// two triangles of the first or the second rectangle.
		const uint16_t b = first ? 0 : 4;
		return {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
	}
	// Returns a raw pointer with no owner yet; callers put it straight into a shared_ptr.
	Buffer *NewVertices(bool left_first) {
		const std::vector<float> v = Vertices(left_first);
		return renderer->NewBuffer(v.data(), v.size() * sizeof(float), Buffer::Vertex, Buffer::Static);
	}
	Buffer *NewIndices(bool first) {
		const std::vector<uint16_t> i = Indices(first);
		return renderer->NewBuffer(i.data(), i.size() * sizeof(uint16_t), Buffer::Index, Buffer::Static);
	}
	static uint32_t NameOf(Buffer *buffer) { return static_cast<vx::egl::Buffer *>(buffer)->gl_name; }
	// Public, as the case functions reach the fixture through a DrawSources reference, which gives
	// a derived test class no access to protected members.
	vx::egl::Renderer &R() { return *renderer; }
	// Which halves the draw covered: "left", "right", "both" or "none".
	std::string Draw(Buffer *indices, Buffer *vertices) {
		renderer->Clear(vx::Color(0, 0, 0, 1), 1, Renderer::ClearAll);
		vx::gpu::DrawBuffers(*renderer, 6, indices, vertices, vx::gpu::VertexLayoutPositionUV0);
		const Picture picture = Capture();
		// Capture column 8 lies well inside the left half and column 56 well inside the right, so
		// neither depends on how the edge at 32 is drawn.
		const bool left = Pixel(picture, 8, 24) == white, right = Pixel(picture, 56, 24) == white;
		return left && right ? "both" : left ? "left" : right ? "right" : "none";
	}
};

TEST_F(DrawSources, ADrawAfterItsSourcesChangedAnotherWayReadsItsOwnBuffers) {
	// What one case draws with. A case may replace any of these, and the draw that follows uses
	// whatever it finds here.
	struct Sources {
		vx::shared_ptr<TestShader> shader;
		vx::shared_ptr<Buffer> indices, vertices;
	};
	struct Case {
		const char *name;
		// Plain function pointers, so the lambdas capture nothing and get all they need as
		// arguments. This one may be null and runs before the shader is set; the next runs between
		// the draws.
		void (*prepare)(Sources &);
		void (*change)(DrawSources &, Sources &);
		const char *drawn;
	};
	// Every case starts with the left half first and the first four vertices, which draws "left".
	// Changing only the vertices or only the indices to the other order gives "right", so a draw
	// that still read the old buffer would show the wrong half. Where the sources end up as they
	// were, "left" has to come back.
	const Case cases[] = {
	    {"the vertex buffer freed and another made under its GL name", nullptr,
	     [](DrawSources &t, Sources &s) {
		     const uint32_t name = NameOf(s.vertices);
		     // Released before the new buffer is made, as only then is the name free to be given
		     // again. Going by names alone, nothing would seem to have changed.
		     s.vertices.reset();
		     s.vertices = t.NewVertices(false);
		     EXPECT_EQ(NameOf(s.vertices), name) << "GL gave the freed name again";
	     },
	     "right"},
	    {"the vertex buffer made again in place", nullptr,
	     [](DrawSources &t, Sources &s) {
		     // The record stays the same and so does the size; only the bytes differ, with the
		     // right half now first.
		     const std::vector<float> v = Vertices(false);
		     ASSERT_TRUE(
		         t.R().CreateBuffer(s.vertices, v.data(), v.size() * sizeof(float), Buffer::Vertex, Buffer::Static));
	     },
	     "right"},
	    {"the index buffer freed and another made under its GL name", nullptr,
	     [](DrawSources &t, Sources &s) {
		     // The same trick with the index buffer, whose binding belongs to the vertex array
		     // too.
		     const uint32_t name = NameOf(s.indices);
		     s.indices.reset();
		     s.indices = t.NewIndices(false);
		     EXPECT_EQ(NameOf(s.indices), name) << "GL gave the freed name again";
	     },
	     "right"},
	    {"the index buffer made again in place", nullptr,
	     [](DrawSources &t, Sources &s) {
		     const std::vector<uint16_t> i = Indices(false);
		     ASSERT_TRUE(
		         t.R().CreateBuffer(s.indices, i.data(), i.size() * sizeof(uint16_t), Buffer::Index, Buffer::Static));
	     },
	     "right"},
	    {"GL calls of other code on the vertex array, then forgotten", nullptr,
	     [](DrawSources &t, Sources &) {
		     // Stands for code that uses GL directly: it binds its own index buffer, points
		     // location 0 at its own vertices and switches location 2 off, all without the
		     // renderer knowing.
		     GLuint other[2] = {0, 0};
		     glGenBuffers(2, other);
		     const std::vector<uint16_t> i = Indices(false);
		     const std::vector<float> v = Vertices(false);
		     glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, other[0]);
		     glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(i.size() * 2), i.data(), GL_STATIC_DRAW);
		     glBindBuffer(GL_ARRAY_BUFFER, other[1]);
		     glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * 4), v.data(), GL_STATIC_DRAW);
		     // The stride of 20 bytes is five floats, the same as in the renderer's layout.
		     glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
		     glDisableVertexAttribArray(2);
		     // Tells the renderer that what it remembers of the vertex array no longer holds.
		     // Without it, the next draw would take its unchanged sources for still bound and set
		     // nothing.
		     t.R().ForgetDrawSources();
		     glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
		     // The foreign buffers are gone before the next draw, so that draw depends on the
		     // renderer's own being bound again.
		     glDeleteBuffers(2, other);
	     },
	     "left"},
	    {"an instanced draw feeding the locations of the vertex source",
	     [](Sources &s) { s.shader->input_locations[vx::egl::ShaderInputs::instance_model_matrix] = 0; },
	     [](DrawSources &t, Sources &s) {
		     // One 80-byte record. The case's preparation put the instance matrix at location 0,
		     // so this draw takes over the location that the position is read from.
		     vx::shared_ptr<Buffer> instances(t.R().NewBuffer(nullptr, 80, Buffer::Vertex, Buffer::Static));
		     t.R().DrawIndexedInstanced(1, instances, vx::gpu::PrimitiveTriangle, 6, vx::gpu::ValueUShort);
		     (void)s;
	     },
	     "left"},
	    {"a draw without a shader between", nullptr,
	     [](DrawSources &t, Sources &s) {
		     // The draw in between names the same two buffers but has no inputs to feed. The next
		     // one, with the shader back, must not take that for its sources being in place.
		     t.R().SetShader(nullptr);
		     EXPECT_EQ(t.Draw(s.indices, s.vertices), "none");
		     t.R().SetShader(s.shader);
	     },
	     "left"},
	    {"the program linked again with other input locations", nullptr,
	     [](DrawSources &t, Sources &s) {
		     // The new locations take effect only with the next link, so both are bound before it.
		     glBindAttribLocation(s.shader->program, 3, "vPosition");
		     glBindAttribLocation(s.shader->program, 1, "vUV0");
		     glLinkProgram(s.shader->program);
		     // Entered by hand to match the program: the renderer goes by this table, not by
		     // asking GL.
		     s.shader->input_locations[Semantic::Position] = 3;
		     s.shader->input_locations[Semantic::UV0] = 1;
		     // Linking sets the program's uniforms back to zero, so the projection and the colour
		     // are given again; without them nothing white would appear.
		     s.shader->SetProjection(t.R().GetProjectionMatrix());
		     s.shader->SetColour(1, 1, 1, 1);
		     t.R().SetShader(s.shader);
	     },
	     "left"},
	};
	// Every case gets a shader and buffers of its own, so what one case changed does not reach the
	// next.
	for (const Case &c : cases) {
		Sources s;
		s.shader = new TestShader;
		if (c.prepare)
			c.prepare(s);
		s.shader->SetProjection(renderer->GetProjectionMatrix());
		ASSERT_TRUE(renderer->SetShader(s.shader)) << c.name;
		s.indices = NewIndices(true);
		s.vertices = NewVertices(true);
		ASSERT_EQ(Draw(s.indices, s.vertices), "left") << c.name;
		// The second draw repeats the first one's sources, which brings the renderer to the state
		// each change is meant to upset.
		ASSERT_EQ(Draw(s.indices, s.vertices), "left") << c.name << ": the same sources again";
		c.change(*this, s);
		EXPECT_EQ(Draw(s.indices, s.vertices), c.drawn) << c.name;
		// Pixels alone could come out right by luck, so GL is asked too. The locations are read
		// from the shader after the change: 3 and 1 for the program linked again.
		for (const Semantic semantic : {Semantic::Position, Semantic::UV0}) {
			const GLuint location = GLuint(s.shader->input_locations[semantic]);
			GLint enabled = 0, buffer = 0;
			glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
			glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
			EXPECT_EQ(enabled, 1) << c.name << ", location " << location;
			EXPECT_EQ(GLuint(buffer), NameOf(s.vertices)) << c.name << ", location " << location;
		}
		EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.name;
	}
}

TEST_F(DrawSources, ARendererOpenedAgainFeedsItsNewVertexArray) {
	// The old buffers stay until the renderer is closed for good: their names are the new ones'.
	vx::shared_ptr<Buffer> old_indices(NewIndices(true)), old_vertices(NewVertices(true));
	ASSERT_EQ(Draw(old_indices, old_vertices), "left");
	// The shader belongs to the context about to go, so it is unset and released before the
	// renderer closes.
	renderer->SetShader(nullptr);
	shader.reset();
	renderer->Close();
	ASSERT_TRUE(renderer->Open(64, 48, 32, vx::Window::Hidden));
	// These settings went with the old context, so what the fixture's SetUp did is repeated for
	// the new one.
	renderer->EnableCulling(false);
	renderer->EnableDepthTest(false);
	shader = new TestShader;
	shader->SetProjection(renderer->GetProjectionMatrix());
	ASSERT_TRUE(renderer->SetShader(shader));
	vx::shared_ptr<Buffer> indices(NewIndices(true)), vertices(NewVertices(true));
	// The equal names are what the test needs: a renderer that still remembered the old sources
	// would find the same numbers and leave the new, empty vertex array unfed.
	EXPECT_EQ(NameOf(indices), NameOf(old_indices)) << "the new context gives the same names";
	EXPECT_EQ(NameOf(vertices), NameOf(old_vertices));
	EXPECT_EQ(Draw(indices, vertices), "left");
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	// The shader and the new buffers are released while their context is still open. The fixture's
	// teardown then finds no shader left to release.
	renderer->SetShader(nullptr);
	shader.reset();
	indices.reset();
	vertices.reset();
	renderer->Close();
}

} // namespace

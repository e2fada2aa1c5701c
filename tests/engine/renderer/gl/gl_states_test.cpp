/*
 * Sets states through the engine's renderer and then asks GL itself what it holds, so the engine's
 * enumerations, rectangles and matrices are checked against real results rather than against the
 * renderer's own records alone. The OpenRenderer fixture supplies the renderer, and the setters
 * act on the one GL context it has open. State therefore carries over from one case to the next
 * inside a test, and several table rows depend on what the row before them left behind.
 */
#include "engine/renderer/gl/gl_renderer.h"

#include "tests/engine/renderer/gl/open_renderer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

using vx::gpu::Renderer;
using vx::test::OpenRenderer;

// The -1 stays in place if GL rejects the query, since a failed glGetIntegerv writes nothing; a
// refused name then fails the comparison instead of passing by chance.
GLint Integer(GLenum name) {
	GLint value = -1;
	glGetIntegerv(name, &value);
	return value;
}

TEST_F(OpenRenderer, StatesIssueTheirGlValues) {
	struct Case {
		std::function<void(Renderer &)> set;
		GLenum query;
		GLint expected;
	};
	// The order of the rows matters. Out of range values must change nothing, so each such row
	// follows a valid one and expects its value again: DepthFuncLast and DepthFunc(200) still read
	// GL_GEQUAL. A blend pair with one bad factor is dropped whole, which is why BlendOne with
	// BlendLast leaves the source at GL_DST_ALPHA. The last rows show that an offset of 0, 0
	// switches the polygon offset off and one non-zero argument switches it on.
	const Case cases[] = {
	    {[](Renderer &r) { r.SetFillMode(Renderer::FillWireframe); }, GL_POLYGON_MODE, GL_LINE},
	    {[](Renderer &r) { r.SetFillMode(Renderer::FillLast); }, GL_POLYGON_MODE, GL_LINE},
	    {[](Renderer &r) { r.SetFillMode(Renderer::FillSolid); }, GL_POLYGON_MODE, GL_FILL},
	    {[](Renderer &r) { r.SetCullFunc(Renderer::CullBack); }, GL_CULL_FACE_MODE, GL_BACK},
	    {[](Renderer &r) { r.SetCullFunc(Renderer::CullLast); }, GL_CULL_FACE_MODE, GL_BACK},
	    {[](Renderer &r) { r.SetCullFunc(Renderer::CullFront); }, GL_CULL_FACE_MODE, GL_FRONT},
	    {[](Renderer &r) { r.EnableCulling(true); }, GL_CULL_FACE, GL_TRUE},
	    {[](Renderer &r) { r.EnableCulling(false); }, GL_CULL_FACE, GL_FALSE},
	    {[](Renderer &r) { r.SetDepthFunc(Renderer::DepthGreaterEqual); }, GL_DEPTH_FUNC, GL_GEQUAL},
	    {[](Renderer &r) { r.SetDepthFunc(Renderer::DepthFuncLast); }, GL_DEPTH_FUNC, GL_GEQUAL},
	    {[](Renderer &r) { r.SetDepthFunc(Renderer::DepthFunc(200)); }, GL_DEPTH_FUNC, GL_GEQUAL},
	    {[](Renderer &r) { r.SetDepthFunc(Renderer::DepthNever); }, GL_DEPTH_FUNC, GL_NEVER},
	    {[](Renderer &r) { r.SetDepthFunc(Renderer::DepthAlways); }, GL_DEPTH_FUNC, GL_ALWAYS},
	    {[](Renderer &r) { r.EnableDepthTest(true); }, GL_DEPTH_TEST, GL_TRUE},
	    {[](Renderer &r) { r.EnableDepthWrite(false); }, GL_DEPTH_WRITEMASK, GL_FALSE},
	    {[](Renderer &r) { r.EnableDepthWrite(true); }, GL_DEPTH_WRITEMASK, GL_TRUE},
	    {[](Renderer &r) { r.SetBlendFunc(Renderer::BlendDstAlpha, Renderer::BlendOneMinusDstAlpha); },
	     GL_BLEND_SRC_RGB, GL_DST_ALPHA},
	    {[](Renderer &r) { r.SetBlendFunc(Renderer::BlendOne, Renderer::BlendLast); }, GL_BLEND_SRC_RGB, GL_DST_ALPHA},
	    {[](Renderer &r) { r.SetBlendFunc(Renderer::BlendZero, Renderer::BlendOne); }, GL_BLEND_DST_RGB, GL_ONE},
	    {[](Renderer &r) { r.EnableBlending(true); }, GL_BLEND, GL_TRUE},
	    {[](Renderer &r) { r.EnableAlphaToCoverage(true); }, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_TRUE},
	    {[](Renderer &r) { r.EnableAlphaToCoverage(false); }, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_FALSE},
	    {[](Renderer &r) { r.SetPolygonDepthOffset(0, 0); }, GL_POLYGON_OFFSET_FILL, GL_FALSE},
	    {[](Renderer &r) { r.SetPolygonDepthOffset(0, 1); }, GL_POLYGON_OFFSET_FILL, GL_TRUE},
	    {[](Renderer &r) { r.SetPolygonDepthOffset(0, 0); }, GL_POLYGON_OFFSET_UNITS, 0},
	};
	int index = 0;
	for (const Case &c : cases) {
		c.set(*renderer);
		GLint value = -1;
		// These names are capabilities, read with glIsEnabled; the rest are values.
		// GL_DEPTH_WRITEMASK is a value too, which glGetIntegerv turns into 0 or 1. A new
		// capability row has to be added to this condition.
		if (c.query == GL_CULL_FACE || c.query == GL_DEPTH_TEST || c.query == GL_BLEND ||
		    c.query == GL_SAMPLE_ALPHA_TO_COVERAGE || c.query == GL_POLYGON_OFFSET_FILL)
			value = glIsEnabled(c.query);
		else
			value = Integer(c.query);
		EXPECT_EQ(value, c.expected) << "case " << index;
		++index;
	}
	GLboolean mask[4];
	renderer->SetColorMask(true, false, true, false);
	glGetBooleanv(GL_COLOR_WRITEMASK, mask);
	// The channels weigh 1, 2, 4 and 8, so red and blue alone give 1 + 4 = 5; green mixed up with
	// blue would give 3.
	EXPECT_EQ(mask[0] + 2 * mask[1] + 4 * mask[2] + 8 * mask[3], 5);
	// GL keeps an error flag until it is read, so one check here covers the setters above.
	EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(OpenRenderer, DefaultStates) {
	renderer->SetDefaultStates();
	EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
	EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LESS);
	EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
	EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GL_FRONT);
	EXPECT_FALSE(glIsEnabled(GL_BLEND));
	// The blend factors are set even though blending is off, so enabling it later gives ordinary
	// alpha blending.
	EXPECT_EQ(Integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
	EXPECT_EQ(Integer(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(OpenRenderer, ClippingRectanglesBecomeTruncatedScissors) {
	struct Case {
		vx::fRect rect;
		bool enabled;
		GLint box[4];
		vx::fRect stored;
	};
	// Fractions are cut off: the first width is 110.9 - 10.7 = 100.2, giving 100. A negative start
	// turns the scissor test off and resets the stored rectangle to -1, while GL keeps the
	// previous box, so the second row expects the first row's numbers. Zero is a valid start.
	const Case cases[] = {
	    {{10.7f, 20.2f, 110.9f, 70.5f}, true, {10, 20, 100, 50}, {10.7f, 20.2f, 110.9f, 70.5f}},
	    {{-1, 5, 6, 7}, false, {10, 20, 100, 50}, {-1, -1, -1, -1}},
	    {{0, 0, 3, 4}, true, {0, 0, 3, 4}, {0, 0, 3, 4}},
	};
	for (const Case &c : cases) {
		renderer->SetClippingRect(c.rect);
		EXPECT_EQ(bool(glIsEnabled(GL_SCISSOR_TEST)), c.enabled);
		GLint box[4];
		glGetIntegerv(GL_SCISSOR_BOX, box);
		for (int i = 0; i < 4; ++i)
			EXPECT_EQ(box[i], c.box[i]) << i;
		const vx::fRect stored = renderer->GetClippingRect();
		EXPECT_EQ(stored.sx, c.stored.sx);
		EXPECT_EQ(stored.ey, c.stored.ey);
	}
	renderer->ClearClippingRect();
	EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
	EXPECT_EQ(renderer->GetClippingRect().ex, -1.0f);
}

TEST_F(OpenRenderer, ViewportAndAspectRatio) {
	const vx::fRect opened = renderer->GetViewport();
	EXPECT_EQ(opened.sx, 0.f);
	EXPECT_EQ(opened.ex, 64.f);
	EXPECT_EQ(opened.ey, 48.f);
	renderer->SetViewport(vx::fRect(0, 0, 1280, 720));
	EXPECT_FLOAT_EQ(renderer->GetAspectRatio().x, 1.7777778f);
	EXPECT_EQ(renderer->GetAspectRatio().y, 1.0f);
	// The size is truncated after the subtraction, not edge by edge: 33.2 - 1.9 = 31.3 gives 31,
	// where truncated edges would give 33 - 1 = 32. The renderer itself keeps the unrounded
	// rectangle.
	renderer->SetViewport(vx::fRect(1.9f, 2.5f, 33.2f, 40.99f));
	GLint box[4];
	glGetIntegerv(GL_VIEWPORT, box);
	EXPECT_EQ(box[0], 1);
	EXPECT_EQ(box[1], 2);
	EXPECT_EQ(box[2], 31);
	EXPECT_EQ(box[3], 38);
	EXPECT_EQ(renderer->GetViewport().ex, 33.2f);
}

TEST_F(OpenRenderer, TwoDimensionalMatricesMapPixelsToClipSpace) {
	// The viewport comes first because the 2D matrices are built from its size.
	renderer->SetViewport(vx::fRect(0, 0, 640, 480));
	struct Case {
		bool y_up;
		vx::Vector3 point;
		vx::Vector4 clip;
	};
	// Without y_up the origin is the top left corner, so y changes sign. Depth 0 lands at 0.5 and
	// 1000 at 0.6, a step of 0.0001 per unit.
	const Case cases[] = {
	    {true, {0, 0, 0}, {-1, -1, 0.5f, 1}},      {true, {640, 480, 0}, {1, 1, 0.5f, 1}},
	    {false, {0, 0, 0}, {-1, 1, 0.5f, 1}},      {false, {640, 480, 0}, {1, -1, 0.5f, 1}},
	    {true, {320, 240, 1000}, {0, 0, 0.6f, 1}},
	};
	for (const Case &c : cases) {
		renderer->Set2DMatrices(c.y_up);
		vx::Vector4 clip;
		renderer->GetProjectionMatrix().TransformPoints(&clip, &c.point, 1);
		EXPECT_FLOAT_EQ(clip.x, c.clip.x);
		EXPECT_FLOAT_EQ(clip.y, c.clip.y);
		EXPECT_FLOAT_EQ(clip.z, c.clip.z);
		EXPECT_FLOAT_EQ(clip.w, c.clip.w);
	}
}

TEST_F(OpenRenderer, MatricesKeepTheirFastInverses) {
	vx::Matrix4 m = vx::Matrix4::Identity;
	m.SetTranslation(vx::Vector3(5, -2, 7));
	renderer->SetWorldMatrix(m);
	renderer->SetViewMatrix(m);
	// The point 1, 2, 3 moves to 6, 0, 10 and has to come back through both inverses.
	for (const vx::Matrix4 &inverse : {renderer->GetInverseWorldMatrix(), renderer->GetInverseViewMatrix()}) {
		const vx::Vector3 back = (vx::Vector3(1, 2, 3) * m) * inverse;
		EXPECT_FLOAT_EQ(back.x, 1);
		EXPECT_FLOAT_EQ(back.y, 2);
		EXPECT_FLOAT_EQ(back.z, 3);
	}
	// Row 3 holds the translation, so zeros there show that the matrices and the inverses were
	// both reset.
	renderer->SetIdentityMatrices();
	EXPECT_EQ(renderer->GetWorldMatrix().GetRow(3).x, 0.f);
	EXPECT_EQ(renderer->GetInverseViewMatrix().GetRow(3).y, 0.f);
	EXPECT_EQ(renderer->GetProjectionMatrix().e[0], 1.f);
}

} // namespace

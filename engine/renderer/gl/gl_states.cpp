/*
 * Passes draw states, clipping, viewport and clears straight to GL, with no check for a value that
 * is already set. Only clipping_rect and viewport are remembered, and they are recorded even
 * without a context. Engine enums index tables of GL constants, so the order of each table must
 * follow the order of its enum.
 */
#include "engine/renderer/gl/gl_renderer.h"

#include "engine/renderer/gl/library_epoxy.h"

namespace vx::egl {
namespace {

void Enable(GLenum capability, bool on) {
	if (on)
		glEnable(capability);
	else
		glDisable(capability);
}

// Truncated toward zero, as GL takes window coordinates.
void RectArguments(const fRect &r, GLint &x, GLint &y, GLsizei &width, GLsizei &height) {
	// The rectangle holds edges, while GL wants a corner and a size: sx 10 and ex 110 give x 10
	// and width 100. The difference is truncated, not the edges: sx 0.6 and ex 10.4 give x 0 and
	// width 9.
	x = GLint(r.sx);
	y = GLint(r.sy);
	width = GLsizei(r.ex - r.sx);
	height = GLsizei(r.ey - r.sy);
}

} // namespace

// Without a context (closed) the states are dropped: no GL call may run then.
void Renderer::SetFillMode(FillMode mode) {
	if (!main_context)
		return;
	// Both faces are set together because a core profile accepts no other choice. An unknown mode
	// leaves the former one.
	if (mode == FillSolid)
		glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
	else if (mode == FillWireframe)
		glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
}

void Renderer::SetCullFunc(CullFunc func) {
	if (!main_context)
		return;
	// Only chooses the face; nothing is culled until EnableCulling turns culling on.
	if (func == CullFront)
		glCullFace(GL_FRONT);
	else if (func == CullBack)
		glCullFace(GL_BACK);
}

void Renderer::EnableCulling(bool on) {
	if (!main_context)
		return;
	Enable(GL_CULL_FACE, on);
}

void Renderer::SetDepthFunc(DepthFunc func) {
	if (!main_context)
		return;
	constexpr GLenum funcs[DepthFuncLast] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
	                                         GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
	// Values past the table have no GL counterpart.
	if (func < DepthFuncLast)
		glDepthFunc(funcs[func]);
}

// With the test off GL writes no depth either, whatever EnableDepthWrite has set. A pass that must
// write depth without comparing needs the test on with GL_ALWAYS.
void Renderer::EnableDepthTest(bool on) {
	if (!main_context)
		return;
	Enable(GL_DEPTH_TEST, on);
}

void Renderer::EnableDepthWrite(bool on) {
	if (!main_context)
		return;
	glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void Renderer::SetBlendFunc(BlendFunc source, BlendFunc destination) {
	if (!main_context)
		return;
	constexpr GLenum funcs[BlendLast] = {
	    GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA};
	// The pair applies to color and alpha alike. If either value is past the table, both former
	// factors stay.
	if (source < BlendLast && destination < BlendLast)
		glBlendFunc(funcs[source], funcs[destination]);
}

void Renderer::EnableBlending(bool on) {
	if (!main_context)
		return;
	Enable(GL_BLEND, on);
}

void Renderer::EnableAlphaToCoverage(bool on) {
	if (!main_context)
		return;
	Enable(GL_SAMPLE_ALPHA_TO_COVERAGE, on);
}

void Renderer::SetColorMask(bool red, bool green, bool blue, bool alpha) {
	if (!main_context)
		return;
	glColorMask(red, green, blue, alpha);
}

void Renderer::SetPolygonDepthOffset(float factor, float units) {
	if (!main_context)
		return;
	// One nonzero term is enough to turn the offset on. It acts on filled polygons, not on those
	// drawn as lines by FillWireframe.
	Enable(GL_POLYGON_OFFSET_FILL, !(factor == 0 && units == 0));
	glPolygonOffset(factor, units);
}

void Renderer::ClearClippingRect() {
	clipping_rect = fRect(-1, -1, -1, -1);
	if (main_context)
		glDisable(GL_SCISSOR_TEST);
}

void Renderer::SetClippingRect(const fRect &rect) {
	// A left edge of exactly -1 means no clipping, whatever the other edges hold; the record then
	// becomes four times -1.
	if (rect.sx == -1.0f) {
		ClearClippingRect();
		return;
	}
	clipping_rect = rect;
	if (!main_context)
		return;
	GLint x, y;
	GLsizei width, height;
	RectArguments(rect, x, y, width, height);
	glEnable(GL_SCISSOR_TEST);
	glScissor(x, y, width, height);
}

void Renderer::SetViewport(const fRect &rect) {
	viewport = rect;
	if (!main_context)
		return;
	GLint x, y;
	GLsizei width, height;
	RectArguments(rect, x, y, width, height);
	glViewport(x, y, width, height);
}

// glClear obeys the scissor and the write masks: a clipping rectangle limits the cleared area, and
// with depth writes off ClearDepth changes nothing.
void Renderer::Clear(const Color &color, float depth, ClearFunction flags) {
	if (!main_context)
		return;
	GLbitfield mask = 0;
	if (flags & ClearColor) {
		glClearColor(color.r, color.g, color.b, color.a);
		mask |= GL_COLOR_BUFFER_BIT;
	}
	if (flags & ClearDepth) {
		glClearDepth(depth);
		mask |= GL_DEPTH_BUFFER_BIT;
	}
	glClear(mask);
}

} // namespace vx::egl

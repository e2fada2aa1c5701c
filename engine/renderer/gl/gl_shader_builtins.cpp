#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_shader.h"

#include <epoxy/gl.h>

namespace vx::egl {
namespace {

// The location of a built-in of the current program; -1 skips its upload.
GLint Builtin(const shared_ptr<gpu::Shader> &shader, BuiltinUniform index) {
	return shader ? static_cast<Shader *>(shader.get())->builtin_locations[index] : -1;
}

} // namespace

void Renderer::SetShaderSystemBuiltins(float clock, const iVector2 &internal_resolution, float fx_scale,
                                       const float *ambient_color, bool forward, bool fog, const float *fog_color,
                                       float fog_near, float fog_far, gpu::Texture *depth) {
	if (!current_shader)
		return;
	GLint location;
	if ((location = Builtin(current_shader, BuiltinClock)) >= 0)
		glUniform1f(location, clock);
	const float width = viewport.ex - viewport.sx, height = viewport.ey - viewport.sy;
	if ((location = Builtin(current_shader, BuiltinViewport)) >= 0)
		glUniform4f(location, viewport.sx, viewport.sy, width, height);
	// Declared int: an int upload, which GL requires.
	if ((location = Builtin(current_shader, BuiltinTechniqueIsForward)) >= 0)
		glUniform1i(location, forward ? 1 : 0);
	if ((location = Builtin(current_shader, BuiltinFxScale)) >= 0)
		glUniform1f(location, fx_scale);
	const float w = float(internal_resolution.x), h = float(internal_resolution.y);
	if ((location = Builtin(current_shader, BuiltinInverseInternalResolution)) >= 0)
		glUniform4f(location, 1 / w, 1 / h, w / h, 1);
	if ((location = Builtin(current_shader, BuiltinInverseViewportSize)) >= 0)
		glUniform4f(location, 1 / width, 1 / height, width / height, 1);
	if ((location = Builtin(current_shader, BuiltinAmbientColor)) >= 0 && ambient_color)
		glUniform3fv(location, 1, ambient_color);
	if ((location = Builtin(current_shader, BuiltinFogColor)) >= 0 && fog_color)
		glUniform3fv(location, 1, fog_color);
	if ((location = Builtin(current_shader, BuiltinFogState)) >= 0)
		glUniform3f(location, fog_near, fog_far, fog && fog_far > 0 ? 1 / (fog_far - fog_near) : -1.0f);
	if ((location = Builtin(current_shader, BuiltinDepthBuffer)) >= 0)
		glUniform1i(location, GLint(BindTextureUnit(depth, core::SamplerState())));
}

void Renderer::SetShaderViewBuiltins(const Matrix4 &camera, const float *view_state) {
	if (!current_shader)
		return;
	const float *e = camera.e;
	GLint location;
	if ((location = Builtin(current_shader, BuiltinViewVector)) >= 0)
		glUniform3f(location, e[2], e[6], e[10]);
	if ((location = Builtin(current_shader, BuiltinViewPosition)) >= 0)
		glUniform4f(location, e[3], e[7], e[11], 1);
	if ((location = Builtin(current_shader, BuiltinViewState)) >= 0 && view_state)
		glUniform4fv(location, 1, view_state);
}

void Renderer::SetShaderPickingIdBuiltin(uint32_t id) {
	const GLint location = Builtin(current_shader, BuiltinPickingId);
	if (location >= 0)
		glUniform4f(location, float(id & 0xFF) / 255, float((id >> 8) & 0xFF) / 255, float((id >> 16) & 0xFF) / 255,
		            float(id >> 24) / 255);
}

} // namespace vx::egl

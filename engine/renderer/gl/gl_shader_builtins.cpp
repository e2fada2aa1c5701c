/*
 * Feeds the current shader program its built-in uniforms: frame, view, object, light, skin and
 * picking values. The setters look up locations in the table filled at link time, where -1 marks a
 * built-in the program lacks, so a shader pays little for what it doesn't use. Scalars and vectors
 * go straight to GL, while matrices are wrapped in a handle and passed to the renderer's general
 * matrix setters. A texture is first given a unit, and the uniform receives that unit's number. GL
 * keeps uniform values per program, so the shader has to be set first and the values sent again
 * after a switch to another one.
 */
#include "engine/renderer/gl/gl_renderer.h"
#include "engine/renderer/gl/gl_shader.h"

#include "engine/renderer/gl/library_epoxy.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <type_traits>

namespace vx::egl {
namespace {

// The location of a built-in of the current program; -1 skips its upload.
GLint Builtin(const Shader *shader, BuiltinUniform index) { return shader ? shader->builtin_locations[index] : -1; }

} // namespace

void Renderer::SetShaderSystemBuiltins(float clock, const iVector2 &internal_resolution, float fx_scale,
                                       const float *ambient_color, bool forward, bool fog, const float *fog_color,
                                       float fog_near, float fog_far, gpu::Texture *depth) {
	// Null when no shader is set or the current one isn't a program of this back end; there are no
	// locations to write to then.
	if (!current_program)
		return;
	GLint location;
	if ((location = Builtin(current_program, BuiltinClock)) >= 0)
		glUniform1f(location, clock);
	// The viewport is stored as edges, the uniforms want sizes: sx 100 and ex 900 give a width of
	// 800.
	const float width = viewport.ex - viewport.sx, height = viewport.ey - viewport.sy;
	if ((location = Builtin(current_program, BuiltinViewport)) >= 0)
		glUniform4f(location, viewport.sx, viewport.sy, width, height);
	// Declared int: an int upload, which GL requires.
	if ((location = Builtin(current_program, BuiltinTechniqueIsForward)) >= 0)
		glUniform1i(location, forward ? 1 : 0);
	if ((location = Builtin(current_program, BuiltinFxScale)) >= 0)
		glUniform1f(location, fx_scale);
	const float w = float(internal_resolution.x), h = float(internal_resolution.y);
	// Reciprocal sizes and the aspect ratio: 1920 x 1080 gives 1/1920, 1/1080 and about 1.78.
	if ((location = Builtin(current_program, BuiltinInverseInternalResolution)) >= 0)
		glUniform4f(location, 1 / w, 1 / h, w / h, 1);
	if ((location = Builtin(current_program, BuiltinInverseViewportSize)) >= 0)
		glUniform4f(location, 1 / width, 1 / height, width / height, 1);
	// A null colour leaves the uniform at the value the program last had.
	if ((location = Builtin(current_program, BuiltinAmbientColor)) >= 0 && ambient_color)
		glUniform3fv(location, 1, ambient_color);
	if ((location = Builtin(current_program, BuiltinFogColor)) >= 0 && fog_color)
		glUniform3fv(location, 1, fog_color);
	// The third value is the inverse of the fog's depth range, so the shader can multiply: near 10
	// and far 110 give 0.01. With fog off, or a far distance of 0 or less, it is -1, which no
	// range with far beyond near can produce.
	if ((location = Builtin(current_program, BuiltinFogState)) >= 0)
		glUniform3f(location, fog_near, fog_far, fog && fog_far > 0 ? 1 / (fog_far - fog_near) : -1.0f);
	if ((location = Builtin(current_program, BuiltinDepthBuffer)) >= 0)
		glUniform1i(location, GLint(BindTextureUnit(depth, core::SamplerState())));
}

void Renderer::SetShaderViewBuiltins(const Matrix4 &camera, const float *view_state) {
	if (!current_program)
		return;
	// The elements lie row by row, four to a row, so a column is read in steps of four: 2, 6, 10
	// is the Z axis and 3, 7, 11 the translation.
	const float *e = camera.e;
	GLint location;
	if ((location = Builtin(current_program, BuiltinViewVector)) >= 0)
		glUniform3f(location, e[2], e[6], e[10]);
	if ((location = Builtin(current_program, BuiltinViewPosition)) >= 0)
		glUniform4f(location, e[3], e[7], e[11], 1);
	if ((location = Builtin(current_program, BuiltinViewState)) >= 0 && view_state)
		glUniform4fv(location, 1, view_state);
}

// The view comes both ways round and the two must match: positions are transformed with the view,
// normals with a rotation taken from its inverse. Without models the per-object matrices are left
// alone, but view and projection are still sent.
void Renderer::SetShaderTransformBuiltins(const Matrix44 &projection, const Matrix4 &inverse_view, const Matrix4 &view,
                                          const Matrix4 *models, const Matrix4 *inverse_models, const void *,
                                          const void *, const Matrix4 *previous_models, uint32_t count) {
	if (!current_program)
		return;
	// Per-object arrays are built on the stack: at most as many objects as the setters send.
	constexpr uint32_t max_objects = 64;
	// Keeps the loops below inside their stack arrays; of 100 objects the first 64 are sent.
	count = std::min(count, max_objects);
	const auto handle = [&](BuiltinUniform index) {
		gpu::ShaderVariable h;
		h.location = int16_t(Builtin(current_program, index));
		return h;
	};
	// Builds one matrix per model and picks the setter by the type that make returns. The location
	// is tested first, so products the shader doesn't use are never computed.
	const auto per_object = [&](BuiltinUniform index, auto make) {
		const gpu::ShaderVariable h = handle(index);
		if (h.location < 0 || !models || count == 0)
			return;
		using M = decltype(make(models[0]));
		M matrices[max_objects];
		for (uint32_t i = 0; i < count; ++i)
			matrices[i] = make(models[i]);
		if constexpr (std::is_same_v<M, Matrix3>)
			SetShaderMatrix3(h, matrices, count);
		else if constexpr (std::is_same_v<M, Matrix4>)
			SetShaderMatrix4(h, matrices, count);
		else
			SetShaderMatrix44(h, matrices, count);
	};
	if (inverse_models)
		SetShaderMatrix4(handle(BuiltinInverseModelMatrix), inverse_models, count);
	if (previous_models)
		SetShaderMatrix4(handle(BuiltinPreviousModelMatrix), previous_models, count);
	if (models)
		SetShaderMatrix4(handle(BuiltinModelMatrix), models, count);
	// Normalizing removes the model's scale, which would otherwise change the length of the
	// normals.
	per_object(BuiltinNormalMatrix, [](const Matrix4 &model) { return Matrix3(model).Normalized(); });
	SetShaderMatrix4(handle(BuiltinViewMatrix), &view, 1);
	SetShaderMatrix4(handle(BuiltinInverseViewMatrix), &inverse_view, 1);
	per_object(BuiltinModelViewMatrix, [&](const Matrix4 &model) { return view * model; });
	// The view's rotation: the transposed rotation of its inverse.
	const Matrix3 rotation = Matrix3(inverse_view).Normalized().Transposed();
	per_object(BuiltinNormalViewMatrix, [&](const Matrix4 &model) { return rotation * Matrix3(model).Normalized(); });
	SetShaderMatrix44(handle(BuiltinProjectionMatrix), &projection, 1);
	const Matrix44 view_projection = projection * view;
	SetShaderMatrix44(handle(BuiltinViewProjectionMatrix), &view_projection, 1);
	// View times model comes first, so that just the last product involves the projection's full 4
	// x 4 matrix.
	per_object(BuiltinModelViewProjectionMatrix, [&](const Matrix4 &model) { return projection * (view * model); });
}

void Renderer::SetShaderLightBuiltins(const Matrix4 &light, const float *diffuse, const float *specular, float range,
                                      float fade_margin, float cone_angle, float cone_edge_angle,
                                      gpu::Texture *projection, const Matrix4 &camera, gpu::Texture *shadow,
                                      float shadow_offset, float inverse_shadow_map_size, const float *shadow_color,
                                      uint32_t split_count, const Matrix4 *split_views,
                                      const Matrix44 *split_projections, const float *split_distances) {
	if (!current_program)
		return;
	// Dims diffuse and specular alike as the light nears the end of its range; the shadow colour
	// is sent unfaded.
	const float fade = LightFade(light, camera, range, fade_margin);
	GLint location;
	// Cosines let the shader compare a dot product with the cone directly. The edge angle widens
	// the cone: 0.5 and 0.1 radians give about 0.88 and 0.83.
	if ((location = Builtin(current_program, BuiltinLightState)) >= 0)
		glUniform4f(location, range, std::cos(cone_angle), std::cos(cone_angle + cone_edge_angle), shadow_offset);
	if ((location = Builtin(current_program, BuiltinLightDiffuseColor)) >= 0 && diffuse)
		glUniform3f(location, diffuse[0] * fade, diffuse[1] * fade, diffuse[2] * fade);
	if ((location = Builtin(current_program, BuiltinLightSpecularColor)) >= 0 && specular)
		glUniform3f(location, specular[0] * fade, specular[1] * fade, specular[2] * fade);
	if ((location = Builtin(current_program, BuiltinLightShadowColor)) >= 0 && shadow_color)
		glUniform3fv(location, 1, shadow_color);
	if ((location = Builtin(current_program, BuiltinLightViewPosition)) >= 0) {
		const Vector3 position = light.GetTranslation() * camera.InversedFast();
		glUniform3f(location, position.x, position.y, position.z);
	}
	// A direction takes the camera's rotation alone: transposing the normalized rotation inverts
	// it, and the translation stays out.
	if ((location = Builtin(current_program, BuiltinLightViewDirection)) >= 0) {
		const Vector3 direction = Matrix3(camera).Normalized().Transposed() * light.GetZ();
		glUniform3f(location, direction.x, direction.y, direction.z);
	}
	// The declared array holds six splits.
	const uint32_t splits = std::min(split_count, 6u);
	if ((location = Builtin(current_program, BuiltinLightShadowMatrix)) >= 0 && splits && split_views &&
	    split_projections) {
		Matrix44 matrices[6];
		// Read from the right: camera space to world, to the split's view, to its projection. The
		// shader can thus start from a view-space position.
		for (uint32_t i = 0; i < splits; ++i)
			matrices[i] = split_projections[i] * (split_views[i] * camera);
		gpu::ShaderVariable h;
		h.location = int16_t(location);
		SetShaderMatrix44(h, matrices, splits);
	}
	if ((location = Builtin(current_program, BuiltinInverseShadowMapSize)) >= 0)
		glUniform1f(location, inverse_shadow_map_size);
	if ((location = Builtin(current_program, BuiltinLightShadowMap)) >= 0)
		glUniform1i(location, GLint(BindTextureUnit(shadow, core::SamplerState())));
	// The uniform is one vector of four distances, so it is sent for exactly four splits. With
	// three, the matrices above still go out but the distances keep their old values.
	if ((location = Builtin(current_program, BuiltinLightPSSMSliceDistance)) >= 0 && split_count == 4 &&
	    split_distances)
		glUniform4fv(location, 1, split_distances);
	if ((location = Builtin(current_program, BuiltinViewToLightMatrix)) >= 0) {
		const Matrix4 view_to_light = light.InversedFast() * camera;
		gpu::ShaderVariable h;
		h.location = int16_t(location);
		SetShaderMatrix4(h, &view_to_light, 1);
	}
	// Without a projected texture no unit is taken and the sampler keeps its number.
	if ((location = Builtin(current_program, BuiltinLightProjectionMap)) >= 0 && projection)
		glUniform1i(location, GLint(BindTextureUnit(projection, core::SamplerState())));
}

// The palette maps the shader's bone slots to matrices of the whole skin, so a mesh part sends
// just the bones it uses.
void Renderer::SetShaderSkinBuiltins(const gpu::SkinMatrices &skin, uint32_t count, const uint16_t *palette) {
	if (!current_program || !palette)
		return;
	// The declared arrays hold 48 bones.
	count = std::min(count, 48u);
	// Shared by both passes below: the current bones are uploaded before the previous ones
	// overwrite them.
	Matrix4 bones[48];
	for (const auto &[index, source] :
	     {std::pair{BuiltinBoneMatrix, skin.current}, std::pair{BuiltinPreviousBoneMatrix, skin.previous}}) {
		gpu::ShaderVariable h;
		h.location = int16_t(Builtin(current_program, index));
		if (h.location < 0 || !source)
			continue;
		// With a palette of 5, 2, 70 and a skin of 60 matrices, slots 0 and 1 get matrices 5 and
		// 2. Slot 2 gets the identity, as 70 would read past the skin's array.
		for (uint32_t i = 0; i < count; ++i)
			bones[i] = palette[i] < skin.count ? source[palette[i]] : Matrix4::Identity;
		SetShaderMatrix4(h, bones, count);
	}
}

// Spreads the id over four channels, lowest byte first, each scaled to 0..1: 0x01020304 becomes
// 4/255, 3/255, 2/255, 1/255. An 8-bit colour target can hold these exactly, so the id can be put
// together again from a pixel.
void Renderer::SetShaderPickingIdBuiltin(uint32_t id) {
	const GLint location = Builtin(current_program, BuiltinPickingId);
	if (location >= 0)
		glUniform4f(location, float(id & 0xFF) / 255, float((id >> 8) & 0xFF) / 255, float((id >> 16) & 0xFF) / 255,
		            float(id >> 24) / 255);
}

} // namespace vx::egl

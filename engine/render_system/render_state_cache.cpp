/*
 * Remembers the state the next draw needs and sends the renderer only what changed. SetWorld and
 * SetVertexLayout store a value and raise its dirty bit when it differs; Commit then sends the
 * marked groups in a fixed order, counts them and clears the bits. The program goes first because
 * the shader values that follow are set for it. The free functions translate lights, surface flags
 * and scene settings into renderer calls and keep no state of their own.
 */
#include "engine/render_system/render_state_cache.h"

#include "engine/render_system/light_source.h"
#include "engine/render_system/render_material.h"
#include "engine/render_system/render_system.h"

#include <cmath>
#include <cstring>

namespace vx::render {

RenderStateCache::RenderStateCache() { vertex_layout.Clear(); }

void RenderStateCache::Reset() {
	// The renderer keeps the world of the last draw, which may be any: the identity is sent at the
	// next commit rather than assumed, or a primitive at the origin would be drawn where the last
	// one stood.
	world = Matrix4::Identity;
	dirty |= DirtyMatrix;
	picking_id = 0;
	skin = nullptr;
	shader = nullptr;
	draw_state = no_draw_state;
	material = nullptr;
	index_buffer = nullptr;
	vertex_buffer = nullptr;
	pass = RenderPass::PassCount;
	light = nullptr;
}

void RenderStateCache::ResetCounters() {
	for (uint32_t &c : counters)
		c = 0;
}

// Compares the first twelve elements, three rows of four with the translation at 3, 7 and 11 as
// WriteInstanceRecord reads them; the last row is taken to be constant.
void RenderStateCache::SetWorld(const Matrix4 &m) {
	// Element-wise, so that a NaN always counts as a change.
	for (int i = 0; i < 12; ++i)
		if (!(world.e[i] == m.e[i])) {
			world = m;
			dirty |= DirtyMatrix;
			return;
		}
}

void RenderStateCache::SetVertexLayout(const gpu::VertexLayout &layout) {
	// Compares bytes, not fields: a difference in padding costs one needless rebind, but a real
	// change cannot be missed.
	if (std::memcmp(&vertex_layout, &layout, sizeof(layout)) != 0) {
		vertex_layout = layout;
		dirty |= DirtyVertexLayout;
	}
}

namespace {

// A sampler the material leaves without a texture would read whatever its unit holds, the shadow
// map among others: it reads opaque white instead.
void BindWhiteForEmptyTextures(RenderSystem &system, gpu::Renderer &renderer, const gpu::Shader &shader,
                               const std::vector<gpu::ShaderValue> &values) {
	gpu::Texture *white = system.GetWhiteTexture();
	if (!white || !shader.variables || shader.variables->variables.size() != values.size())
		return;
	const auto &variables = shader.variables->variables;
	for (size_t i = 0; i < values.size(); ++i) {
		const gpu::Texture *texture = values[i].texture.get();
		// A texture that is still loading or has failed counts as missing, so the surface draws
		// with white in the meantime.
		if (variables[i]->type != core::ShaderTexture2D || (texture && texture->IsReady() && !texture->IsFailed()))
			continue;
		renderer.SetShaderTexture(renderer.GetShaderVariable(variables[i]->name.c_str()), white);
	}
}

} // namespace

void SetShaderLightValues(RenderSystem &system, const LightSource &light) {
	gpu::Renderer &renderer = *system.GetRenderer();
	const LightValues v = light.GetLightValues();
	const uint16_t size = system.GetShadowMapSize();
	const float diffuse[4] = {v.diffuse.r, v.diffuse.g, v.diffuse.b, v.diffuse.a};
	const float specular[4] = {v.specular.r, v.specular.g, v.specular.b, v.specular.a};
	const float shadow_color[3] = {v.shadow_color.r, v.shadow_color.g, v.shadow_color.b};
	// The texel size is one over the map size: 1024 gives about 0.00098, and 0 gives 0 instead of
	// a division by zero. The view matrix is the renderer's current one, so the camera must be set
	// before this call.
	renderer.SetShaderLightBuiltins(
	    light.GetWorld(), diffuse, specular, v.range, v.clip_distance, v.cone_angle, v.edge_angle, v.projection,
	    renderer.GetViewMatrix(), system.GetShadowMap(), v.shadow_bias, size ? 1.0f / float(size) : 0.0f, shadow_color,
	    std::min(v.slice_count, LightValues::max_slices), v.slice_views, v.slice_projections, v.slice_distances);
}

bool RenderStateCache::Commit(RenderSystem &system) {
	gpu::Renderer *renderer = system.GetRenderer();
	// No program is a failed one, also when a reset left none assumed: nothing may be drawn with
	// whatever program was current.
	if (!renderer || !shader)
		return false;
	const uint32_t d = dirty;
	if (d & DirtyShader) {
		// On failure the dirty bits stay set, so the next Commit tries the same changes again.
		if (!renderer->SetShader(shader))
			return false;
		++counters[CounterShader];
	}
	if (d & DirtyIndexBuffer) {
		if (index_buffer)
			renderer->SetIndexSource(index_buffer);
		++counters[CounterIndexBuffer];
	}
	// Buffer and layout travel in one call, so a change of either sends both, while the counters
	// tell them apart: a new layout on the same buffer raises only CounterVertexLayout.
	if (d & (DirtyVertexBuffer | DirtyVertexLayout)) {
		if (vertex_buffer)
			renderer->SetVertexSource(vertex_buffer, vertex_layout);
		if (d & DirtyVertexBuffer)
			++counters[CounterVertexBuffer];
		if (d & DirtyVertexLayout)
			++counters[CounterVertexLayout];
	}
	if (d & DirtyMatrix) {
		renderer->SetWorldMatrix(world);
		++counters[CounterMatrix];
	}
	// Must follow SetWorldMatrix, because the world and its inverse are read back from the
	// renderer. A new program needs these values even when the world has not moved.
	if (d & (DirtyShader | DirtyMatrix))
		SetShaderEngineValues(system);
	if (d & (DirtyShader | DirtyPickingId))
		renderer->SetShaderPickingIdBuiltin(picking_id);
	if (d & (DirtyShader | DirtyLight)) {
		if (light)
			SetShaderLightValues(system, *light);
		++counters[CounterLight];
	}
	// The light belongs in this condition because lit draws blend differently: going from the
	// unlit draw to the first light changes the blending even with the same surface and pass.
	if (d & (DirtyDrawState | DirtyPass | DirtyLight)) {
		ApplyDrawState(renderer, draw_state, RenderPass::Pass(pass), light != nullptr);
		++counters[CounterDrawState];
	}
	if (d & (DirtyShader | DirtyMaterial)) {
		// The layers go on in order, each over the one before: the shader's own values, the
		// material's, then white for its empty samplers.
		renderer->SetShaderVariables(shader->values.data(), uint32_t(shader->values.size()));
		if (material) {
			renderer->SetShaderVariables(material->values.data(), uint32_t(material->values.size()));
			BindWhiteForEmptyTextures(system, *renderer, *shader, material->values);
		}
		++counters[CounterMaterial];
	}
	++counters[CounterCommit];
	dirty &= ~uint32_t(DirtyAll);
	return true;
}

// Alpha to coverage and culling are set for every pass, but depth and blending only for Opaque and
// Transparent; other passes keep what the renderer has.
void ApplyDrawState(gpu::Renderer *renderer, uint32_t s, RenderPass::Pass pass, bool lit) {
	using R = gpu::Renderer;
	renderer->EnableAlphaToCoverage((s & SurfaceShader::AlphaTest) != 0);
	if (pass == RenderPass::Opaque) {
		if (lit) {
			renderer->EnableDepthWrite(false);
			renderer->EnableBlending(true);
			renderer->SetBlendFunc(R::BlendSrcAlpha, R::BlendOne);
		} else {
			renderer->EnableDepthTest(true);
			renderer->EnableDepthWrite(true);
			renderer->EnableBlending(false);
		}
	} else if (pass == RenderPass::Transparent) {
		renderer->EnableDepthWrite(false);
		if (s & SurfaceShader::AdditiveBlending) {
			renderer->EnableBlending(true);
			renderer->SetBlendFunc(R::BlendOne, R::BlendOne);
		} else if (s & SurfaceShader::AlphaBlending) {
			renderer->EnableBlending(true);
			// Over a background of 0.4, a colour of 0.5 with alpha 0.5 gives 0.25 + 0.2 = 0.45
			// unlit; a lit draw adds to what is there, 0.25 + 0.4 = 0.65.
			renderer->SetBlendFunc(R::BlendSrcAlpha, lit ? R::BlendOne : R::BlendOneMinusSrcAlpha);
		} else {
			renderer->EnableBlending(false);
		}
	}
	renderer->EnableCulling((s & SurfaceShader::DoubleSided) == 0);
}

void SetShaderEngineValues(RenderSystem &system) {
	gpu::Renderer &r = *system.GetRenderer();
	const Color &ambient = system.GetAmbientColor(), &fog = system.GetFogColor();
	const float ambient3[3] = {ambient.r, ambient.g, ambient.b}, fog3[3] = {fog.r, fog.g, fog.b};
	const float fog_near = system.GetFogNear(), fog_far = system.GetFogFar();
	// Fog is on only when both distances are above zero: near 0 with far 100 turns it off.
	r.SetShaderSystemBuiltins(system.GetClock(), system.GetInternalResolution(), float(system.GetEffectsScale()),
	                          ambient3, system.GetRenderTechnique() == RenderSystem::TechniqueForward,
	                          fog_near > 0 && fog_far > 0, fog3, fog_near, fog_far, system.GetShadowMap());

	const FrustumPlanes &planes = system.GetFrustumPlanes();
	// The plane distances come from the render system and the projection from the renderer, so
	// both must describe the same view.
	const float view_state[4] = {planes.plane[4].w, -planes.plane[5].w, r.GetProjectionMatrix().e[5],
	                             float(system.GetEye())};
	r.SetShaderViewBuiltins(r.GetViewMatrix(), view_state);

	// The previous-frame matrices hold the current world, so that a still scene has no velocity.
	const Matrix4 &world = r.GetWorldMatrix(), &inverse_world = r.GetInverseWorldMatrix();
	r.SetShaderTransformBuiltins(r.GetProjectionMatrix(), r.GetViewMatrix(), r.GetInverseViewMatrix(), &world,
	                             &inverse_world, nullptr, nullptr, &world, 1);
}

} // namespace vx::render

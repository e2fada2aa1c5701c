// The deferred technique: the opaque primitives' surface quantities into the geometry buffer, then
// ambient and one screen-space volume per light into the compose target, the other passes lit
// forward on top, and fog over everything.
#include "engine/math/frustum.h"
#include "engine/math/frustum_planes.h"
#include "engine/render_system/light_pass.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/light_fade.h"
#include "engine/renderer/shader_language/glsl_builtins.h"
#include "engine/task_system/task_system.h"

#include <algorithm>
#include <cmath>

namespace vx::render {
namespace {

// The index of vGBuffer0 among the renderer's built-in uniforms; the other three follow it.
constexpr uint32_t kGBufferBuiltin = 11;

struct Position {
	float x, y, z;
};

// The lights of one point light batch: three vec4 values each in the 48 matrices of the palette.
constexpr uint32_t kPaletteMatrices = 48;
constexpr uint32_t kPointLightBatch = kPaletteMatrices * 4 / 3;
// The side in pixels of the tiles whose point lights are summed together: each pixel sums only the
// lights that can reach its tile. Larger on screens that would need more tiles.
constexpr float kLightTile = 32;
constexpr uint32_t kMaxLightTiles = 4096;

// Whether every corner lies before the view's far plane.
bool BeforeFarPlane(const FrustumPlanes &planes, const Vector3 *corners) {
	const Vector4 &far = planes.plane[5];
	for (int i = 0; i < 8; ++i)
		if (far.x * corners[i].x + far.y * corners[i].y + far.z * corners[i].z + far.w >= 0)
			return false;
	return true;
}

} // namespace

void RenderSystem::DrawPrimitiveListsDeferred(const shared_array_list<IRenderable *> &renderables, LightSystem *lights,
                                              PrimitiveLists &lists) {
	PassLights pass_lights;
	CullPassLights(lights, pass_lights);
	// Only a volume drawn by its near faces runs its program on pixels the pass did not draw, where
	// the cleared markers turn it away; every other deferred draw passes the depth test only where
	// the pass drew, so the colour targets are cleared only in frames with a light volume.
	bool markers = false;
	for (const std::unique_ptr<PassLight> &light : pass_lights)
		markers = markers || (!IsBatchedPointLight(light->values) && light->values.model != LightValues::ModelLinear &&
		                      light->values.range > 0);
	DrawGBufferPass(lists, markers);
	// Without a light system ambient still composes the frame.
	DrawDeferredLights(renderables, pass_lights);
	EmitEndRenderPassSignal(RenderPass::Opaque);
	DrawPassWithLights(renderables, lights, lists, RenderPass::Transparent);
	EmitEndRenderPassSignal(RenderPass::Transparent);
	DrawFramebufferDependentPass(renderables, lights, lists);
	if (fog_near > 0) {
		renderer->EnableDepthWrite(false);
		renderer->EnableBlending(true);
		// The fog's alpha blends the colour only: the frame stays opaque, as a forward frame is.
		renderer->SetColorMask(true, true, true, false);
		if (SetDeferredShader(core_shaders[ShaderFog].get(), nullptr))
			DrawDrawnPixelsQuad();
		renderer->SetColorMask(true, true, true, true);
		renderer->EnableBlending(false);
		renderer->EnableDepthWrite(true);
	}
}

void RenderSystem::DrawGBufferPass(PrimitiveLists &lists, bool markers) {
	renderer->SetRenderTarget(main_render_target.get());
	renderer->Clear(Color(0, 0, 0, 0), 1, markers ? gpu::Renderer::ClearAll : gpu::Renderer::ClearDepth);
	RenderPass pass;
	pass.pass = RenderPass::Opaque;
	pass.shader = RenderPass::DS_GBufferMRT4;
	DrawPrimitiveLists(lists, pass);
}

void RenderSystem::DrawFramebufferDependentPass(const shared_array_list<IRenderable *> &renderables,
                                                LightSystem *lights, PrimitiveLists &lists) {
	const bool any = !lists.primitives[RenderPass::FramebufferDependent].empty() ||
	                 !lists.custom[RenderPass::FramebufferDependent].empty();
	if ((capability_flags & CapabilityOffscreen) && any)
		DrawPassWithLights(renderables, lights, lists, RenderPass::FramebufferDependent);
	EmitEndRenderPassSignal(RenderPass::FramebufferDependent);
}

bool RenderSystem::SetDeferredShader(gpu::Shader *shader, const LightSource *light) {
	if (!shader || !renderer->SetShader(shader))
		return false;
	for (uint32_t i = 0; i < 4; ++i)
		renderer->SetShaderTexture(renderer->GetShaderBuiltin(kGBufferBuiltin + i), t_gbuffer[i].get());
	if (light)
		SetShaderLightValues(*this, *light);
	return true;
}

bool RenderSystem::IsShadowedDeferred(const LightValues &v) const {
	return (capability_flags & CapabilityShadowMaps) && shadow_render_target && v.shadow == LightValues::ShadowMap &&
	       ShadowSliceCount(v) > 0;
}

bool RenderSystem::IsBatchedPointLight(const LightValues &v) const {
	return v.model == LightValues::ModelPoint && !IsShadowedDeferred(v);
}

void RenderSystem::DrawDeferredLights(const shared_array_list<IRenderable *> &renderables, PassLights &pass_lights) {
	renderer->SetRenderTarget(compose_render_target.get());
	// Ambient composes only the pixels the geometry buffer holds: the others show the background.
	renderer->Clear(background_color, 1, gpu::Renderer::ClearColor);
	renderer->EnableDepthWrite(false);

	batched_point_lights.clear();
	for (const std::unique_ptr<PassLight> &light : pass_lights)
		if (IsBatchedPointLight(light->values))
			batched_point_lights.push_back(light.get());
	// Ambient is summed with the first batch of point lights when there is one: a full-screen pass
	// less. Ambient overwrites what lies below it, so alone it comes first.
	gpu::Shader *ambient = core_shaders[ShaderAmbient].get();
	const bool ambient_in_batch =
	    ambient && !batched_point_lights.empty() && SetDeferredShader(core_shaders[ShaderPointLight].get(), nullptr);
	if (!ambient_in_batch && SetDeferredShader(ambient, nullptr))
		DrawDrawnPixelsQuad();
	renderer->SetBlendFunc(gpu::Renderer::BlendOne, gpu::Renderer::BlendOne);
	if (!batched_point_lights.empty())
		DrawDeferredPointLightBatches(ambient_in_batch);
	renderer->EnableDepthWrite(true);

	task_system *tasks = GetTaskSystem();
	for (std::unique_ptr<PassLight> &light : pass_lights) {
		const LightValues &v = light->values;
		if (IsBatchedPointLight(v))
			continue;
		const bool shadowed = IsShadowedDeferred(v);
		if (shadowed) {
			light->shadow_tasks = new task_set;
			BuildShadowFrustumPrimitiveLists(*this, renderables, *light, true, light->shadow_tasks.get());
			if (tasks)
				tasks->wait(light->shadow_tasks.get());
			DrawShadowMap(*light, shadow_render_target.get());
			renderer->SetRenderTarget(compose_render_target.get());
			renderer->SetBlendFunc(gpu::Renderer::BlendOne, gpu::Renderer::BlendOne);
		}
		renderer->EnableBlending(true);
		renderer->EnableDepthWrite(false);
		switch (v.model) {
		case LightValues::ModelPoint: DrawDeferredPointLight(*light, core_shaders[ShaderPointLightShadow].get()); break;
		case LightValues::ModelLinear:
			DrawDeferredLinearLight(*light, core_shaders[shadowed ? ShaderLinearLightShadow : ShaderLinearLight].get());
			break;
		default:
			DrawDeferredSpotLight(*light, core_shaders[shadowed ? ShaderSpotLightShadow : ShaderSpotLight].get());
			break;
		}
		renderer->EnableDepthWrite(true);
		renderer->EnableBlending(false);
	}
	renderer->SetBlendFunc(gpu::Renderer::BlendSrcAlpha, gpu::Renderer::BlendOneMinusSrcAlpha);
	batched_point_lights.clear();
	ReleasePassLights(pass_lights);
}

void RenderSystem::DrawDeferredPointLightBatches(bool with_ambient) {
	const fRect viewport = renderer->GetViewport();
	const float width = viewport.ex - viewport.sx, height = viewport.ey - viewport.sy;
	if (!(width > 0 && height > 0) || !SetDeferredShader(core_shaders[ShaderPointLight].get(), nullptr))
		return;
	float tile = kLightTile;
	while (std::ceil(width / tile) * std::ceil(height / tile) > float(kMaxLightTiles))
		tile *= 2;
	const uint32_t columns = uint32_t(std::ceil(width / tile)), rows = uint32_t(std::ceil(height / tile));
	const uint32_t tiles = columns * rows;
	if (tile_lights.size() < tiles)
		tile_lights.resize(tiles);
	for (uint32_t t = 0; t < tiles; ++t)
		tile_lights[t].clear();

	// Each light's values as the program reads them, and the tiles its range can reach.
	const Matrix4 camera = renderer->GetViewMatrix();
	const Matrix4 to_view = camera.InversedFast();
	const uint32_t count = uint32_t(batched_point_lights.size());
	batched_light_values.resize(size_t(count) * 12);
	for (uint32_t i = 0; i < count; ++i) {
		const PassLight &light = *batched_point_lights[i];
		const LightValues &v = light.values;
		const float fade = gpu::LightFade(light.world, camera, v.range, v.clip_distance);
		const Vector3 position = light.world.GetTranslation() * to_view;
		const float values[12] = {position.x,          position.y,          position.z,          v.range,
		                          v.diffuse.r * fade,  v.diffuse.g * fade,  v.diffuse.b * fade,  0,
		                          v.specular.r * fade, v.specular.g * fade, v.specular.b * fade, 0};
		std::copy(values, values + 12, batched_light_values.begin() + ptrdiff_t(12 * i));
		uint32_t c0 = 0, c1 = columns, r0 = 0, r1 = rows;
		fRect rect;
		if (LightScreenRect(light.world.GetTranslation(), v.range, viewport, rect)) {
			if (!(rect.ex > rect.sx && rect.ey > rect.sy))
				continue;
			c0 = std::min(columns, uint32_t((rect.sx - viewport.sx) / tile));
			r0 = std::min(rows, uint32_t((rect.sy - viewport.sy) / tile));
			c1 = std::min(columns, uint32_t(std::ceil((rect.ex - viewport.sx) / tile)));
			r1 = std::min(rows, uint32_t(std::ceil((rect.ey - viewport.sy) / tile)));
		}
		for (uint32_t r = r0; r < r1; ++r)
			for (uint32_t c = c0; c < c1; ++c)
				tile_lights[r * columns + c].push_back(i);
	}

	// The tiles of the same lights follow each other, each a quad at the far plane.
	tile_order.resize(tiles);
	for (uint32_t t = 0; t < tiles; ++t)
		tile_order[t] = t;
	std::stable_sort(tile_order.begin(), tile_order.end(),
	                 [&](uint32_t a, uint32_t b) { return tile_lights[a] < tile_lights[b]; });
	tile_corners.clear();
	uint32_t quads = 0;
	for (uint32_t t : tile_order) {
		if (tile_lights[t].empty() && !with_ambient)
			continue;
		const float c = float(t % columns), r = float(t / columns);
		const float x0 = c * tile / width * 2 - 1, x1 = std::min(1.0f, (c + 1) * tile / width * 2 - 1);
		const float y0 = r * tile / height * 2 - 1, y1 = std::min(1.0f, (r + 1) * tile / height * 2 - 1);
		// Clockwise on the screen, as the quad list's indices take the corners.
		const float corners[12] = {x0, y0, 1, x0, y1, 1, x1, y1, 1, x1, y0, 1};
		tile_corners.insert(tile_corners.end(), corners, corners + 12);
		tile_order[quads++] = t;
	}
	if (!light_tile_vertex_buffer)
		light_tile_vertex_buffer = renderer->NewBuffer();
	const size_t bytes = tile_corners.size() * sizeof(float);
	if (quads == 0 || !ReserveImmediateBuffer(light_tile_vertex_buffer.get(), gpu::Buffer::Vertex, bytes) ||
	    !renderer->UpdateBuffer(light_tile_vertex_buffer.get(), tile_corners.data(), 0, bytes) || !SetQuadListIndices())
		return;
	renderer->SetVertexSource(light_tile_vertex_buffer.get(), gpu::VertexLayoutPosition);
	SetShaderEngineValues(*this);
	renderer->EnableDepthTest(true);
	renderer->SetDepthFunc(gpu::Renderer::DepthGreater);
	const gpu::ShaderVariable palette = renderer->GetShaderBuiltin(egl::BuiltinBoneMatrix);
	for (uint32_t first = 0; first < quads;) {
		const std::vector<uint32_t> &lights = tile_lights[tile_order[first]];
		uint32_t end = first + 1;
		while (end < quads && tile_lights[tile_order[end]] == lights)
			++end;
		for (size_t from = 0; from < std::max<size_t>(lights.size(), 1); from += kPointLightBatch) {
			const bool ambient = with_ambient && from == 0;
			const uint32_t n = uint32_t(std::min<size_t>(kPointLightBatch, lights.size() - from));
			if (n == 0 && !ambient)
				break;
			float values[kPaletteMatrices * 16] = {};
			for (uint32_t k = 0; k < n; ++k)
				std::copy_n(batched_light_values.begin() + ptrdiff_t(12 * lights[from + k]), 12, values + 12 * k);
			values[7] = float(n);
			values[11] = ambient ? 1.0f : 0.0f;
			const uint32_t matrices = std::max(1u, (3 * n + 3) / 4);
			Matrix44 packed[kPaletteMatrices];
			for (uint32_t m = 0; m < matrices; ++m)
				for (int c = 0; c < 4; ++c)
					for (int r = 0; r < 4; ++r)
						packed[m].e[r * 4 + c] = values[(4 * m + c) * 4 + r];
			renderer->SetShaderMatrix44(palette, packed, matrices);
			renderer->EnableBlending(!ambient);
			renderer->DrawIndexed(gpu::PrimitiveTriangle, 6 * (end - first), gpu::ValueUShort, 6 * first);
		}
		first = end;
	}
	renderer->SetDepthFunc(gpu::Renderer::DepthLess);
	renderer->EnableBlending(false);
}

bool RenderSystem::LightScreenRect(const Vector3 &position, float range, const fRect &viewport, fRect &rect) const {
	if (!(range > 0))
		return false;
	const Matrix4 to_view = renderer->GetViewMatrix().InversedFast();
	const float *p = renderer->GetProjectionMatrix().e;
	// A perspective projection without shear: a view-space point (x, y, z) lands at
	// x / z * p[0] / p[14] + p[2] / p[14], and likewise in y.
	if (p[1] != 0 || p[3] != 0 || p[4] != 0 || p[7] != 0 || p[12] != 0 || p[13] != 0 || p[15] != 0 || !(p[14] > 0))
		return false;
	const Vector3 c = position * to_view;
	// The view's scale, if any, grows the sphere.
	float r = 0;
	for (const Vector3 &axis : {Vector3(range, 0, 0), Vector3(0, range, 0), Vector3(0, 0, range)})
		r = std::max(r, ((position + axis) * to_view - c).Len());
	// The sphere must lie wholly before the eye: its outline is then bounded by the planes through
	// the eye that touch it, one pair in x and one in y.
	if (!(c.z - r > 1e-3f * r))
		return false;
	float bounds[4];
	for (int axis = 0; axis < 2; ++axis) {
		const float a = axis == 0 ? c.x : c.y, t = std::sqrt(a * a + c.z * c.z - r * r);
		const float scale = p[axis == 0 ? 0 : 5] / p[14], offset = p[axis == 0 ? 2 : 6] / p[14];
		bounds[axis] = (a * t - r * c.z) / (c.z * t + a * r) * scale + offset;
		bounds[axis + 2] = (a * t + r * c.z) / (c.z * t - a * r) * scale + offset;
		if (scale < 0)
			std::swap(bounds[axis], bounds[axis + 2]);
	}
	// A pixel beyond the outline's bounds lies outside the sphere; one more covers the rounding.
	const float width = viewport.ex - viewport.sx, height = viewport.ey - viewport.sy;
	auto to_x = [&](float ndc) { return viewport.sx + (std::clamp(ndc, -1.0f, 1.0f) * 0.5f + 0.5f) * width; };
	auto to_y = [&](float ndc) { return viewport.sy + (std::clamp(ndc, -1.0f, 1.0f) * 0.5f + 0.5f) * height; };
	rect = fRect(
	    std::max(viewport.sx, std::floor(to_x(bounds[0])) - 1), std::max(viewport.sy, std::floor(to_y(bounds[1])) - 1),
	    std::min(viewport.ex, std::ceil(to_x(bounds[2])) + 1), std::min(viewport.ey, std::ceil(to_y(bounds[3])) + 1));
	return true;
}

void RenderSystem::DrawDeferredLinearLight(PassLight &light, gpu::Shader *shader) {
	if (SetDeferredShader(shader, &light))
		DrawDrawnPixelsQuad();
}

void RenderSystem::DrawDeferredPointLight(PassLight &light, gpu::Shader *shader) {
	const float r = light.values.range;
	if (!(r > 0)) {
		DrawDeferredLightFullscreen(shader, light);
		return;
	}
	const Position corners[8] = {{-r, r, -r}, {r, r, -r}, {r, -r, -r}, {-r, -r, -r},
	                             {-r, r, r},  {r, r, r},  {r, -r, r},  {-r, -r, r}};
	if (!renderer->UpdateBuffer(quad_vertex_buffer.get(), corners, 0, sizeof corners) ||
	    !SetDeferredShader(shader, &light))
		return;
	renderer->SetIndexSource(cube_index_buffer.get());
	renderer->SetVertexSource(quad_vertex_buffer.get(), gpu::VertexLayoutPosition);
	const Vector3 position = light.world.GetTranslation();
	renderer->SetWorldMatrix(Matrix4::TranslationMatrix(position));
	SetShaderEngineValues(*this);

	const Vector3 eye = renderer->GetViewMatrix().GetTranslation();
	const float e = r * 2.1f * 0.5f;
	const bool inside =
	    std::abs(eye.x - position.x) < e && std::abs(eye.y - position.y) < e && std::abs(eye.z - position.z) < e;
	Vector3 world[8];
	for (int i = 0; i < 8; ++i)
		world[i] = Vector3(corners[i].x, corners[i].y, corners[i].z) + position;
	DrawLightVolume(inside || BeforeFarPlane(frustum_planes, world));
}

void RenderSystem::DrawDeferredSpotLight(PassLight &light, gpu::Shader *shader) {
	const LightValues &v = light.values;
	if (!(v.range > 0)) {
		DrawDeferredLightFullscreen(shader, light);
		return;
	}
	const Frustum frustum = MakePerspectiveFrustum(v.z_near, v.GetEffectiveRange(), 2 * (v.cone_angle + v.edge_angle),
	                                               Vector2(1, 1), light.world);
	Vector3 corners[8];
	GetFrustumCorners(frustum, corners);
	Position positions[8];
	for (int i = 0; i < 8; ++i)
		positions[i] = {corners[i].x, corners[i].y, corners[i].z};
	if (!renderer->UpdateBuffer(quad_vertex_buffer.get(), positions, 0, sizeof positions) ||
	    !SetDeferredShader(shader, &light))
		return;
	renderer->SetIndexSource(cube_index_buffer.get());
	renderer->SetVertexSource(quad_vertex_buffer.get(), gpu::VertexLayoutPosition);
	renderer->SetWorldMatrix(Matrix4::Identity);
	SetShaderEngineValues(*this);

	const Vector3 eye = renderer->GetViewMatrix().GetTranslation();
	const bool inside = ClassifyPoint(BuildFrustumPlanes(frustum), 1, &eye, 0.5f) != Outside;
	DrawLightVolume(inside || BeforeFarPlane(frustum_planes, corners));
}

void RenderSystem::DrawLightVolume(bool far_faces) {
	// The far faces, drawn where the scene lies before them, cover every drawn pixel inside the
	// volume from any eye position and no background. The near faces, drawn where the scene lies
	// behind them, serve an eye outside a volume that reaches past the far plane.
	renderer->SetDepthFunc(far_faces ? gpu::Renderer::DepthGreater : gpu::Renderer::DepthLess);
	renderer->SetCullFunc(far_faces ? gpu::Renderer::CullBack : gpu::Renderer::CullFront);
	renderer->DrawIndexed(gpu::PrimitiveTriangle, 36, gpu::ValueUShort, 0);
	renderer->SetDepthFunc(gpu::Renderer::DepthLess);
	renderer->SetCullFunc(gpu::Renderer::CullFront);
}

void RenderSystem::DrawDrawnPixelsQuad() {
	// The quad lies at the far plane: the depth test passes only where the geometry buffer pass
	// drew, and the background pixels never run the program.
	renderer->EnableDepthTest(true);
	renderer->SetDepthFunc(gpu::Renderer::DepthGreater);
	DrawFullscreenQuad(GetViewportToInternalResolutionRatio());
	renderer->SetDepthFunc(gpu::Renderer::DepthLess);
}

void RenderSystem::DrawDeferredLightFullscreen(gpu::Shader *shader, PassLight &light) {
	// At the far plane, as the quad of the other full-screen passes.
	renderer->SetDepthFunc(gpu::Renderer::DepthGreater);
	const Position corners[4] = {{-100, -100, 1}, {100, -100, 1}, {100, 100, 1}, {-100, 100, 1}};
	if (renderer->UpdateBuffer(quad_vertex_buffer.get(), corners, 0, sizeof corners) &&
	    SetDeferredShader(shader, &light)) {
		renderer->SetIndexSource(quad_index_buffer.get());
		renderer->SetVertexSource(quad_vertex_buffer.get(), gpu::VertexLayoutPosition);
		renderer->SetWorldMatrix(Matrix4::Identity);
		SetShaderEngineValues(*this);
		renderer->DrawIndexed(gpu::PrimitiveTriangle, 6, gpu::ValueUShort, 0);
	}
	renderer->SetDepthFunc(gpu::Renderer::DepthLess);
}

} // namespace vx::render

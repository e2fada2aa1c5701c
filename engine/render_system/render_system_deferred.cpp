// The deferred technique: the opaque primitives' surface quantities into the geometry buffer, then
// ambient and one screen-space volume per light into the compose target, the other passes lit
// forward on top, and fog over everything.
#include "engine/math/frustum.h"
#include "engine/math/frustum_planes.h"
#include "engine/render_system/light_pass.h"
#include "engine/render_system/render_system.h"
#include "engine/task_system/task_system.h"

namespace vx::render {
namespace {

// The index of vGBuffer0 among the renderer's built-in uniforms; the other three follow it.
constexpr uint32_t kGBufferBuiltin = 11;

struct Position {
	float x, y, z;
};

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
	DrawGBufferPass(lists);
	// Without a light system ambient still composes the frame.
	DrawDeferredLights(renderables, lights);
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

void RenderSystem::DrawGBufferPass(PrimitiveLists &lists) {
	renderer->SetRenderTarget(main_render_target.get());
	renderer->Clear(Color(0, 0, 0, 0), 1, gpu::Renderer::ClearAll);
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

void RenderSystem::DrawDeferredLights(const shared_array_list<IRenderable *> &renderables, LightSystem *lights) {
	renderer->SetRenderTarget(compose_render_target.get());
	// Ambient composes only the pixels the geometry buffer holds: the others show the background.
	renderer->Clear(background_color, 1, gpu::Renderer::ClearColor);
	renderer->EnableDepthWrite(false);
	if (SetDeferredShader(core_shaders[ShaderAmbient].get(), nullptr))
		DrawDrawnPixelsQuad();
	renderer->EnableDepthWrite(true);
	renderer->SetBlendFunc(gpu::Renderer::BlendOne, gpu::Renderer::BlendOne);

	PassLights pass_lights;
	CullPassLights(lights, pass_lights);
	task_system *tasks = GetTaskSystem();
	for (std::unique_ptr<PassLight> &light : pass_lights) {
		const LightValues &v = light->values;
		const bool shadowed = (capability_flags & CapabilityShadowMaps) && shadow_render_target &&
		                      v.shadow == LightValues::ShadowMap && ShadowSliceCount(v) > 0;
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
		case LightValues::ModelPoint:
			DrawDeferredPointLight(*light, core_shaders[shadowed ? ShaderPointLightShadow : ShaderPointLight].get());
			break;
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
	ReleasePassLights(pass_lights);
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

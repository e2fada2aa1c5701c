// The forward technique: every lit pass draws its primitives' constant part, then adds one pass
// per light over the primitives that light reaches, shadowed lights drawing their shadow map first.
#include "engine/render_system/light_pass.h"
#include "engine/render_system/render_system.h"

namespace vx::render {
namespace {

bool HasPrimitives(const PrimitiveLists &lists, RenderPass::Pass pass) {
	return !lists.primitives[pass].empty() || !lists.custom[pass].empty();
}

} // namespace

// The order is fixed: opaque, transparent, then framebuffer dependent. The end signal goes out for
// all three, even when the last pass is skipped for lack of the capability or of primitives.
void RenderSystem::DrawPrimitiveListsForward(const shared_array_list<IRenderable *> &renderables, LightSystem *lights,
                                             PrimitiveLists &lists) {
	DrawPassWithLights(renderables, lights, lists, RenderPass::Opaque);
	EmitEndRenderPassSignal(RenderPass::Opaque);
	DrawPassWithLights(renderables, lights, lists, RenderPass::Transparent);
	EmitEndRenderPassSignal(RenderPass::Transparent);
	if ((capability_flags & CapabilityOffscreen) && HasPrimitives(lists, RenderPass::FramebufferDependent))
		DrawPassWithLights(renderables, lights, lists, RenderPass::FramebufferDependent);
	EmitEndRenderPassSignal(RenderPass::FramebufferDependent);
}

// Yields one PassLight for each visible light of a supported model, taking objects from
// spare_lights before allocating new ones. The frame_light_list is scratch and empty again on
// return. Without a light system, out gains nothing.
void RenderSystem::CullPassLights(LightSystem *lights, PassLights &out) {
	frame_light_list.clear();
	frame_light_list.reserve(64);
	if (lights)
		lights->CullLightsSeenFrom(renderer->GetViewMatrix().GetTranslation(), frustum_planes, frame_light_list);
	out.reserve(frame_light_list.size());
	for (const LightSource *source : frame_light_list) {
		if (!source)
			continue;
		std::unique_ptr<PassLight> light;
		if (spare_lights.empty()) {
			light.reset(new PassLight(*source));
		} else {
			light = std::move(spare_lights.back());
			spare_lights.pop_back();
			light->Reset(*source);
		}
		// A model the passes have no program for lights nothing.
		if (light->values.model <= LightValues::ModelSpot)
			out.push_back(std::move(light));
		else
			spare_lights.push_back(std::move(light));
	}
	frame_light_list.clear();
}

void RenderSystem::ReleasePassLights(PassLights &lights) {
	// Every light's tasks have run before its slices and lists go.
	for (std::unique_ptr<PassLight> &light : lights) {
		// The next pass may Reset a spare light, so none is handed back while its tasks can still
		// be working on it.
		WaitForLightTasks(*light);
		spare_lights.push_back(std::move(light));
	}
	lights.clear();
}

// Starts the culling and shadow tasks of the lights, draws the constant part meanwhile, and then
// adds the lights one at a time. The lists must stay unchanged until ReleasePassLights has waited
// for the tasks.
void RenderSystem::DrawPassWithLights(const shared_array_list<IRenderable *> &renderables, LightSystem *lights,
                                      PrimitiveLists &lists, RenderPass::Pass which) {
	PassLights pass_lights;
	CullPassLights(lights, pass_lights);
	for (std::unique_ptr<PassLight> &light : pass_lights) {
		StartLightCull(*light, lists, which);
		const LightValues &v = light->values;
		if (v.shadow == LightValues::ShadowMap || (v.model == LightValues::ModelSpot && v.projection)) {
			light->shadow_tasks = new task_set;
			light->shadow_map_drawn = PrepareLightShadow(renderables, *light, which, light->shadow_tasks.get());
		}
	}

	// The lights' tasks run meanwhile.
	RenderPass pass;
	pass.pass = which;
	pass.shader = RenderPass::FS_Constant;
	DrawPrimitiveLists(lists, pass);

	DrawLightContributions(which, pass_lights);

	// Undoes the depth test and disabled depth writes of DrawLightContributions, so the next pass
	// starts from the same state whether or not lights were drawn.
	renderer->SetCullFunc(gpu::Renderer::CullFront);
	renderer->SetDepthFunc(gpu::Renderer::DepthLess);
	renderer->EnableDepthWrite(true);
	renderer->EnableBlending(false);
	renderer->SetBlendFunc(gpu::Renderer::BlendSrcAlpha, gpu::Renderer::BlendOneMinusSrcAlpha);
	ReleasePassLights(pass_lights);
}

void RenderSystem::DrawLightContributions(RenderPass::Pass which, PassLights &lights) {
	// A shadow map binds its own target: the pass's is bound again after it.
	const shared_ptr<gpu::RenderTarget> pass_target = renderer->GetRenderTarget();
	// Lights redraw surfaces whose depth the constant part may already have written, so an equal
	// depth must pass; a strict less test would reject those fragments.
	renderer->EnableDepthWrite(false);
	renderer->SetDepthFunc(gpu::Renderer::DepthLessEqual);
	for (std::unique_ptr<PassLight> &light : lights) {
		WaitForLightTasks(*light);
		if (!HasPrimitives(light->reached, which))
			continue;
		if (light->shadow_map_drawn) {
			// The lights share one shadow map, so each draws its own just before its contribution
			// and the next may overwrite it. Depth writes must be on, because depth is what the
			// map stores.
			renderer->EnableDepthWrite(true);
			DrawShadowMap(*light, shadow_render_target.get());
			renderer->EnableDepthWrite(false);
			renderer->SetRenderTarget(pass_target.get());
		}
		RenderPass pass;
		pass.pass = which;
		pass.shader = light->GetPassShader();
		pass.light = light.get();
		DrawPrimitiveLists(light->reached, pass);
	}
}

// Returns whether DrawShadowMap is to run for this light; in the transparent pass that also takes
// shadow_cast_all. A projecting spot light that fails the tests still has its shadow frustum
// built, but returns false.
bool RenderSystem::PrepareLightShadow(const shared_array_list<IRenderable *> &renderables, PassLight &light,
                                      RenderPass::Pass which, task_set *set) {
	const LightValues &v = light.values;
	// A linear light without a shadow range has no cascades: it is drawn unshadowed.
	bool drawn = (capability_flags & CapabilityShadowMaps) && shadow_render_target &&
	             v.shadow == LightValues::ShadowMap && ShadowSliceCount(v) > 0;
	if (which == RenderPass::Transparent)
		drawn = drawn && v.shadow_cast_all;
	if (drawn)
		BuildShadowFrustumPrimitiveLists(*this, renderables, light, true, set);
	else if (v.model == LightValues::ModelSpot && v.projection)
		BuildShadowFrustumPrimitiveLists(*this, renderables, light, false, set);
	return drawn;
}

// Renders each slice into its own viewport of the shared map. The slice lists are emptied once
// drawn, so one preparation serves one call. No render target is left bound, and the caller must
// bind its own again.
void RenderSystem::DrawShadowMap(PassLight &light, gpu::RenderTarget *target) {
	renderer->SetRenderTarget(target);
	renderer->SetCullFunc(gpu::Renderer::CullBack);
	// SetView below replaces the camera, which the light's own pass needs back, among other things
	// for the depth sort in DrawRenderPrimitives.
	const ViewState saved = GetViewState();
	const float size = float(shadow_map_size);
	renderer->SetViewport(fRect(0, 0, size, size));
	// Cleared once, before the slices: a clear inside the loop could wipe those already drawn.
	renderer->Clear(Color(0, 0, 0, 0), 1, gpu::Renderer::ClearDepth);
	RenderPass pass;
	pass.pass = RenderPass::Shadow;
	pass.shader = RenderPass::Depth;
	for (uint32_t k = 0; k < light.slice_count; ++k) {
		ShadowSlice &slice = light.slices[k];
		renderer->SetViewport(slice.viewport);
		renderer->SetClippingRect(slice.viewport);
		SetView(slice.view, slice.projection, EyeMono);
		DrawPrimitiveLists(slice.lists, pass);
		slice.lists.Clear();
	}
	SetViewState(saved);
	renderer->SetCullFunc(gpu::Renderer::CullFront);
	renderer->SetRenderTarget(nullptr);
}

} // namespace vx::render

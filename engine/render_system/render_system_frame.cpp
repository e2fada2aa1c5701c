/*
 * Carries a frame from its begin to its presentation. BeginDrawFrame records the bound output
 * target, then chooses frame_target. The draws gather the view's primitives and render them by the
 * current technique or with one pass program, and leave frame_target at the compose target.
 * EndDrawFrame, called last, brings the result to the recorded output. Picking stands apart: it
 * draws into a target of the caller's and leaves frame_target alone.
 */
#include "engine/render_system/draw_path_chooser.h"
#include "engine/render_system/render_system.h"

namespace vx::render {
namespace {

// 1/60 s in single precision: the clock advances by it whatever time really passed.
constexpr float kFrameDuration = 0.016666668f;

// The render pass of a debug or picking draw: the opaque primitives with one program.
RenderPass OpaquePass(RenderPass::Shader shader) {
	RenderPass pass;
	pass.pass = RenderPass::Opaque;
	pass.shader = shader;
	return pass;
}

// The view's primitives gathered into lists of the caller's.
void GatherView(RenderSystem &system, const shared_array_list<IRenderable *> &renderables, PrimitiveLists &lists) {
	const Matrix4 &view = system.GetRenderer()->GetViewMatrix();
	const FrustumPlanes &planes = system.GetFrustumPlanes();
	BuildFrustumPrimitiveLists(renderables, planes, view, planes, view, lists, IRenderable::ContextDefault);
}

// The opaque primitives, then the opaque custom primitives, with one program.
void DrawOpaque(RenderSystem &system, PrimitiveLists &lists, RenderPass::Shader shader) {
	const RenderPass pass = OpaquePass(shader);
	const vector<RenderPrimitive> &primitives = lists.primitives[RenderPass::Opaque];
	DrawRenderPrimitives(&system, primitives.data(), primitives.size(), pass);
	const vector<CustomPrimitive *> &custom = lists.custom[RenderPass::Opaque];
	DrawCustomPrimitives(&system, custom.data(), custom.size(), pass);
}

} // namespace

bool RenderSystem::BeginDrawFrame() {
	if (!HasRenderer("BeginDrawFrame"))
		return true;
	// Taken before the forward path binds frame_target below, which would hide the caller's
	// target. Null is kept too: EndDrawFrame then draws a quad instead of blitting.
	frame_output = renderer->GetRenderTarget();
	state_cache.Reset();
	state_cache.ResetCounters();
	frame_statistics.Reset();
	DrawPathChooser::OfThisThread().BeginFrame();
	// Advanced before the signal, so its handlers already see this frame's time.
	time += kFrameDuration;
	begin_draw_frame_signal.Emit(*this);

	// With one sample the draws go straight into the compose target, which makes
	// ResolveFrameTarget a no-op.
	frame_target = settings.GetAASamples() > 1 ? main_render_target.get() : compose_render_target.get();
	// Deferred frames are cleared by their geometry-buffer pass.
	if (technique == TechniqueForward) {
		if (capability_flags & CapabilityOffscreen)
			renderer->SetRenderTarget(frame_target);
		// A true result skips the default clear, so a handler that returns it takes over the
		// clearing.
		if (!clear_frame_signal.Emit(*this))
			renderer->Clear(background_color, 1, gpu::Renderer::ClearAll);
		frame_cleared_signal.Emit(*this);
	}
	frame_compose_texture = t_compose[0].get();
	return true;
}

void RenderSystem::ResolveFrameTarget() {
	// A second draw of the same frame already draws into the compose target: nothing to copy.
	if (frame_target == compose_render_target.get())
		return;
	const iRect all(0, 0, internal_resolution.x, internal_resolution.y);
	// Both rectangles span the whole internal resolution, so the samples are resolved without
	// scaling.
	renderer->BlitRenderTarget(frame_target, compose_render_target.get(), all, all, true, true);
}

void RenderSystem::EndRenderablesDraw() {
	if (capability_flags & CapabilityOffscreen)
		renderer->SetRenderTarget(compose_render_target.get());
	// From here on the compose target holds the frame, resolved or composed there directly. A
	// further draw adds to it without multisampling.
	frame_target = compose_render_target.get();
}

void RenderSystem::DrawRenderables(const shared_array_list<IRenderable *> &renderables, LightSystem *lights) {
	if (!HasRenderer("DrawRenderables"))
		return;
	GatherView(*this, renderables, frame_lists);
	if (technique == TechniqueDeferred)
		DrawPrimitiveListsDeferred(renderables, lights, frame_lists);
	else
		DrawPrimitiveListsForward(renderables, lights, frame_lists);
	// Emitted before the resolve, so whatever a handler adds to the multisampled target is still
	// copied.
	renderables_drawn_signal.Emit(*this);
	// The deferred path has already lit its frame into the compose target; resolving the main
	// target would overwrite that.
	if (technique == TechniqueForward && settings.GetAASamples() > 1)
		ResolveFrameTarget();
	frame_lists.Clear();
	EndRenderablesDraw();
}

void RenderSystem::DrawRenderablesWithPassShader(const shared_array_list<IRenderable *> &renderables,
                                                 RenderPass::Shader shader) {
	if (!HasRenderer("DrawRenderablesWithPassShader"))
		return;
	// Wipes what earlier draws left in the bound target, so this draw replaces them.
	renderer->Clear(Color(0.5f, 0.5f, 0.5f, 1), 1, gpu::Renderer::ClearAll);
	PrimitiveLists lists;
	GatherView(*this, renderables, lists);
	DrawOpaque(*this, lists, shader);
	renderables_drawn_signal.Emit(*this);
	if (settings.GetAASamples() > 1)
		ResolveFrameTarget();
	lists.Clear();
	EndRenderablesDraw();
}

bool DrawRenderablesPicking(RenderSystem *system, const shared_array_list<IRenderable *> &renderables,
                            gpu::RenderTarget *target) {
	gpu::Renderer *renderer = system ? system->GetRenderer() : nullptr;
	if (!renderer || !target)
		return false;
	// An incomplete target would take every later draw of the frame with it: the one bound before
	// is bound again.
	const shared_ptr<gpu::RenderTarget> previous = renderer->GetRenderTarget();
	renderer->SetRenderTarget(target);
	if (!renderer->CheckRenderTarget()) {
		renderer->SetRenderTarget(previous.get());
		return false;
	}
	renderer->Clear(Color(0, 0, 0, 1), 1, gpu::Renderer::ClearAll);
	PrimitiveLists lists;
	GatherView(*system, renderables, lists);
	// Transparent and framebuffer-dependent primitives cannot be picked.
	DrawOpaque(*system, lists, RenderPass::Picking);
	system->renderables_drawn_signal.Emit(*system);
	// Unlike the failure path, success does not bind the previous target again: the caller binds
	// the one it needs next.
	renderer->SetRenderTarget(nullptr);
	lists.Clear();
	return true;
}

void RenderSystem::EndDrawFrame() {
	if (!HasRenderer("EndDrawFrame"))
		return;
	// Read before the signal, so a handler that changes the viewport does not move the final copy.
	const fRect viewport = renderer->GetViewport();
	if (!(capability_flags & CapabilityOffscreen))
		return;
	// Not switched off again before the closing quad: a handler that enables blending must disable
	// it, or the quad mixes with the output.
	renderer->EnableBlending(false);
	end_draw_frame_signal.Emit(*this);

	if (frame_output) {
		const iRect v(int32_t(viewport.sx), int32_t(viewport.sy), int32_t(viewport.ex), int32_t(viewport.ey));
		// The same rectangle on both sides: a viewport from (100, 50) to (740, 410) lands at those
		// very pixels, unscaled.
		renderer->BlitRenderTarget(frame_target, frame_output.get(), v, v, true, true);
		renderer->SetRenderTarget(frame_output.get());
		renderer->EnableDepthTest(false);
		renderer->EnableDepthWrite(false);
	} else {
		renderer->SetRenderTarget(nullptr);
		// Depth left in the output could otherwise reject the quad. Both depth states are turned
		// on again below, even when the program cannot be set.
		renderer->EnableDepthTest(false);
		renderer->EnableDepthWrite(false);
		if (renderer->SetShader(core_shaders[ShaderSingleTexture2D].get())) {
			renderer->SetShaderTexture(renderer->GetShaderVariable("u_tex"), frame_compose_texture);
			const float w = float(internal_resolution.x), h = float(internal_resolution.y);
			// The viewport as a fraction of the internal resolution: 960 by 540 at the origin,
			// within 1920 by 1080, gives (0, 0, 0.5, 0.5).
			DrawScreenQuad(fRect(viewport.sx / w, viewport.sy / h, viewport.ex / w, viewport.ey / h),
			               fRect(0, 0, 1, 1));
		}
	}
	renderer->EnableDepthWrite(true);
	renderer->EnableDepthTest(true);
	// Puts the first compose texture back in both places, so a texture swapped in during this
	// frame does not carry over into the next.
	frame_compose_texture = t_compose[0].get();
	renderer->SetRenderTargetColorTexture(compose_render_target.get(), t_compose[0].get());
}

} // namespace vx::render

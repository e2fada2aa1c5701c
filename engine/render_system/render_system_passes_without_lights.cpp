// The techniques' passes as drawn while lights are not drawn yet: every pass that would be lit
// draws its constant part alone, which is what a pass with an empty light list draws, and the
// deferred technique fills its geometry buffer only. The lit passes take this file's place.
#include "engine/render_system/render_system.h"

namespace vx::render {
namespace {

void DrawConstantPass(RenderSystem &system, PrimitiveLists &lists, RenderPass::Pass which) {
	RenderPass pass;
	pass.pass = which;
	pass.shader = RenderPass::FS_Constant;
	system.DrawPrimitiveLists(lists, pass);
	// The states a lit pass leaves behind.
	gpu::Renderer *renderer = system.GetRenderer();
	renderer->SetCullFunc(gpu::Renderer::CullFront);
	renderer->SetDepthFunc(gpu::Renderer::DepthLess);
	renderer->EnableDepthWrite(true);
	renderer->EnableBlending(false);
	renderer->SetBlendFunc(gpu::Renderer::BlendSrcAlpha, gpu::Renderer::BlendOneMinusSrcAlpha);
}

} // namespace

void RenderSystem::DrawPrimitiveListsForward(const shared_array_list<IRenderable *> &, LightSystem *,
                                             PrimitiveLists &lists) {
	DrawConstantPass(*this, lists, RenderPass::Opaque);
	EmitEndRenderPassSignal(RenderPass::Opaque);
	DrawConstantPass(*this, lists, RenderPass::Transparent);
	EmitEndRenderPassSignal(RenderPass::Transparent);
	const bool framebuffer_dependent = !lists.primitives[RenderPass::FramebufferDependent].empty() ||
	                                   !lists.custom[RenderPass::FramebufferDependent].empty();
	if ((capability_flags & CapabilityOffscreen) && framebuffer_dependent)
		DrawConstantPass(*this, lists, RenderPass::FramebufferDependent);
	EmitEndRenderPassSignal(RenderPass::FramebufferDependent);
}

void RenderSystem::DrawPrimitiveListsDeferred(const shared_array_list<IRenderable *> &, LightSystem *,
                                              PrimitiveLists &lists) {
	renderer->SetRenderTarget(main_render_target.get());
	renderer->Clear(Color(0, 0, 0, 0), 1, gpu::Renderer::ClearAll);
	RenderPass pass;
	pass.pass = RenderPass::Opaque;
	pass.shader = RenderPass::DS_GBufferMRT4;
	DrawPrimitiveLists(lists, pass);
	EmitEndRenderPassSignal(RenderPass::Opaque);
	EmitEndRenderPassSignal(RenderPass::Transparent);
	EmitEndRenderPassSignal(RenderPass::FramebufferDependent);
}

} // namespace vx::render

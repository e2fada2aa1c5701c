#include "engine/scene/rendering/default_frame_renderer.h"

#include "engine/render_system/render_system.h"
#include "engine/scene/cameras_and_lights/camera.h"
#include "engine/scene/nodes/node.h"
#include "engine/scene/transforms/transform.h"

namespace vx::core {

void DefaultFrameRenderer::RenderFrame(render::RenderSystem &render_system, render::LightSystem *lights, Node *camera,
                                       const shared_array_list<render::IRenderable *> &renderables) {
	gpu::Renderer *renderer = render_system.GetRenderer();
	const Camera *lens = camera ? dynamic_cast<const Camera *>(camera->GetCachedComponent(Node::CameraSlot)) : nullptr;
	const Transform *transform = camera ? camera->GetTransform() : nullptr;
	// A node without a lens or a place is no camera: nothing to draw from.
	if (!renderer || !lens || !transform)
		return;
	const fRect viewport = renderer->GetViewport();
	// An empty viewport would give an aspect that is not finite; nothing shows in it anyway.
	const float height = viewport.GetHeight();
	const Vector2 aspect(height > 0 ? viewport.GetWidth() / height : 1.f, 1);
	render_system.SetView(transform->GetWorld(), lens->GetProjectionMatrix(aspect), render::EyeMono);
	render_system.BeginDrawFrame();
	if (debug_shader == render::RenderPass::ShaderCount)
		render_system.DrawRenderables(renderables, lights);
	else
		render_system.DrawRenderablesWithPassShader(renderables, render::RenderPass::Shader(debug_shader));
	render_system.EndDrawFrame();
}

} // namespace vx::core

#pragma once

#include "engine/render_system/render_pass.h"
#include "engine/scene/rendering/frame_renderer.h"

#include <cstdint>

namespace vx::core {

// The built-in frame: the camera's view and projection over the renderer's viewport, then the
// render system's frame of the renderables with the lights, or, while a debug pass shader is set,
// every renderable drawn with that one program.
class DefaultFrameRenderer : public IFrameRenderer {
public:
	void RenderFrame(render::RenderSystem &render_system, render::LightSystem *lights, Node *camera,
	                 const shared_array_list<render::IRenderable *> &renderables) override;

	// ShaderCount means normal drawing; values past it are taken as ShaderCount.
	void SetDebugRenderPassShader(render::RenderPass::Shader shader) {
		debug_shader = uint8_t(shader < render::RenderPass::ShaderCount ? shader : render::RenderPass::ShaderCount);
	}
	render::RenderPass::Shader GetDebugRenderPassShader() const { return render::RenderPass::Shader(debug_shader); }

private:
	uint8_t debug_shader = render::RenderPass::ShaderCount;
};

} // namespace vx::core

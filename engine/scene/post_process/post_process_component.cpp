#include "engine/scene/post_process/post_process_component.h"

#include "engine/math/scalar.h"
#include "engine/render_system/render_system.h"
#include "engine/renderer/renderer.h"
#include "engine/renderer/shader.h"

namespace vx::core {

namespace {

const string post_process_aspect("PostProcess");

} // namespace

PostProcessComponent::PostProcessComponent(const char *concrete_type_name, const char *path)
    : Component(concrete_type_name), shader_path(path) {}

PostProcessComponent::~PostProcessComponent() = default;

const string &PostProcessComponent::GetAspect() const { return post_process_aspect; }

gpu::Renderer *PostProcessComponent::BeginPass(render::RenderSystem &system, bool skip, gpu::RenderTarget *target,
                                               gpu::Texture *input, gpu::Texture *output, Vector2 &ratio) {
	gpu::Renderer *renderer = system.GetRenderer();
	if (!renderer)
		return nullptr;
	// Loaded once, through the renderer's cache, so that effects of one kind share the program.
	if (!shader)
		shader = renderer->LoadShader(shader_path, true);
	if (skip || !shader || !shader->IsReady() || shader->IsFailed())
		return nullptr;
	// Reading the texture being written is undefined on the GPU: nothing is drawn rather than
	// garbage.
	if (!target || !input || !output || input == output)
		return nullptr;
	// Not finite while the internal resolution is 0: the quad would have no texture coordinates.
	ratio = system.GetViewportToInternalResolutionRatio();
	if (!math::IsFinite(ratio.x) || !math::IsFinite(ratio.y))
		return nullptr;
	renderer->SetRenderTargetColorTexture(target, output);
	renderer->SetRenderTarget(target);
	if (!renderer->SetShader(shader.get()))
		return nullptr;
	// The program's own declared values (the radial blur's noise texture among them) hold unless
	// the effect sets them.
	renderer->SetShaderVariables(shader->values.data(), uint32_t(shader->values.size()));
	return renderer;
}

void PostProcessComponent::EndPass(render::RenderSystem &system, const Vector2 &ratio) {
	system.DrawFullscreenQuad(ratio);
}

bool PostProcessComponent::ApplySetting(render::RenderSystem &system, gpu::RenderTarget *target, gpu::Texture *input,
                                        gpu::Texture *output, const char *name, float value) {
	Vector2 ratio;
	gpu::Renderer *renderer = BeginPass(system, value == 0 || !math::IsFinite(value), target, input, output, ratio);
	if (!renderer)
		return false;
	SetFloat(*renderer, name, value);
	SetTexture(*renderer, "u_tex", input);
	EndPass(system, ratio);
	return true;
}

void PostProcessComponent::SetFloat(gpu::Renderer &renderer, const char *name, float value) {
	renderer.SetShaderFloat(renderer.GetShaderVariable(name), &value, 1);
}

void PostProcessComponent::SetFloat2(gpu::Renderer &renderer, const char *name, const Vector2 &value) {
	const float pair[2] = {value.x, value.y};
	renderer.SetShaderFloat2(renderer.GetShaderVariable(name), pair, 1);
}

void PostProcessComponent::SetTexture(gpu::Renderer &renderer, const char *name, gpu::Texture *texture) {
	renderer.SetShaderTexture(renderer.GetShaderVariable(name), texture);
}

} // namespace vx::core

/*
 * Draws a sharpening pass from input to output, with the strength last committed, between the base
 * class's BeginPass and EndPass.
 */
#include "engine/scene/sharpen_post_process.h"

#include "engine/math/scalar.h"

namespace vx::core {

SharpenPostProcess::SharpenPostProcess()
    : PostProcessComponent("vx::core::SharpenPostProcess", "@core/shaders/sharpen.isl") {}

void SharpenPostProcess::SetStrength(const float &value) {
	Defer(&SharpenPostProcess::CommitSetStrength, float(value));
}

bool SharpenPostProcess::Apply(render::RenderSystem &system, const render::PrimitiveLists &, gpu::RenderTarget *target,
                               gpu::Texture *input, gpu::Texture *output) {
	const float s = GetStrength();
	Vector2 ratio;
	// A strength of 0, infinity or not-a-number is flagged here; a null renderer means no pass was
	// begun, so nothing is set and EndPass is not called.
	gpu::Renderer *renderer = BeginPass(system, s == 0 || !math::IsFinite(s), target, input, output, ratio);
	if (!renderer)
		return false;
	SetFloat(*renderer, "u_strength", s);
	SetTexture(*renderer, "u_tex", input);
	EndPass(system, ratio);
	return true;
}

} // namespace vx::core

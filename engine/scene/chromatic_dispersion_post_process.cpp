/*
 * Runs a shader pass over the input texture with a width as its one setting, and answers false,
 * without setting anything or reaching EndPass, when BeginPass gives no renderer.
 */
#include "engine/scene/chromatic_dispersion_post_process.h"

#include "engine/math/scalar.h"

namespace vx::core {

ChromaticDispersionPostProcess::ChromaticDispersionPostProcess()
    : PostProcessComponent("vx::core::ChromaticDispersionPostProcess", "@core/shaders/chromatic_dispersion.isl") {}

void ChromaticDispersionPostProcess::SetWidth(const float &value) {
	Defer(&ChromaticDispersionPostProcess::CommitSetWidth, float(value));
}

bool ChromaticDispersionPostProcess::Apply(render::RenderSystem &system, const render::PrimitiveLists &,
                                           gpu::RenderTarget *target, gpu::Texture *input, gpu::Texture *output) {
	// Read once, so that the width tested below is the one the shader gets.
	const float w = GetWidth();
	Vector2 ratio;
	// The flag is true for 0, infinities and not-a-number, false for 0.5 or -0.5.
	gpu::Renderer *renderer = BeginPass(system, w == 0 || !math::IsFinite(w), target, input, output, ratio);
	if (!renderer)
		return false;
	SetFloat(*renderer, "u_width", w);
	SetTexture(*renderer, "u_tex", input);
	EndPass(system, ratio);
	return true;
}

} // namespace vx::core

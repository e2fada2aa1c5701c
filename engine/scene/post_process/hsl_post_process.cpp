/*
 * Runs the hue, saturation and lightness pass: setters defer their stores, and Apply takes one
 * reading of the three settings, decides whether they change anything, and draws between BeginPass
 * and EndPass.
 */
#include "engine/scene/post_process/hsl_post_process.h"

#include "engine/math/scalar.h"

#include <cmath>

namespace vx::core {

namespace {

float NeutralForNaN(float value) { return std::isnan(value) ? 1.f : value; }

} // namespace

HSLPostProcess::HSLPostProcess() : PostProcessComponent("vx::core::HSLPostProcess", "@core/shaders/hsl.isl") {}

void HSLPostProcess::SetH(const float &value) { Defer(&HSLPostProcess::CommitSetH, float(value)); }
void HSLPostProcess::SetS(const float &value) { Defer(&HSLPostProcess::CommitSetS, float(value)); }
void HSLPostProcess::SetL(const float &value) { Defer(&HSLPostProcess::CommitSetL, float(value)); }

bool HSLPostProcess::Apply(render::RenderSystem &system, const render::PrimitiveLists &, gpu::RenderTarget *target,
                           gpu::Texture *input, gpu::Texture *output) {
	// One load per setting, so a script writing meanwhile cannot make the test and the uniforms
	// differ.
	const float hue = NeutralForNaN(GetH()), saturation = NeutralForNaN(GetS()), lightness = NeutralForNaN(GetL());
	const bool neutral = hue == 1 && saturation == 1 && lightness == 1;
	// NaN has already become 1 here, so the finite checks catch infinities.
	const bool skip = neutral || !math::IsFinite(hue) || !math::IsFinite(saturation) || !math::IsFinite(lightness);
	Vector2 ratio;
	// Called even when skipping, because BeginPass also starts the shader's load.
	gpu::Renderer *renderer = BeginPass(system, skip, target, input, output, ratio);
	if (!renderer)
		return false;
	SetFloat(*renderer, "u_H", hue);
	SetFloat(*renderer, "u_S", saturation);
	SetFloat(*renderer, "u_L", lightness);
	SetTexture(*renderer, "u_tex", input);
	EndPass(system, ratio);
	return true;
}

} // namespace vx::core

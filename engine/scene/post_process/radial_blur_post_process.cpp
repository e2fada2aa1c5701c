/*
 * Draws the radial blur from a strength and a centre that scripts change through deferred commits.
 * Apply scales the centre by the viewport ratio from BeginPass, so 0.5 with a ratio of 0.8 is sent
 * as 0.4.
 */
#include "engine/scene/post_process/radial_blur_post_process.h"

#include "engine/math/scalar.h"

namespace vx::core {

RadialBlurPostProcess::RadialBlurPostProcess()
    : PostProcessComponent("vx::core::RadialBlurPostProcess", "@core/shaders/radial_blur.isl") {}

void RadialBlurPostProcess::SetStrength(const float &value) {
	Defer(&RadialBlurPostProcess::CommitSetStrength, float(value));
}
// The centre is not clamped: 1.5 is kept and puts it outside the viewport.
void RadialBlurPostProcess::SetCenter(const Vector2 &value) { Defer(&RadialBlurPostProcess::CommitSetCenter, value); }

bool RadialBlurPostProcess::Apply(render::RenderSystem &system, const render::PrimitiveLists &,
                                  gpu::RenderTarget *target, gpu::Texture *input, gpu::Texture *output) {
	const float s = GetStrength();
	const Vector2 c = GetCenter();
	// A strength below 0 needs no test, since the commit has already stored it as 0.
	const bool skip = s == 0 || !math::IsFinite(s) || !math::IsFinite(c.x) || !math::IsFinite(c.y);
	Vector2 ratio;
	gpu::Renderer *renderer = BeginPass(system, skip, target, input, output, ratio);
	if (!renderer)
		return false;
	SetFloat(*renderer, "u_strength", s);
	// The centre is over the visible viewport; the input covers the whole internal resolution.
	SetFloat2(*renderer, "u_center", Vector2(c.x * ratio.x, c.y * ratio.y));
	SetTexture(*renderer, "u_in_map", input);
	EndPass(system, ratio);
	return true;
}

} // namespace vx::core

/*
 * Draws the sharpening effect as a pass with one setting, the strength, which scripts change
 * through a deferred commit.
 */
#include "engine/scene/post_process/sharpen_post_process.h"

namespace vx::core {

SharpenPostProcess::SharpenPostProcess()
    : PostProcessComponent("vx::core::SharpenPostProcess", "@core/shaders/sharpen.isl") {}

void SharpenPostProcess::SetStrength(const float &value) {
	Defer(&SharpenPostProcess::CommitSetStrength, float(value));
}

bool SharpenPostProcess::Apply(render::RenderSystem &system, const render::PrimitiveLists &, gpu::RenderTarget *target,
                               gpu::Texture *input, gpu::Texture *output) {
	// Negative strengths are drawn too; ApplySetting skips only 0 and values that are not finite.
	return ApplySetting(system, target, input, output, "u_strength", GetStrength());
}

} // namespace vx::core

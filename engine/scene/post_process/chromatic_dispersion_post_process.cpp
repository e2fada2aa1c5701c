/*
 * Draws the colour fringe effect as a pass with one setting, the width, which scripts change
 * through a deferred commit.
 */
#include "engine/scene/post_process/chromatic_dispersion_post_process.h"

namespace vx::core {

ChromaticDispersionPostProcess::ChromaticDispersionPostProcess()
    : PostProcessComponent("vx::core::ChromaticDispersionPostProcess", "@core/shaders/chromatic_dispersion.isl") {}

void ChromaticDispersionPostProcess::SetWidth(const float &value) {
	Defer(&ChromaticDispersionPostProcess::CommitSetWidth, float(value));
}

bool ChromaticDispersionPostProcess::Apply(render::RenderSystem &system, const render::PrimitiveLists &,
                                           gpu::RenderTarget *target, gpu::Texture *input, gpu::Texture *output) {
	// The width is loaded once and passed by value, so the skip test and the uniform agree.
	return ApplySetting(system, target, input, output, "u_width", GetWidth());
}

} // namespace vx::core

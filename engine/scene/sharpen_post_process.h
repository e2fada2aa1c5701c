#pragma once

#include "engine/scene/post_process_component.h"

namespace vx::core {

// Sharpens by mixing each pixel with twice itself less an eighth of its eight neighbours: strength
// 0 keeps the image, 1 sharpens fully, more over-sharpens and a negative strength blurs.
class SharpenPostProcess : public PostProcessComponent {
public:
	SharpenPostProcess();

	float GetStrength() const { return strength; }
	// Stored as given.
	void SetStrength(const float &value);
	void CommitSetStrength(float value) { strength = value; }

	bool Apply(render::RenderSystem &system, const render::PrimitiveLists &lists, gpu::RenderTarget *target,
	           gpu::Texture *input, gpu::Texture *output) override;

	float strength = 0.5f;
};

} // namespace vx::core

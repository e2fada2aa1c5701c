#pragma once

#include "engine/scene/post_process/post_process_component.h"

#include <atomic>

namespace vx::core {

// Sharpens by mixing each pixel with twice itself less an eighth of its eight neighbours: strength
// 0 keeps the image, 1 sharpens fully, more over-sharpens and a negative strength blurs.
class SharpenPostProcess : public PostProcessComponent {
public:
	SharpenPostProcess();

	float GetStrength() const { return strength.load(std::memory_order_relaxed); }
	// Stored as given.
	void SetStrength(const float &value);
	void CommitSetStrength(float value) { strength.store(value, std::memory_order_relaxed); }

	bool Apply(render::RenderSystem &system, const render::PrimitiveLists &lists, gpu::RenderTarget *target,
	           gpu::Texture *input, gpu::Texture *output) override;

	// Written by scripts while a frame renderer reads it on the rendering worker.
	std::atomic<float> strength{0.5f};
};

} // namespace vx::core

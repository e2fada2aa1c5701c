#pragma once

#include "engine/scene/post_process/post_process_component.h"

#include <atomic>

namespace vx::core {

// Colour fringes: red is read width pixels to the left, blue as far to the right, green in place.
class ChromaticDispersionPostProcess : public PostProcessComponent {
public:
	ChromaticDispersionPostProcess();

	float GetWidth() const { return width.load(std::memory_order_relaxed); }
	// Stored as given; a negative width swaps the sides of red and blue.
	void SetWidth(const float &value);
	void CommitSetWidth(float value) { width.store(value, std::memory_order_relaxed); }

	bool Apply(render::RenderSystem &system, const render::PrimitiveLists &lists, gpu::RenderTarget *target,
	           gpu::Texture *input, gpu::Texture *output) override;

	// In pixels. Written by scripts while a frame renderer reads it on the rendering worker.
	std::atomic<float> width{1};
};

} // namespace vx::core

#pragma once

#include "engine/scene/post_process/post_process_component.h"

#include <atomic>

namespace vx::core {

// Adjusts hue, saturation and lightness: H is added to the hue (1 is a full turn), S and L
// multiply. 1, 1 and 1 leave the image as it is and draw nothing.
class HSLPostProcess : public PostProcessComponent {
public:
	HSLPostProcess();

	float GetH() const { return h.load(std::memory_order_relaxed); }
	float GetS() const { return s.load(std::memory_order_relaxed); }
	float GetL() const { return l.load(std::memory_order_relaxed); }
	// Each stored as given.
	void SetH(const float &value);
	void SetS(const float &value);
	void SetL(const float &value);
	void CommitSetH(float value) { h.store(value, std::memory_order_relaxed); }
	void CommitSetS(float value) { s.store(value, std::memory_order_relaxed); }
	void CommitSetL(float value) { l.store(value, std::memory_order_relaxed); }

	// A NaN setting counts as the neutral 1, for the skip test and in the draw alike.
	bool Apply(render::RenderSystem &system, const render::PrimitiveLists &lists, gpu::RenderTarget *target,
	           gpu::Texture *input, gpu::Texture *output) override;

	// Written by scripts while a frame renderer reads them on the rendering worker.
	std::atomic<float> h{1};
	std::atomic<float> s{1};
	std::atomic<float> l{1};
};

} // namespace vx::core

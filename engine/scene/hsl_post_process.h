#pragma once

#include "engine/scene/post_process_component.h"

namespace vx::core {

// Adjusts hue, saturation and lightness: H is added to the hue (1 is a full turn), S and L
// multiply. 1, 1 and 1 leave the image as it is and draw nothing.
class HSLPostProcess : public PostProcessComponent {
public:
	HSLPostProcess();

	float GetH() const { return h; }
	float GetS() const { return s; }
	float GetL() const { return l; }
	// Each stored as given.
	void SetH(const float &value);
	void SetS(const float &value);
	void SetL(const float &value);
	void CommitSetH(float value) { h = value; }
	void CommitSetS(float value) { s = value; }
	void CommitSetL(float value) { l = value; }

	// A NaN setting counts as the neutral 1, for the skip test and in the draw alike.
	bool Apply(render::RenderSystem &system, const render::PrimitiveLists &lists, gpu::RenderTarget *target,
	           gpu::Texture *input, gpu::Texture *output) override;

	float h = 1;
	float s = 1;
	float l = 1;
};

} // namespace vx::core

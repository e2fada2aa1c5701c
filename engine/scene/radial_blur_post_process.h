#pragma once

#include "engine/scene/post_process_component.h"

namespace vx::core {

// Blurs along the rays from a centre given in 0 to 1 over the visible viewport: forty samples
// between each pixel and the centre, spread by a tiled noise so that the steps do not band.
class RadialBlurPostProcess : public PostProcessComponent {
public:
	RadialBlurPostProcess();

	float GetStrength() const { return strength; }
	// Not greater than 0 (or NaN) stores 0, which draws nothing.
	void SetStrength(const float &value);
	void CommitSetStrength(float value) { strength = value > 0 ? value : 0.f; }
	Vector2 GetCenter() const { return center; }
	void SetCenter(const Vector2 &value);
	void CommitSetCenter(Vector2 value) { center = value; }

	bool Apply(render::RenderSystem &system, const render::PrimitiveLists &lists, gpu::RenderTarget *target,
	           gpu::Texture *input, gpu::Texture *output) override;

	float strength = 0.5f;
	Vector2 center{0.5f, 0.5f};
};

} // namespace vx::core
